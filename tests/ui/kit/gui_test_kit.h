#pragma once

#include "control_ui.h"
#include "message_box.h"
#include "notification.h"

#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <mutex>
#include <ostream>

class CListUI;
class WindowImplBase;

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << 'x' << size.height();
}

// Drives windows the way a user does, by control name, for GUI tests under
// the offscreen platform. Helpers fail the running test when a named control
// is missing.
namespace gui {

// The control of that name in the window (null, with a test failure, when absent).
CControlUI* control(WindowImplBase& window, const QString& name);
template <typename Control> Control* control(WindowImplBase& window, const QString& name)
{
    return dynamic_cast<Control*>(control(window, name));
}
// The visible window of this window-class name, or null.
WindowImplBase* findWindow(const QString& className);
// Deletes every window of the layer (between tests).
void deleteAllWindows();

// Shows the window and waits until it is exposed and active.
bool showAndWait(WindowImplBase& window);

// A mouse click (left button) where the control reacts to it.
void click(WindowImplBase& window, const QString& name);
void doubleClick(WindowImplBase& window, const QString& name);
// Types into an edit, Chinese included, as an input method commits text.
void typeText(WindowImplBase& window, const QString& name, const QString& text);
// A key press on the named control (on the window when name is empty).
void pressKey(WindowImplBase& window, const QString& name, int key,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Opens the combo box's choice with this text as a user would.
void selectComboItem(WindowImplBase& window, const QString& name, const QString& text);
void clickRow(CListUI* list, int index);
void doubleClickRow(CListUI* list, int index);

// Processes events until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
bool waitForText(WindowImplBase& window, const QString& name, const QString& text,
                 int timeoutMs = 5000);

// Answers the next popup menu (a tray or context menu) with the item of this text.
void chooseNextMenuItem(const QString& text, int timeoutMs = 5000);

// Every notification the window receives, in order.
class NotificationLog
{
public:
    struct Entry
    {
        QString type;
        QString sender;
        CControlUI* control;
        int timerId;
        int index;
    };

    explicit NotificationLog(WindowImplBase& window);

    QList<Entry> entries() const { return m_entries; }
    int count(const QString& type, const QString& sender) const;
    bool waitFor(const QString& type, const QString& sender, int count = 1,
                 int timeoutMs = 5000) const;
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
};

// Takes the place of every message box while it lives: records what was asked
// and answers from a script (unscripted: OK, or the negative answer of a
// question).
class MessageBoxes
{
public:
    MessageBoxes();
    ~MessageBoxes();
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    void answerNext(MessageAnswer answer);
    QList<MessageBoxRequest> shown() const;
    MessageBoxRequest last() const;
    bool waitFor(int count, int timeoutMs = 5000) const;

private:
    MessageAnswer answer(const MessageBoxRequest& request);

    mutable std::mutex m_mutex;
    QList<MessageAnswer> m_script;
    QList<MessageBoxRequest> m_shown;
};

} // namespace gui
