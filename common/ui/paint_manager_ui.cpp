/*
 * Gives a window lookup of controls by name, per-control timers, option groups and notification
 * dispatch, each limited to the window's own widgets. Every search keeps only objects whose
 * nearest enclosing window is this one. A timer is a QTimer child of the control's widget, tagged
 * with its id; its timeout goes through SendNotify, which calls the window's Notify and then each
 * observer.
 */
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
    // Direct children only, so timers of nested controls are not taken; stopTimers skips QTimers
    // without the id tag.
    return control->widget()->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
}

// Windows owned by this one are its children too, but their controls are theirs.
template <typename Found> QList<Found*> inWindow(const QList<Found*>& found, const QWidget* window)
{
    QList<Found*> result;
    for (Found* object : found) {
        const QObject* up = object;
        // Climbs the parents to the first widget that is a window; an object inside an owned
        // dialog stops there and is dropped.
        while (up && !(up->isWidgetType() && static_cast<const QWidget*>(up)->isWindow()))
            up = up->parent();
        if (up == window)
            result.append(object);
    }
    return result;
}

CControlUI* findIn(QWidget* root, const QString& name)
{
    // Among widgets of the same name, the first one that is a control wins, and plain widgets of
    // that name are passed over.
    for (QWidget* widget : inWindow(root->findChildren<QWidget*>(name), root->window())) {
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
        // The tag is cleared at once because deleteLater leaves the timer among the children until
        // the event loop runs, and a later kill must not match it again.
        timer->setProperty(kTimerId, QVariant());
        timer->deleteLater();
    }
}

} // namespace

CPaintManagerUI::CPaintManagerUI(WindowImplBase* window) : m_window(window) {}

QApplication* CPaintManagerUI::SetInstance(int& argc, char** argv)
{
    // The static makes every later call return the first application, while setupUiApplication
    // still runs on each call.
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
    return parent && !name.isEmpty() ? findIn(parent->widget(), name) : nullptr;
}

void CPaintManagerUI::SetTimer(CControlUI* control, int id, int periodMs)
{
    if (!control)
        return;
    // Setting an id that is already running on this control first stops the old timer.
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
    stopTimers(inWindow(m_window->findChildren<QTimer*>(), m_window), std::nullopt);
}

QList<COptionUI*> CPaintManagerUI::GetOptionGroup(const QString& group) const
{
    QList<COptionUI*> options;
    if (group.isEmpty())
        return options;
    for (COptionUI* option : inWindow(m_window->findChildren<COptionUI*>(), m_window)) {
        if (option->GetGroup() == group)
            options.append(option);
    }
    return options;
}

void CPaintManagerUI::SendNotify(CControlUI* sender, const QString& type, int timerId, int index)
{
    Notification msg{type, sender, timerId, index};
    m_window->Notify(msg);
    // Iterates over a copy, so an observer may add or remove observers during dispatch.
    const QList<Observer> observers = m_observers;
    for (const Observer& observer : observers)
        observer(msg);
}

void postQuitMessage(int exitCode)
{
    QMetaObject::invokeMethod(
        qApp, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}
