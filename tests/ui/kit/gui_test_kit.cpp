/*
 * Implements the GUI test helpers: finding controls by name through the window's paint manager,
 * sending mouse, key and input-method events to their widgets, waiting on conditions while events
 * are processed, answering popup menus, logging notifications and scripting message boxes. The
 * input helpers look their control up through reachable or control, which record a gtest failure
 * and return null for a missing (or, for reachable, hidden) control, so the helper then does
 * nothing. NotificationLog records through an observer on the paint manager; MessageBoxes installs
 * the global message-box hook for its lifetime and guards its two lists with a mutex because boxes
 * can be asked for from worker threads.
 */
#include "gui_test_kit.h"

#include "list_ui.h"
#include "window_impl_base.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QMenu>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace gui {

namespace {

// Radio buttons and check boxes react only on their indicator and label.
QPoint clickPoint(QWidget* widget)
{
    auto* button = qobject_cast<QAbstractButton*>(widget);
    const bool isCheck = qobject_cast<QCheckBox*>(widget) != nullptr;
    // Any widget other than a check box or radio button is clicked at its centre.
    if (!button || (!isCheck && !qobject_cast<QRadioButton*>(widget)))
        return widget->rect().center();
    QStyleOptionButton option;
    option.initFrom(button);
    // Text, icon and icon size are copied because the click area covers the label, and its size
    // depends on them.
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // The style returns the indicator-plus-label area, where a click toggles the button.
    const QRect area = widget->style()->subElementRect(
        isCheck ? QStyle::SE_CheckBoxClickRect : QStyle::SE_RadioButtonClickRect, &option, widget);
    // An invalid area falls back to the centre.
    return area.isValid() ? area.center() : widget->rect().center();
}

// A user reaches only what is shown; the test fails for anything else.
QWidget* reachable(WindowImplBase& window, const QString& name)
{
    CControlUI* target = control(window, name);
    if (!target)
        return nullptr;
    // isVisible is false also when an ancestor is hidden, such as a control on a tab page that is
    // not selected.
    if (!target->widget()->isVisible()) {
        ADD_FAILURE() << "control " << name.toStdString() << " is not shown";
        return nullptr;
    }
    return target->widget();
}

} // namespace

CControlUI* control(WindowImplBase& window, const QString& name)
{
    CControlUI* found = window.paintManager().FindControl(name);
    if (!found)
        ADD_FAILURE() << "no control named " << name.toStdString() << " in "
                      << window.GetWindowClassName().toStdString();
    return found;
}

WindowImplBase* findWindow(const QString& className)
{
    // Returns the first match in topLevelWidgets order; windows that are hidden or not a
    // WindowImplBase are skipped.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<WindowImplBase*>(top);
        if (window && window->isVisible() && window->GetWindowClassName() == className)
            return window;
    }
    return nullptr;
}

bool showAndWait(WindowImplBase& window)
{
    window.ShowWindow();
    window.activateWindow();
    // Short-circuits: if the window is never exposed, activation is not waited for and the result
    // is false.
    return QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowActive(&window);
}

void click(WindowImplBase& window, const QString& name)
{
    if (QWidget* target = reachable(window, name))
        QTest::mouseClick(target, Qt::LeftButton, {}, clickPoint(target));
}

void doubleClick(WindowImplBase& window, const QString& name)
{
    if (QWidget* target = reachable(window, name))
        QTest::mouseDClick(target, Qt::LeftButton, {}, clickPoint(target));
}

void typeText(WindowImplBase& window, const QString& name, const QString& text)
{
    QWidget* target = reachable(window, name);
    if (!target)
        return;
    // Focus comes first so the edit is the widget that takes the input-method event.
    target->setFocus(Qt::OtherFocusReason);
    // A commit-only input-method event inserts the whole text at once, with no key presses, so
    // characters that have no key arrive too; it adds to the text already there.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(target, &commit);
}

void pressKey(WindowImplBase& window, const QString& name, int key, Qt::KeyboardModifiers modifiers)
{
    // An empty name sends the key to the window itself; unlike the mouse helpers, a hidden named
    // control is not rejected here.
    QWidget* target = &window;
    if (!name.isEmpty()) {
        CControlUI* found = control(window, name);
        if (!found)
            return;
        target = found->widget();
    }
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

void selectComboItem(WindowImplBase& window, const QString& name, const QString& text)
{
    auto* combo = qobject_cast<QComboBox*>(reachable(window, name));
    if (!combo)
        return;
    const int index = combo->findText(text);
    // ASSERT_GE returns from selectComboItem, so an unknown text changes nothing.
    ASSERT_GE(index, 0) << "no item " << text.toStdString();
    combo->showPopup();
    // setCurrentIndex to the index already current does not emit a change, so choosing the shown
    // item gives no itemselect.
    combo->setCurrentIndex(index);
    combo->hidePopup();
}

void clickRow(CListUI* list, int index)
{
    // ASSERT_NE returns from the helper when the index has no row.
    ASSERT_NE(list->GetItemAt(index), nullptr);
    QWidget* row = list->GetItemAt(index)->widget();
    // Scrolls the row into view first so the click lands on a shown widget.
    list->EnsureVisible(index);
    // The point is 2 px from the row's left edge, at half its height.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(2, row->height() / 2));
}

void doubleClickRow(CListUI* list, int index)
{
    ASSERT_NE(list->GetItemAt(index), nullptr);
    QWidget* row = list->GetItemAt(index)->widget();
    list->EnsureVisible(index);
    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(2, row->height() / 2));
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    // qWaitFor processes events between checks and returns whether the condition finally held.
    return QTest::qWaitFor(condition, timeoutMs);
}

