#include "container_ui.h"
#include "control_ui.h"
#include "kvui.h"
#include "list_layout.h"
#include "list_ui.h"
#include "paint_manager_ui.h"

#include <QSet>

namespace {

// Clicks of the contact page whose operations are not built yet: until they
// are, they do nothing.
const QSet<QString> kContactClicksHandledLater = {
    QStringLiteral("add_addressList_Btn"), QStringLiteral("add_mailList_info"),
    QStringLiteral("edit_mailList_info"),  QStringLiteral("del_mailList_info"),
    QStringLiteral("kelvoxbtn_list"),      QStringLiteral("chat_btn"),
};

} // namespace

bool KVUI::notifyContactBook(Notification& msg)
{
    const QString name = msg.sender ? msg.sender->GetName() : QString();
    if (msg.type == QLatin1String("click"))
        return kContactClicksHandledLater.contains(name);
    if (msg.type == QLatin1String("selectchanged") && name == QLatin1String("tab_heade2")) {
        showTab(1);
        return true;
    }
    // Clicks and double clicks on a contact row: their operations come with
    // the contact book; until then they do nothing.
    if (msg.type == QLatin1String("itemclick") || msg.type == QLatin1String("itemactivate"))
        return name == QLatin1String("clistElmentCon");
    return false;
}

void KVUI::addContactList()
{
    auto* holder = m_paintManager.FindControl<CContainerUI>(QStringLiteral("LayoutMaillist"));
    if (!holder)
        return;
    m_contactList = buildList({{QStringLiteral("name"), QStringLiteral("Maillist")},
                               {QStringLiteral("inset"), QStringLiteral("0,0,0,0")},
                               {QStringLiteral("itemshowhtml"), QStringLiteral("true")},
                               {QStringLiteral("vscrollbar"), QStringLiteral("true")},
                               {QStringLiteral("pos"), QStringLiteral("0,0,278,360")}});
    if (m_contactList)
        holder->Add(m_contactList);
}

// The contact list's request and rows come with the contact book; until then
// the list stays empty.
void KVUI::fetchContacts(const QString& answer)
{
    Q_UNUSED(answer);
}

QString KVUI::GetNameByPhoneNumber(const QString& number)
{
    if (!m_contactList)
        return {};
    if (m_contactList->GetCount() == 0)
        fetchContacts(QString());
    for (int row = 0; row < m_contactList->GetCount(); ++row) {
        CControlUI* item = m_contactList->GetItemAt(row);
        CControlUI* phone =
            m_paintManager.FindSubControlByName(item, QStringLiteral("phoneText_Number"));
        if (!phone || phone->GetText() != number)
            continue;
        CControlUI* name = m_paintManager.FindSubControlByName(item, QStringLiteral("user_text"));
        return name ? name->GetText() : QString();
    }
    return {};
}
