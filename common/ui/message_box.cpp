#include "message_box.h"

#include "ui_thread.h"

#include <QApplication>
#include <QMessageBox>

namespace {

MessageBoxHook& hook()
{
    static MessageBoxHook installed;
    return installed;
}

QMessageBox::StandardButtons standardButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// Closing the box without a button counts as its negative answer.
MessageAnswer answerOf(int button, MessageButtons buttons)
{
    switch (button) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    default:
        break;
    }
    return dismissalAnswer(buttons);
}

} // namespace

MessageAnswer dismissalAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::OkCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::Ok:
        break;
    }
    return MessageAnswer::Ok;
}

namespace {

MessageAnswer showOnUiThread(const MessageBoxRequest& request)
{
    if (hook())
        return hook()(request);
    // On the heap: an owner that ends while the box is open takes the box
    // with it, and the box then counts as dismissed.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::NoIcon, request.caption, request.text,
                                                standardButtons(request.buttons), request.owner);
    box->setIcon(request.buttons == MessageButtons::Ok ? QMessageBox::Information
                                                       : QMessageBox::Question);
    if (request.owner)
        box->setWindowModality(Qt::WindowModal);
    // Every box is captioned alike; its text as icon name lets desktop tools
    // (and the end-to-end test) tell one box from another.
    box->setWindowIconText(request.text);
    const int button = box->exec();
    const MessageAnswer answer =
        box ? answerOf(button, request.buttons) : dismissalAnswer(request.buttons);
    delete box.data();
    return answer;
}

} // namespace

MessageAnswer messageBox(QWidget* owner, const QString& text, const QString& caption,
                         MessageButtons buttons)
{
    MessageBoxRequest request{caption, text, owner, buttons, false};
    if (!qApp)
        return answerOf(-1, buttons);
    if (isUiThread())
        return showOnUiThread(request);
    MessageAnswer answer = answerOf(-1, buttons);
    request.fromWorker = true;
    QMetaObject::invokeMethod(
        qApp, [&request, &answer] { answer = showOnUiThread(request); },
        Qt::BlockingQueuedConnection);
    return answer;
}

void showMessage(QWidget* owner, const QString& text)
{
    messageBox(owner, text);
}

void setMessageBoxHook(MessageBoxHook newHook)
{
    hook() = std::move(newHook);
}
