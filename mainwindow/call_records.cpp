/*
 * Keeps the call history in a file and shows it in a list where each distinct number is a node row
 * that opens to show its records. groupRecords turns the file's records into per-number groups,
 * updateCalledList builds one closed node row per group, and m_recordNodes remembers each group's
 * row number, records and open state. recordNodeAt maps a list position back to a group by
 * counting one row per closed group and one plus its records per open group. Notifications select
 * a record row (index, number, contact name), toggle a node, or delete and clear records. Every
 * rebuild drops the selection.
 */
#include "call_record_file.h"
#include "combo_ui.h"
#include "container_ui.h"
#include "control_ui.h"
#include "dialog_builder.h"
#include "kvui.h"
#include "label_ui.h"
#include "list_container_element_ui.h"
#include "list_layout.h"
#include "list_ui.h"
#include "local_time.h"
#include "message_box.h"
#include "paint_manager_ui.h"
#include "tab_layout_ui.h"

#include <QHash>
#include <algorithm>

namespace {

// Rows the list may hold before a hang-up trims the oldest record.
constexpr int kMaxRecordRows = 350;
// The buttons a record row carries: a click on any of them first selects that row, and node rows
// hide all three.
const QStringList kRowButtons = {QStringLiteral("calledListItemBtn"),
                                 QStringLiteral("chat_btn_of_called"),
                                 QStringLiteral("delBtnForCalledList")};

// The records of one number, oldest first; the node row shows the name and
// number of the oldest.
struct RecordGroup
{
    QString phone;
    QString name;
    QList<CallRecord> records;
};

// An empty filter passes every record; "callOut" is tested against the call's direction, and any
// other filter against its state.
bool passesFilter(const CallRecord& record, const QString& filter)
{
    if (filter.isEmpty())
        return true;
    if (filter == QLatin1String("callOut"))
        return record.calledType == QLatin1String("callOut");
    return record.state == filter;
}

// Groups appear in the order their number first occurs, and each record joins its number's group
// in file order. Records with no number, or that fail the filter, are dropped before grouping.
QList<RecordGroup> groupRecords(const QList<CallRecord>& records, const QString& filter)
{
    QList<RecordGroup> groups;
    for (const CallRecord& record : records) {
        if (record.phone.isEmpty() || !passesFilter(record, filter))
            continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const RecordGroup& g) { return g.phone == record.phone; });
        if (group == groups.end()) {
            groups.append(RecordGroup{record.phone, record.calledUser, {}});
            // Recomputed after the append, since appending may move the list's storage and the old
            // iterator would no longer point at the new group.
            group = groups.end() - 1;
        }
        group->records.append(record);
    }
    return groups;
}

// The filter a choice of "sortCombo" stands for.
QString filterOf(const QString& choice)
{
    static const QHash<QString, QString> filters = {
        {QStringLiteral("呼入记录"), QStringLiteral("answered")},
        {QStringLiteral("拨出记录"), QStringLiteral("callOut")},
        {QStringLiteral("未接记录"), QStringLiteral("missed")},
    };
    // A choice not in the table gives an empty filter, so every record is shown.
    return filters.value(choice);
}

QString callKindImage(const CallRecord& record)
{
    if (record.calledType == QLatin1String("callOut"))
        return QStringLiteral("Skins/calledOut.png");
    if (record.calledType == QLatin1String("callIn")) {
        return record.state == QLatin1String("missed") ? QStringLiteral("Skins/imgcallmiss.png")
                                                       : QStringLiteral("Skins/calledIn.png");
    }
    // A direction other than out or in gives no picture, so the row shows no kind icon.
    return {};
}

// The label is owned by holder once added; "float" with "pos" places it at fixed coordinates
// inside the holder.
CLabelUI* floatingLabel(CContainerUI* holder, const QString& name, const QString& pos,
                        const QString& color, const QString& text)
{
    auto* label = new CLabelUI;
    label->SetName(name);
    label->SetAttribute(QStringLiteral("float"), QStringLiteral("true"));
    label->SetAttribute(QStringLiteral("pos"), pos);
    label->SetAttribute(QStringLiteral("textcolor"), color);
    label->SetText(text);
    holder->Add(label);
    return label;
}

// The record row a control lies in, or null.
CListContainerElementUI* rowOf(CControlUI* control)
{
    // Walks up the parents starting with the control itself, so a row passed in returns itself;
    // null when no ancestor is a row.
    for (CControlUI* at = control; at; at = at->GetParent()) {
        if (auto* row = dynamic_cast<CListContainerElementUI*>(at))
            return row;
    }
    return nullptr;
}

} // namespace

