/*
 * One chat window with one peer, sending through the chat room of its slot and keeping every shown
 * text in the peer's history file. InitWindow notes the history size and starts a one-shot timer.
 * When the timer fires, loadHistory shows the file up to that size and then the texts queued
 * meanwhile in m_waitingTexts. From then on, appendMessage shows texts at once. OnFinalMessage
 * tells the owner, destroys the room and deletes the window.
 */
#include "kv_dialog.h"

#include "chat_history_file.h"
#include "edit_ui.h"
#include "kvui.h"
#include "local_time.h"
#include "message_box.h"
#include "rich_edit_ui.h"
#include "settings.h"
#include "sip_operations.h"

#include <QEvent>
#include <QRegularExpression>
#include <QUrl>

KVDialog::KVDialog(KVUI& owner, const QString& title, const QString& peer, unsigned slot)
    : m_owner(&owner), m_title(title), m_peer(peer), m_slot(slot)
{
    // A main window that goes (a switch of user) takes its conversations along.
    connect(&owner, &QObject::destroyed, this, [this] {
        // Cleared before Close so OnFinalMessage does not call back into the owner that is going
        // away.
        m_owner = nullptr;
        Close(1);
    });
}

QString KVDialog::historyPathOf(const QString& peer)
{
    // "+8613800000000" is used as it is. "a/b" becomes "~a%2Fb", with '.' and '~' encoded as well,
    // so no name can climb out of the folder or look like a number.
    static const QRegularExpression plainNumber(QStringLiteral("^\\+?[0-9]{1,40}$"));
    const QString name =
        plainNumber.match(peer).hasMatch()
            ? peer
            : QStringLiteral("~") +
                  QString::fromLatin1(QUrl::toPercentEncoding(peer, QByteArray(), ".~"));
    return dataFolderName() + QLatin1Char('/') + name + QStringLiteral(".chat");
}

void KVDialog::InitWindow()
{
    if (CControlUI* title = m_paintManager.FindControl(QStringLiteral("mainTitle")))
        title->SetText(m_title);
    m_wordEdit = m_paintManager.FindControl<CEditUI>(QStringLiteral("wordEdit"));
    m_chatContent = m_paintManager.FindControl<CRichEditUI>(QStringLiteral("chatContent"));
    m_historyPath = historyPathOf(m_peer);
    // Texts appended after this point lie past this size, so loadHistory never reads them back and
    // shows them twice.
    m_historyBytesAtOpen = ChatHistoryFile(m_historyPath).size();
    if (m_wordEdit) {
        m_wordEdit->SetFocus();
        // History loads only when the timer fires; until then appendMessage queues what it shows.
        m_paintManager.SetTimer(m_wordEdit, kHistoryTimerId, kHistoryDelayMs);
    }
}

void KVDialog::Notify(Notification& msg)
{
    const QString name = msg.sender ? msg.sender->GetName() : QString();
    if (msg.type == QLatin1String("timer") && msg.timerId == kHistoryTimerId) {
        // Killed at once so the history load runs a single time; loadHistory also checks
        // m_historyLoaded.
        m_paintManager.KillTimer(msg.sender);
        loadHistory();
    } else if (msg.type == QLatin1String("return") && name == QLatin1String("wordEdit")) {
        sendText();
    } else if (msg.type == QLatin1String("click")) {
        if (name == QLatin1String("sendChatContentBtn")) {
            sendText();
            if (m_chatContent)
                m_chatContent->EndDown();
        } else if (name == QLatin1String("closebtn") || name == QLatin1String("closeBtn2")) {
            Close(1);
        } else if (name == QLatin1String("minbtn")) {
            Minimize();
        }
    }
}

void KVDialog::sendText()
{
    if (!m_wordEdit)
        return;
    const QString text = m_wordEdit->GetText();
    if (text.isEmpty())
        return;
    // Length counts UTF-16 units of the QString, so 400 is the limit kMaxTextLength sets.
    if (text.size() > kMaxTextLength) {
        showMessage(nullptr, QStringLiteral("您输入的内容太长！不能大于400个字"));
        return;
    }
    // The room may have failed to open before (no network); try again, and
    // never record as sent what did not go out.
    linphoneCreateChatRoom(int(m_slot), m_peer);
    if (!linphoneSendMessage(int(m_slot), text)) {
        showMessage(this, QStringLiteral("消息发送失败，请稍后再试"));
        return;
    }
    // Shown and cleared only after a successful send, so a failed text stays in the edit for
    // another try.
    appendMessage(QStringLiteral("我"), text);
    m_wordEdit->SetText(QString());
}

void KVDialog::appendMessage(const QString& sender, const QString& text)
{
    const ShownText shown{sender, localTimeText(), text};
    if (m_historyLoaded)
        showText(shown);
    else
        m_waitingTexts.append(shown);
    // Stored right away even while queued; the load stops at m_historyBytesAtOpen, so this record
    // is not read back.
    storeText(shown);
    if (!IsActive())
        FlashWindow();
    if (m_chatContent)
        m_chatContent->EndDown();
    if (m_wordEdit)
        m_wordEdit->SetFocus();
}

void KVDialog::showText(const ShownText& shown)
{
    if (!m_chatContent)
        return;
    const QString header = ChatHistoryFile::headerOf(shown.sender, shown.stamp);
    // The newline goes only between entries, so the pane never starts with a blank line.
    const bool empty = m_chatContent->GetText().isEmpty();
    m_chatContent->AppendText((empty ? QString() : QStringLiteral("\n")) + header +
                              QLatin1Char('\n') + shown.text);
}

void KVDialog::storeText(const ShownText& shown)
{
    ChatHistoryFile(m_historyPath).append(shown.sender, shown.stamp, shown.text);
}

void KVDialog::loadHistory()
{
    if (m_historyLoaded)
        return;
    m_historyLoaded = true;
    if (m_chatContent) {
        for (const QString& record :
             ChatHistoryFile(m_historyPath).recordsUpTo(m_historyBytesAtOpen))
            m_chatContent->AppendText(record + QLatin1Char('\n'));
    }
    // Queued texts come after the loaded history, keeping the pane in time order.
    for (const ShownText& shown : std::as_const(m_waitingTexts))
        showText(shown);
    m_waitingTexts.clear();
    if (m_chatContent)
        m_chatContent->EndDown();
}

void KVDialog::changeEvent(QEvent* event)
{
    WindowImplBase::changeEvent(event);
    // Each time this window becomes active, the owner is told its texts were seen, if the owner
    // still exists.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_owner)
        m_owner->chatTextsSeen();
}

void KVDialog::OnFinalMessage()
{
    if (m_owner)
        m_owner->closeCahtDialog(m_slot);
    // The chat room of the slot is destroyed whether or not the owner is still there.
    linphoneDestroyChatRoom(int(m_slot));
    deleteLater();
}
