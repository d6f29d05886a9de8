#include "control_ui.h"
#include "kvui.h"
#include "paint_manager_ui.h"

bool KVUI::notifyChatWindows(Notification& msg)
{
    // The buttons that open a conversation belong to the contact rows and the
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

// The chat window comes with the conversations; until then nothing opens.
void KVUI::openCahtDialog(const QString& phone)
{
    Q_UNUSED(phone);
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

// Received texts are shown by the chat windows; until they exist nothing is
// shown.
void KVUI::receiveDialogMsg(unsigned slot, const QString& phone, const QString& text)
{
    Q_UNUSED(slot);
    Q_UNUSED(phone);
    Q_UNUSED(text);
}
