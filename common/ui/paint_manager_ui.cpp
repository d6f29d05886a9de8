#include "paint_manager_ui.h"

#include "control_ui.h"
#include "option_ui.h"
#include "ui_application.h"
#include "window_impl_base.h"

#include <QApplication>
#include <QTimer>
#include <optional>

namespace {

const char kTimerId[] = "kvTimerId";

QList<QTimer*> timersOf(CControlUI* control)
{
    return control->widget()->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
}

CControlUI* findIn(QWidget* root, const QString& name)
{
    if (auto* self = dynamic_cast<CControlUI*>(root); self && root->objectName() == name)
        return self;
    for (QWidget* widget : root->findChildren<QWidget*>(name)) {
        if (auto* control = dynamic_cast<CControlUI*>(widget))
            return control;
    }
    return nullptr;
}

// Stops the control timers among these (only those with this id when given).
void stopTimers(const QList<QTimer*>& timers, std::optional<int> id)
{
    for (QTimer* timer : timers) {
        const QVariant timerId = timer->property(kTimerId);
        if (!timerId.isValid() || (id && timerId.toInt() != *id))
            continue;
        timer->stop();
        timer->setProperty(kTimerId, QVariant());
        timer->deleteLater();
    }
}

} // namespace

CPaintManagerUI::CPaintManagerUI(WindowImplBase* window) : m_window(window) {}

QApplication* CPaintManagerUI::SetInstance(int& argc, char** argv)
{
    static QApplication* app = new QApplication(argc, argv);
    setupUiApplication();
    return app;
}

int CPaintManagerUI::MessageLoop()
{
    return QApplication::exec();
}

CControlUI* CPaintManagerUI::FindControl(const QString& name) const
{
    return name.isEmpty() ? nullptr : findIn(m_window, name);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const QString& name) const
{
    if (!parent || name.isEmpty())
        return nullptr;
    for (QWidget* widget : parent->widget()->findChildren<QWidget*>(name)) {
        if (auto* control = dynamic_cast<CControlUI*>(widget))
            return control;
    }
    return nullptr;
}

void CPaintManagerUI::SetTimer(CControlUI* control, int id, int periodMs)
{
    if (!control)
        return;
    KillTimer(control, id);
    auto* timer = new QTimer(control->widget());
    timer->setProperty(kTimerId, id);
    QObject::connect(timer, &QTimer::timeout, control->widget(),
                     [this, control, id] { SendNotify(control, QStringLiteral("timer"), id); });
    timer->start(periodMs);
}

void CPaintManagerUI::KillTimer(CControlUI* control, int id)
{
    if (control)
        stopTimers(timersOf(control), id);
}

void CPaintManagerUI::KillTimer(CControlUI* control)
{
    if (control)
        stopTimers(timersOf(control), std::nullopt);
}

void CPaintManagerUI::KillAllTimers()
{
    stopTimers(m_window->findChildren<QTimer*>(), std::nullopt);
}

QList<COptionUI*> CPaintManagerUI::GetOptionGroup(const QString& group) const
{
    QList<COptionUI*> options;
    if (group.isEmpty())
        return options;
    for (COptionUI* option : m_window->findChildren<COptionUI*>()) {
        if (option->GetGroup() == group)
            options.append(option);
    }
    return options;
}

void CPaintManagerUI::SendNotify(CControlUI* sender, const QString& type, int timerId, int index)
{
    Notification msg{type, sender, timerId, index};
    m_window->Notify(msg);
    const QList<Observer> observers = m_observers;
    for (const Observer& observer : observers)
        observer(msg);
}

void postQuitMessage(int exitCode)
{
    QMetaObject::invokeMethod(
        qApp, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}