// Returns true only for a notification this page handles. Clicks go to clickCallRecords, the
// records tab and the sort combo rebuild or show the list, and an item click either selects a
// record row or toggles a node.
bool KVUI::notifyCallRecords(Notification& msg)
{
    const QString name = msg.sender ? msg.sender->GetName() : QString();
    if (msg.type == QLatin1String("click"))
        return clickCallRecords(name, msg.sender);
    if (msg.type == QLatin1String("selectchanged") && name == QLatin1String("tab_heade3")) {
        showRecordsTab();
        return true;
    }
    if (msg.type == QLatin1String("itemselect") && name == QLatin1String("sortCombo")) {
        refreshCalledList();
        return true;
    }
    if (msg.type != QLatin1String("itemclick"))
        return false;
    if (name == QLatin1String("CListContainerElementUI"))
        doSelectCalledListItemValue(rowOf(msg.sender));
    else if (name == QLatin1String("calledList_node"))
        calledListNodeOC(rowOf(msg.sender)->GetIndex());
    else
        return false;
    return true;
}

bool KVUI::clickCallRecords(const QString& name, CControlUI* sender)
{
    // Selecting first makes the call, chat and delete below act on the row whose button was
    // clicked; "deleterecord" is not a row button, so it acts on the selection already held.
    if (kRowButtons.contains(name))
        doSelectCalledListItemValue(rowOf(sender));
    if (name == QLatin1String("calledListItemBtn"))
        doCall(QStringLiteral("3"));
    else if (name == QLatin1String("chat_btn_of_called") && !m_selectedRecordPhone.isEmpty())
        openCahtDialog(m_selectedRecordPhone);
    else if (name == QLatin1String("deleterecord") || name == QLatin1String("delBtnForCalledList"))
        doDeleteCalledListItem();
    else if (name == QLatin1String("removeAllcalledBtn"))
        removeAllCalledRecords();
    else
        return false;
    return true;
}

void KVUI::showRecordsTab()
{
    // Nothing happens while tab 2 is already showing; the list is built on first view only, when
    // it is still empty.
    if (!m_tabs || m_tabs->GetCurSel() == 2)
        return;
    if (m_calledList && m_calledList->GetCount() == 0)
        refreshCalledList();
    showTab(2);
}

void KVUI::addCallRecordList()
{
    // A lost setting must not make a new record share the index of an old one.
    m_calledListIndex =
        std::max(m_calledListIndex, CallRecordFile(m_callRecordPath).highestIndex() + 1);
    auto* holder = dynamic_cast<CContainerUI*>(m_calledRecordLayout);
    if (!holder)
        return;
    if (CControlUI* sortBar = CDialogBuilder().Create(QStringLiteral("calledsortLayout.xml"))) {
        // Floating first, so that "pos" places it rather than sizing it.
        sortBar->SetAttribute(QStringLiteral("name"), QStringLiteral("showCallSortLayout"));
        sortBar->SetAttribute(QStringLiteral("float"), QStringLiteral("true"));
        sortBar->SetAttribute(QStringLiteral("pos"), QStringLiteral("0,0,278,30"));
        sortBar->SetAttribute(QStringLiteral("bkcolor"), QStringLiteral("#eaf6f6"));
        holder->Add(sortBar);
    }
    // Looked up once the sort bar is in the holder; when it is absent the pointer is null and
    // refreshCalledList uses no filter.
    m_sortCombo = m_paintManager.FindControl(QStringLiteral("sortCombo"));
    m_calledList = buildList({{QStringLiteral("name"), QStringLiteral("calledListUI")},
                              {QStringLiteral("float"), QStringLiteral("true")},
                              {QStringLiteral("pos"), QStringLiteral("0,30,278,360")},
                              {QStringLiteral("itemshowhtml"), QStringLiteral("true")},
                              {QStringLiteral("vscrollbar"), QStringLiteral("true")}});
    if (m_calledList)
        holder->Add(m_calledList);
}

void KVUI::appendCallRecord(const QString& calledUser, const QString& phone, const QString& timeLen,
                            const QString& calledType, const QString& state, const QString& path,
                            int index)
{
    // Only the file is written, stamped with the current local time; the shown list changes at the
    // next rebuild.
    CallRecordFile(path).append(
        CallRecord{calledUser, phone, localTimeText(), timeLen, calledType, state, index});
}

// Rebuilds the list with the filter "sortCombo" shows.
void KVUI::refreshCalledList()
{
    updateCalledList(m_sortCombo ? filterOf(m_sortCombo->GetText()) : QString());
}