bool waitForText(WindowImplBase& window, const QString& name, const QString& text, int timeoutMs)
{
    CControlUI* target = control(window, name);
    // GetText is read anew on every poll; a missing control gives false at once.
    return target && waitUntil([&] { return target->GetText() == text; }, timeoutMs);
}

void chooseNextMenuItem(const QString& text, int timeoutMs)
{
    // Parented to qApp so the timer outlives this call; it fires from inside the popup menu's own
    // event loop, which is why it must be started before the menu opens.
    auto* poll = new QTimer(qApp);
    // On the heap because the lambda runs after this function returns; the lambda deletes it.
    auto* deadline = new QElapsedTimer;
    deadline->start();
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, text, timeoutMs] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Expiry is checked on each 10 ms poll, counted from when chooseNextMenuItem was called.
        const bool expired = deadline->elapsed() > timeoutMs;
        // No menu yet and time left: keep polling.
        if (!menu && !expired)
            return;
        // From here the poll runs once: the timer is stopped and freed with deleteLater, since it
        // cannot be deleted inside its own timeout handler.
        poll->stop();
        poll->deleteLater();
        delete deadline;
        // Time ran out with no menu: nothing is chosen.
        if (!menu)
            return;
        // The first action whose text matches exactly is chosen.
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                menu->setActiveAction(action);
                // Return triggers the active action, which closes the menu with that choice.
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // No action matched, so the menu closes with no choice, which popupMenu reports as 0.
        menu->close();
    });
    poll->start(10);
}

NotificationLog::NotificationLog(WindowImplBase& window)
{
    window.paintManager().addObserver([this](const Notification& msg) {
        // The sender's name is copied when the notification arrives, so renaming the control later
        // does not change logged entries; a null sender logs an empty name.
        m_entries.append({msg.type, msg.sender ? msg.sender->GetName() : QString(), msg.sender,
                          msg.timerId, msg.index});
    });
}

int NotificationLog::count(const QString& type, const QString& sender) const
{
    // Counts entries matching both type and sender exactly, by a linear scan.
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(), [&](const Entry& entry) {
        return entry.type == type && entry.sender == sender;
    }));
}

bool NotificationLog::waitFor(const QString& type, const QString& sender, int wanted,
                              int timeoutMs) const
{
    // Succeeds once the count reaches wanted or more, not only exactly wanted.
    return waitUntil([&] { return count(type, sender) >= wanted; }, timeoutMs);
}

MessageBoxes::MessageBoxes()
{
    // Replaces any hook set before; every message box from now on goes to answer.
    setMessageBoxHook([this](const MessageBoxRequest& request) { return answer(request); });
}

MessageBoxes::~MessageBoxes()
{
    // An empty hook removes this object's hook so nothing calls into it after destruction.
    setMessageBoxHook({});
}

void MessageBoxes::answerNext(MessageAnswer answer)
{
    std::lock_guard lock(m_mutex);
    // Scripted answers are kept in order and each is used by one box.
    m_script.append(answer);
}

QList<MessageBoxRequest> MessageBoxes::shown() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so callers can read it while workers add boxes.
    return m_shown;
}

MessageBoxRequest MessageBoxes::last() const
{
    std::lock_guard lock(m_mutex);
    // With no box shown yet, a default-constructed request is returned.
    return m_shown.isEmpty() ? MessageBoxRequest{} : m_shown.last();
}

bool MessageBoxes::waitFor(int count, int timeoutMs) const
{
    // shown() takes the lock on every poll.
    return waitUntil([&] { return shown().size() >= count; }, timeoutMs);
}

MessageAnswer MessageBoxes::answer(const MessageBoxRequest& request)
{
    std::lock_guard lock(m_mutex);
    // Every box is recorded, scripted or not.
    m_shown.append(request);
    if (!m_script.isEmpty())
        return m_script.takeFirst();
    // Unscripted: a Yes/No question gets No, OK/Cancel gets Cancel, and OK, like any other value,
    // gets Ok.
    switch (request.buttons) {
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::OkCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::Ok:
        break;
    }
    return MessageAnswer::Ok;
}

} // namespace gui
