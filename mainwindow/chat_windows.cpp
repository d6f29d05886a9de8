#include "chat_history_file.h"
#include "control_ui.h"
#include "kv_dialog.h"
#include "kvui.h"
#include "local_time.h"
#include "message_box.h"
#include "sip_core.h"
#include "sip_operations.h"
#include "sound.h"
#include "tray_icon.h"

#include <mutex>
#include <tuple>

namespace {

// Where the chat windows open: one after the other 20 pixels further right
// and down, starting again at the top left of the series.
constexpr QPoint kFirstChatPosition(200, 100);
constexpr int kCascadeStep = 20;
constexpr int kCascadeRight = 800;
constexpr int kCascadeBottom = 400;

} // namespace

bool KVUI::notifyChatWindows(Notification& msg)
{
    // The buttons that open a conversation belong to the contact page and the
    // record rows, which pass them on to openCahtDialog.
    Q_UNUSED(msg);
    return false;
}

int KVUI::isOpenJudgeByphone(const QString& phone) const
{
    for (int index = 0; index < kChatWindows; ++index) {
        if (!m_chatWindows[index].peer.isEmpty() && m_chatWindows[index].peer == phone)
            return index;
    }
    return -1;
}

void KVUI::openCahtDialog(const QString& phone)
{
    const int index = isOpenJudgeByphone(phone);
    if (index >= 0) {
        if (KVDialog* window = m_chatWindows[index].window)
            window->BringToFront();
        return;
    }
    if (phone.isEmpty())
        return;
    const int entry = linphoneOpenChatEntry(phone, busyChatWindows());
    if (entry < 0) {
        showMessage(nullptr, QStringLiteral("最多能同时打开15个聊天窗口！"));
        return;
    }
    openChatWindowAt(entry, phone, true);
}

std::array<bool, KVUI::kChatWindows> KVUI::busyChatWindows() const
{
    std::array<bool, kChatWindows> busy{};
    for (int index = 0; index < kChatWindows; ++index)
        busy[index] = !m_chatWindows[index].peer.isEmpty();
    return busy;
}

// The window's index is also its bridge entry, chosen free in both tables
// (or the entry that already holds the peer's texts), so that a text from
// someone else can never land in this window and no reply goes astray.
bool KVUI::openChatWindowAt(int index, const QString& phone, bool activate)
{
    const QString name = GetNameByPhoneNumber(phone);
    const QString title = QStringLiteral("与%1聊天").arg(name.isEmpty() ? phone : name);
    auto* window = new KVDialog(*this, title, phone, unsigned(index));
    if (!window->Create(nullptr, title, 0, 600, 450, 0)) {
        delete window;
        linphoneDestroyChatRoom(index);
        return false;
    }
    m_lastChatPosition = nextChatPosition();
    window->MoveWindow(m_lastChatPosition.x(), m_lastChatPosition.y());
    window->ShowWindow(true, activate);
    m_chatWindows[index] = ChatWindowEntry{phone, window, unsigned(index)};
    return true;
}

// The window a received text goes to: the open one of its sender, else a
// new one; none when all fifteen are open.
KVDialog* KVUI::chatWindowFor(const QString& phone)
{
    int index = isOpenJudgeByphone(phone);
    if (index < 0) {
        index = linphoneOpenChatEntry(phone, busyChatWindows());
        if (index < 0 || !openChatWindowAt(index, phone, false))
            return nullptr;
    }
    return m_chatWindows[index].window;
}

QPoint KVUI::nextChatPosition() const
{
    const QPoint last = m_lastChatPosition;
    if (last.x() != 0 && last.y() != 0 && last.x() <= kCascadeRight && last.y() <= kCascadeBottom)
        return last + QPoint(kCascadeStep, kCascadeStep);
    return kFirstChatPosition;
}

void KVUI::closeCahtDialog(unsigned slot)
{
    if (slot >= kChatWindows)
        return;
    for (ChatWindowEntry& entry : m_chatWindows) {
        if (entry.slot == slot)
            entry = ChatWindowEntry{};
    }
}

void KVUI::receiveDialogMsg(unsigned slot, const QString& phone, const QString& text)
{
    Q_UNUSED(slot); // the window is found by its peer: the slot may be stale
    if (phone.isEmpty() || text.isEmpty())
        return;
    QString name = GetNameByPhoneNumber(phone);
    if (name.isEmpty())
        name = phone;
    KVDialog* window = chatWindowFor(phone);
    if (window)
        window->appendMessage(name, text);
    else
        ChatHistoryFile(KVDialog::historyPathOf(phone)).append(name, localTimeText(), text);
    playSound(QStringLiteral("sound/msg.wav"));
    // A text no window shows is announced even with the main window in sight.
    if (!window || !m_windowShown || !isVisible() || isMinimized())
        announceUnreadText(name, text);
}

// With the main window out of sight, a text is also announced on the desktop
// and counted on the tray icon.
void KVUI::announceUnreadText(const QString& sender, const QString& text)
{
    if (!m_tray)
        return;
    ++m_unreadTexts;
    showTrayTip();
    m_tray->systemTrayIcon().showMessage(sender, text, QSystemTrayIcon::Information);
}

void KVUI::chatTextsSeen()
{
    if (m_unreadTexts == 0 || !m_tray)
        return;
    m_unreadTexts = 0;
    showTrayTip();
}

// Takes every waiting text in one hold of the lock, hands them on in the
// order they came per conversation, and only then frees the entries left
// idle, so no text handed on loses the entry its window opens at.
void KVUI::takePendingTexts()
{
    QList<std::tuple<unsigned, QString, QString>> texts;
    {
        std::lock_guard lock(sipLock);
        for (int index = 0; index < kChatEntryCount; ++index) {
            ChatEntry& entry = chatEntries[size_t(index)];
            for (const QString& text : std::exchange(entry.pendingTexts, {}))
                texts.append({unsigned(index), entry.peer, text});
        }
        for (const UnfiledText& unfiled : std::exchange(unfiledTexts, {}))
            texts.append({unsigned(kChatEntryCount), unfiled.peer, unfiled.text});
    }
    for (const auto& [slot, peer, text] : texts)
        receiveDialogMsg(slot, peer, text);
    linphoneReleaseIdleChatEntries(busyChatWindows());
}