void KVUI::updateCalledList(const QString& filter)
{
    if (!m_calledList)
        return;
    m_calledList->RemoveAll();
    // Cleared together with the rows so recordNodeAt never counts groups whose rows are gone.
    m_recordNodes.clear();
    // Rows are built anew: no row is selected any more.
    m_selectedRecord = -1;
    m_selectedRecordPhone.clear();
    m_selectedRecordName.clear();
    int row = 0;
    // Node text is name plus count when the group has a name, otherwise number plus count; for
    // example no name, number 123 and three records give "123(3)".
    for (RecordGroup& group : groupRecords(CallRecordFile(m_callRecordPath).records(), filter)) {
        const QString count = QStringLiteral("(%1)").arg(group.records.size());
        CallRecord header;
        header.calledUser = group.name;
        header.phone = group.name.isEmpty() ? group.phone + count : count;
        addcalledRecord(header, row, true);
        // Reversed so that an opened node lists its newest record first.
        std::reverse(group.records.begin(), group.records.end());
        // Rows are numbered as if every group were open: a node at row r owns rows r+1 to r+n, so
        // groups of 2 and 3 records take node rows 0 and 3 and record rows 1–2 and 4–6. These
        // numbers name the labels; list positions come from recordNodeAt.
        m_recordNodes.append(RecordNode{row, group.records});
        row += 1 + int(group.records.size());
    }
}

// Builds the row numbered `row` and puts it at `position` of the list (-1: at
// its end).
void KVUI::addcalledRecord(const CallRecord& record, int row, bool node, int position)
{
    auto* holder =
        dynamic_cast<CContainerUI*>(CDialogBuilder().Create(QStringLiteral("called_record.xml")));
    if (!holder)
        return;
    // Named by row number so each built row has a distinct holder name.
    holder->SetName(QStringLiteral("conlcalledListElement_%1").arg(row));
    auto* element = new CListContainerElementUI;
    element->setProperty("role", QStringLiteral("row"));
    if (node)
        fillNodeRow(element, holder, record);
    else
        fillRecordRow(element, holder, record, row);
    element->Add(holder);
    m_calledList->AddAt(element, position);
}

void KVUI::fillNodeRow(CListContainerElementUI* element, CContainerUI* holder,
                       const CallRecord& header)
{
    element->SetName(QStringLiteral("calledList_node"));
    // The user data names what a click will do: "open" while closed, "close" while open, as
    // calledListNodeOC keeps it.
    element->SetUserData(QStringLiteral("open"));
    element->SetFixedWidth(278);
    element->SetFixedHeight(28);
    for (const QString& button : kRowButtons) {
        if (CControlUI* control = m_paintManager.FindSubControlByName(holder, button))
            control->SetVisible(false);
    }
    // Starts with the closed picture, since no record rows are built under a new node.
    CLabelUI* icon = floatingLabel(holder, QStringLiteral("tree_ico"), QStringLiteral("3,11,12,20"),
                                   QStringLiteral("#339999"), QString());
    icon->SetBkImage(GetSkinFolder() + QStringLiteral("tree_close.png"));
    CLabelUI* text =
        floatingLabel(holder, QStringLiteral("calledPhone_node"), QStringLiteral("30,4,260,22"),
                      QStringLiteral("#ff3d5535"), header.calledUser + header.phone);
    text->SetFont(2);
}

void KVUI::fillRecordRow(CListContainerElementUI* element, CContainerUI* holder,
                         const CallRecord& record, int row)
{
    element->SetName(QStringLiteral("CListContainerElementUI"));
    // "pos" 0,0,245,35 as the list's layout takes it: the row's size.
    element->SetFixedWidth(245);
    element->SetFixedHeight(35);
    // The record's index travels with the row; selecting reads it back and deleting removes the
    // record by it.
    element->SetUserData(QString::number(record.index));
    // The row number suffixes each label name, which lets doSelectCalledListItemValue find
    // "calledPhone" plus the same number.
    const QString number = QString::number(row);
    CLabelUI* kind =
        floatingLabel(holder, QStringLiteral("calledType") + number, QStringLiteral("2,10,22,30"),
                      QStringLiteral("#339999"), QString());
    kind->SetBkImage(callKindImage(record));
    floatingLabel(holder, QStringLiteral("calledPhone") + number, QStringLiteral("30,2,140,18"),
                  QStringLiteral("#009999"), record.phone);
    floatingLabel(holder, QStringLiteral("timeLen") + number, QStringLiteral("145,2,220,18"),
                  QStringLiteral("#009999"), record.timeLen);
    floatingLabel(holder, QStringLiteral("calledTime") + number, QStringLiteral("30,16,180,30"),
                  QStringLiteral("#ff808080"), record.time);
}

