#include "container_ui.h"
#include "control_ui.h"
#include "dialog_builder.h"
#include "kvui.h"
#include "list_layout.h"
#include "list_ui.h"
#include "paint_manager_ui.h"
#include "tab_layout_ui.h"

#include <QSet>

namespace {

// Clicks of the record list whose operations are not built yet: until they
// are, they do nothing.
const QSet<QString> kRecordClicksHandledLater = {
    QStringLiteral("calledListItemBtn"),  QStringLiteral("chat_btn_of_called"),
    QStringLiteral("deleterecord"),       QStringLiteral("delBtnForCalledList"),
    QStringLiteral("removeAllcalledBtn"),
};

} // namespace

bool KVUI::notifyCallRecords(Notification& msg)
{
    const QString name = msg.sender ? msg.sender->GetName() : QString();
    if (msg.type == QLatin1String("click"))
        return kRecordClicksHandledLater.contains(name);
    if (msg.type == QLatin1String("selectchanged") && name == QLatin1String("tab_heade3")) {
        showTab(2);
        return true;
    }
    // The filter box and the record and node rows: their operations come
    // with the record list; until then they do nothing.
    if (msg.type == QLatin1String("itemselect"))
        return name == QLatin1String("sortCombo");
    if (msg.type == QLatin1String("itemclick")) {
        return name == QLatin1String("CListContainerElementUI") ||
               name == QLatin1String("calledList_node");
    }
    return false;
}

void KVUI::addCallRecordList()
{
    auto* holder = dynamic_cast<CContainerUI*>(m_calledRecordLayout);
    if (!holder)
        return;
    if (CControlUI* sortBar = CDialogBuilder().Create(QStringLiteral("calledsortLayout.xml"))) {
        // Floating first, so that "pos" places it rather than sizing it.
        sortBar->SetAttribute(QStringLiteral("name"), QStringLiteral("showCallSortLayout"));
        sortBar->SetAttribute(QStringLiteral("float"), QStringLiteral("true"));
        sortBar->SetAttribute(QStringLiteral("pos"), QStringLiteral("0,0,278,30"));
        sortBar->SetAttribute(QStringLiteral("bkcolor"), QStringLiteral("#ffa0c0ff"));
        holder->Add(sortBar);
    }
    m_sortCombo = m_paintManager.FindControl(QStringLiteral("sortCombo"));
    m_calledList = buildList({{QStringLiteral("name"), QStringLiteral("calledListUI")},
                              {QStringLiteral("float"), QStringLiteral("true")},
                              {QStringLiteral("pos"), QStringLiteral("0,30,278,360")},
                              {QStringLiteral("itemshowhtml"), QStringLiteral("true")},
                              {QStringLiteral("vscrollbar"), QStringLiteral("true")}});
    if (m_calledList)
        holder->Add(m_calledList);
}
