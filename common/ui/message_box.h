#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

enum class MessageButtons
{
    Ok,
    OkCancel,
    YesNo
};
enum class MessageAnswer
{
    Ok,
    Cancel,
    Yes,
    No
};

// One message box as asked for.
struct MessageBoxRequest
{
    QString caption;
    QString text;
    QPointer<QWidget> owner; // null: no owner
    MessageButtons buttons = MessageButtons::Ok;
    bool fromWorker = false; // asked from a thread other than the UI thread
};

// Shows a modal message box ("提示" unless another caption is given) and
// returns the answer. Callable from any thread: a worker's box is shown by
// the user-interface thread while the worker waits for the answer (so the
// user-interface thread must never wait for a worker that may ask). A box
// whose owner closes or is deleted while it is open gives dismissalAnswer.
MessageAnswer messageBox(QWidget* owner, const QString& text,
                         const QString& caption = QStringLiteral("提示"),
                         MessageButtons buttons = MessageButtons::Ok);

// The answer of a box closed without choosing a button: its negative one.
MessageAnswer dismissalAnswer(MessageButtons buttons);

// The plain report every window uses: caption "提示", one OK button.
void showMessage(QWidget* owner, const QString& text);

// Tests only: every box goes to the hook (on the user-interface thread)
// instead of the screen, and the hook's answer is returned. An empty hook
// restores real boxes.
using MessageBoxHook = std::function<MessageAnswer(const MessageBoxRequest&)>;
void setMessageBoxHook(MessageBoxHook hook);