// The group whose node or record rows take this position of the list, and how
// far below its node the position lies; {-1, 0} when none does.
std::pair<int, int> KVUI::recordNodeAt(int position) const
{
    int nodePosition = 0;
    for (int group = 0; group < m_recordNodes.size(); ++group) {
        const RecordNode& node = m_recordNodes[group];
        // Example: group 0 open with 2 records and group 1 closed give positions 0–2 to group 0,
        // position 3 to group 1 with offset 0, and position 4 to {-1, 0}.
        const int rows = 1 + (node.open ? int(node.records.size()) : 0);
        if (position >= nodePosition && position < nodePosition + rows)
            return {group, position - nodePosition};
        nodePosition += rows;
    }
    return {-1, 0};
}

// Opens or closes the group whose node sits at this position of the list:
// its record rows are built below the node, or removed.
void KVUI::calledListNodeOC(int position)
{
    const auto [group, below] = recordNodeAt(position);
    CControlUI* nodeRow = m_calledList->GetItemAt(position);
    // Acts only on a node's own position; a record row or a position past the groups does nothing.
    if (group < 0 || below != 0 || !nodeRow)
        return;
    RecordNode& node = m_recordNodes[group];
    node.open = !node.open;
    // Opening inserts record k at position+k with row number node.row+k; closing removes at
    // position+1 each time, since every removal moves the next record row up into that place.
    for (int offset = 1; offset <= node.records.size(); ++offset) {
        if (node.open)
            addcalledRecord(node.records[offset - 1], node.row + offset, false, position + offset);
        else
            m_calledList->RemoveAt(position + 1);
    }
    nodeRow->SetUserData(node.open ? QStringLiteral("close") : QStringLiteral("open"));
    if (CControlUI* icon = m_paintManager.FindSubControlByName(nodeRow, QStringLiteral("tree_ico")))
        icon->SetBkImage(GetSkinFolder() + (node.open ? QStringLiteral("tree_open.png")
                                                      : QStringLiteral("tree_close.png")));
}

// The record of the row becomes the selected one, whether the row or one of
// its buttons was clicked: its index, number and the number's contact name.
void KVUI::doSelectCalledListItemValue(CListContainerElementUI* row)
{
    // Node rows and null are ignored, leaving the current selection as it was.
    if (!row || row->GetName() != QLatin1String("CListContainerElementUI"))
        return;
    m_selectedRecord = row->GetUserData().toInt();
    const auto [group, below] = recordNodeAt(row->GetIndex());
    // The row's number is its group's node row plus its offset below the node, the same sum used
    // when it was built: node row 3 and offset 2 find "calledPhone5".
    CControlUI* phone =
        group < 0 ? nullptr
                  : m_paintManager.FindSubControlByName(
                        row, QStringLiteral("calledPhone%1").arg(m_recordNodes[group].row + below));
    m_selectedRecordPhone = phone ? phone->GetText() : QString();
    m_selectedRecordName =
        m_selectedRecordPhone.isEmpty() ? QString() : GetNameByPhoneNumber(m_selectedRecordPhone);
}

void KVUI::doDeleteCalledListItem()
{
    // -1 is what every rebuild leaves, so this also covers a list just rebuilt.
    if (m_selectedRecord < 0) {
        showMessage(this, QStringLiteral("请选择要删除的记录"));
        return;
    }
    // A call ending while the question is open rebuilds the list and its
    // selection: the record asked about is the one deleted.
    const int index = m_selectedRecord;
    if (messageBox(this, QStringLiteral("确认要删除吗!"), QStringLiteral("提示"),
                   MessageButtons::YesNo) != MessageAnswer::Yes) {
        return;
    }
    // The rebuild after removal clears the selection, so a second delete asks for a new choice.
    CallRecordFile(m_callRecordPath).removeIndex(index);
    refreshCalledList();
}

void KVUI::removeAllCalledRecords()
{
    if (messageBox(this, QStringLiteral("你确认要清空拨打记录表吗？"), QStringLiteral("提示"),
                   MessageButtons::YesNo) != MessageAnswer::Yes) {
        return;
    }
    CallRecordFile(m_callRecordPath).clear();
    refreshCalledList();
}

// After a hang-up: above 350 rows, counted as the unfiltered list shows
// them, the oldest record goes.
void KVUI::deleteCalledLogFristElement()
{
    const CallRecordFile file(m_callRecordPath);
    // Counts one node row per number plus one row per record, as if every group were open; records
    // with no number are not counted. Example: 100 numbers holding 251 records make 351 rows, so
    // one oldest record is dropped, and only one per call.
    const QList<RecordGroup> groups = groupRecords(file.records(), QString());
    qsizetype rows = groups.size();
    for (const RecordGroup& group : groups)
        rows += group.records.size();
    if (rows > kMaxRecordRows)
        file.dropOldest();
}
