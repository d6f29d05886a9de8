#include "control_ui.h"
#include "kvui.h"
#include "paint_manager_ui.h"

bool KVUI::notifyBalance(Notification& msg)
{
    if (msg.type != QLatin1String("click") || !msg.sender ||
        msg.sender->GetName() != QLatin1String("RemainderMoney")) {
        return false;
    }
    updateRemainderMoney(QString());
    return true;
}

// The balance display and its request come with the balance page; until
// then a refresh does nothing.
void KVUI::updateRemainderMoney(const QString& answer)
{
    Q_UNUSED(answer);
}

void KVUI::showUserType()
{
    if (!m_userNameLayout)
        return;
    if (m_account.userType == QLatin1String("0"))
        m_userNameLayout->SetText(m_account.phone + QStringLiteral("体验用户"));
    else if (m_account.userType == QLatin1String("1"))
        m_userNameLayout->SetText(m_account.phone + QStringLiteral("正式用户"));
}

void KVUI::showLocation(int line, const QString& number, const QString& location)
{
    if (line < 0 || line >= kCallLines || m_callLines[line].number != number)
        return;
    m_callLines[line].location = location;
    if (line == m_selectedLine && m_showAddress)
        m_showAddress->SetText(location);
}
