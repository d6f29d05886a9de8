#include "address_book_dialog.h"
#include "background_work.h"
#include "container_ui.h"
#include "control_ui.h"
#include "dialog_builder.h"
#include "edit_ui.h"
#include "find_value.h"
#include "http_client.h"
#include "kvui.h"
#include "label_ui.h"
#include "list_container_element_ui.h"
#include "list_layout.h"
#include "list_ui.h"
#include "message_box.h"
#include "paint_manager_ui.h"
#include "pinyin_key.h"
#include "service_url.h"

#include <QSet>
#include <QTimer>
#include <algorithm>

namespace {

// A book is fetched again on its own (for a caller's name) at most this often
// while it stays empty, so an empty book costs no stream of requests.
constexpr qint64 kAutomaticFetchIntervalMs = 30000;

// Work on a long book is done this many rows per turn of the event loop.
constexpr int kRowsPerTurn = 50;

// Each row carries its contact as properties, so that lookups and the search
// need not walk the row's controls.
void setRowContact(QWidget* row, const QString& name, const QString& phone)
{
    row->setProperty("contactName", name);
    row->setProperty("contactPhone", phone);
    row->setProperty("searchText", QVariant());
}

// What the search looks in: name, number and pinyin, made on the first search
// rather than for every row of a book that is never searched.
QString searchTextOf(QWidget* row)
{
    QVariant text = row->property("searchText");
    if (!text.isValid()) {
        const QString name = row->property("contactName").toString();
        text = name.toLower() + QLatin1Char(' ') + row->property("contactPhone").toString() +
               QLatin1Char(' ') + pinyinKey(name);
        row->setProperty("searchText", text);
    }
    return text.toString();
}

} // namespace

bool KVUI::notifyContactBook(Notification& msg)
{
    const QString name = msg.sender ? msg.sender->GetName() : QString();
    if (msg.type == QLatin1String("click"))
        return clickContactBook(name);
    if (msg.type == QLatin1String("selectchanged") && name == QLatin1String("tab_heade2")) {
        showTab(1);
        if (m_contactList && m_contactList->GetCount() == 0)
            fetchContacts(QString());
        return true;
    }
    if ((msg.type == QLatin1String("itemclick") || msg.type == QLatin1String("itemactivate")) &&
        name == QLatin1String("clistElmentCon")) {
        const bool inList = m_contactList && m_contactList->GetItemIndex(msg.sender) >= 0;
        m_selectedContactRow =
            inList ? dynamic_cast<CListContainerElementUI*>(msg.sender) : nullptr;
        doSelectContactList();
        if (msg.type == QLatin1String("itemactivate") && !m_selectedContactPhone.isEmpty())
            openCahtDialog(m_selectedContactPhone);
        return true;
    }
    return false;
}

bool KVUI::clickContactBook(const QString& name)
{
    if (name == QLatin1String("add_addressList_Btn"))
        openAddressDialog(QStringLiteral("add_from_callling"));
    else if (name == QLatin1String("add_mailList_info"))
        openAddressDialog(QStringLiteral("add"));
    else if (name == QLatin1String("edit_mailList_info"))
        editContactList();
    else if (name == QLatin1String("del_mailList_info"))
        deleteContactList();
    else if (name == QLatin1String("kelvoxbtn_list") || name == QLatin1String("chat_btn"))
        actOnSelectedContact(name);
    else
        return false;
    return true;
}

// The toolbar's call and chat buttons act on the selected contact; without
// one the user is told so.
void KVUI::actOnSelectedContact(const QString& button)
{
    doSelectContactList();
    if (!m_selectedContactRow || m_selectedContactPhone.isEmpty())
        showMessage(this, QStringLiteral("请选择一条通讯录"));
    else if (button == QLatin1String("kelvoxbtn_list"))
        doCall(QStringLiteral("2"));
    else
        openCahtDialog(m_selectedContactPhone);
}

void KVUI::addContactList()
{
    auto* holder = m_paintManager.FindControl<CContainerUI>(QStringLiteral("LayoutMaillist"));
    if (!holder)
        return;
    addContactSearch(holder);
    m_contactList = buildList({{QStringLiteral("name"), QStringLiteral("Maillist")},
                               {QStringLiteral("inset"), QStringLiteral("0,0,0,0")},
                               {QStringLiteral("itemshowhtml"), QStringLiteral("true")},
                               {QStringLiteral("vscrollbar"), QStringLiteral("true")},
                               {QStringLiteral("pos"), QStringLiteral("0,0,278,360")}});
    if (m_contactList)
        holder->Add(m_contactList);
}

// A search line above the list: rows are filtered as the user types.
void KVUI::addContactSearch(CContainerUI* holder)
{
    m_contactSearch = new CEditUI;
    m_contactSearch->SetName(QStringLiteral("searchContact"));
    m_contactSearch->setPlaceholderText(QStringLiteral("搜索：姓名、号码或拼音首字母"));
    m_contactSearch->setClearButtonEnabled(true);
    connect(m_contactSearch, &QLineEdit::textChanged, this, &KVUI::filterContacts);
    holder->Add(m_contactSearch);
}

void KVUI::fetchContacts(const QString& answer)
{
    if (answer.isEmpty()) {
        startContactFetch();
        return;
    }
    auto* holder = m_paintManager.FindControl(QStringLiteral("LayoutMaillist"));
    if (!holder) {
        showMessage(this, QStringLiteral("获取通讯录布局失败"));
        return;
    }
    holder->SetFixedWidth(280);
    holder->widget()->setMaximumHeight(390);
    if (!m_contactList)
        return;
    m_pendingContactRecords += contactRecordsOf(answer);
    addPendingContacts();
}

// Rows are built fifty at a time, one turn of the event loop each, so that
// a long book never holds the window up.
void KVUI::addPendingContacts()
{
    if (!m_contactList || m_pendingContactRecords.isEmpty())
        return;
    // A record already shown (a fetch that crossed an addition) is not shown twice.
    QSet<QString> shownIds;
    for (CListContainerElementUI* row : contactRows())
        shownIds.insert(row->property("contactId").toString());
    m_contactList->widget()->setUpdatesEnabled(false);
    const QStringList records = m_pendingContactRecords.mid(0, kRowsPerTurn);
    m_pendingContactRecords.remove(0, records.size());
    for (const QString& record : records) {
        const ContactEntry entry = parseContact(record);
        if (entry.id.isEmpty() || !shownIds.contains(entry.id)) {
            addContactItem(entry);
            shownIds.insert(entry.id);
        }
    }
    filterContacts(m_contactSearch ? m_contactSearch->GetText() : QString());
    m_contactList->widget()->setUpdatesEnabled(true);
    QTimer::singleShot(0, this,
                       m_pendingContactRecords.isEmpty() ? &KVUI::prepareContactSearch
                                                         : &KVUI::addPendingContacts);
}

// Makes the rows' search texts a few at a time while the window is idle, so
// that neither the list nor the first key typed waits for the pinyin of a
// long book.
void KVUI::prepareContactSearch()
{
    int prepared = 0;
    for (CListContainerElementUI* row : contactRows()) {
        if (row->property("searchText").isValid())
            continue;
        searchTextOf(row);
        if (++prepared == kRowsPerTurn) {
            QTimer::singleShot(0, this, &KVUI::prepareContactSearch);
            return;
        }
    }
}

// One request at a time: a second fetch while one runs would add every row
// twice.
void KVUI::startContactFetch()
{
    if (m_contactsFetching)
        return;
    m_contactsFetching = true;
    m_lastContactFetch.start();
    WorkerTask task;
    task.action = QStringLiteral("updateContactList");
    task.url = ServiceUrl(Endpoint::WapServer, QStringLiteral("/pcphone/getContacts.php"))
                   .add(QStringLiteral("uid"), m_account.uid)
                   .add(QStringLiteral("sign"), m_account.sign)
                   .toString();
    runInBackground(
        this, [task] { return ThreaadFun(task); },
        [this](const WorkerResult& result) {
            m_contactsFetching = false;
            if (!result.answer.isEmpty())
                fetchContacts(result.answer);
        });
}

void KVUI::addContactItem(const ContactEntry& entry)
{
    // A record whose number is not all digits is no contact (an error page
    // of the server, say).
    if (!m_contactList || entry.phone.isEmpty() || !isDigits(entry.phone))
        return;
    auto* row = new CListContainerElementUI;
    row->SetName(QStringLiteral("clistElmentCon"));
    row->SetAttribute(QStringLiteral("pos"), QStringLiteral("0,0,245,30"));
    row->SetFixedHeight(30);
    row->setProperty("role", QStringLiteral("row"));
    // Into the list first: each reparenting restyles the whole subtree.
    m_contactList->AddAt(row, 0);
    if (CControlUI* content = CDialogBuilder().Create(QStringLiteral("ailist.xml"))) {
        content->SetName(QStringLiteral("MLacch_Container"));
        row->Add(content);
    }
    const auto setRowText = [&](const char* name, const QString& text) {
        if (auto* label = dynamic_cast<CLabelUI*>(
                m_paintManager.FindSubControlByName(row, QString::fromLatin1(name)))) {
            label->SetText(text);
        }
    };
    // Names come from the network: shown as plain text, never as markup.
    for (CLabelUI* label : row->findChildren<CLabelUI*>())
        label->SetShowHtml(false);
    setRowText("user_text", entry.username);
    setRowText("phoneText_Number", entry.phone);
    setRowText("cornetID", entry.id);
    row->setProperty("contactId", entry.id);
    setRowContact(row, entry.username, entry.phone);
}

// Newest first, as the list shows them: rows are only ever inserted at the top.
QList<CListContainerElementUI*> KVUI::contactRows() const
{
    QList<CListContainerElementUI*> rows;
    if (m_contactList) {
        rows = m_contactList->widget()->findChildren<CListContainerElementUI*>(
            QStringLiteral("clistElmentCon"));
    }
    std::reverse(rows.begin(), rows.end());
    return rows;
}

int KVUI::contactRowById(const QString& id) const
{
    if (id.isEmpty())
        return -1;
    for (CListContainerElementUI* row : contactRows()) {
        if (row->property("contactId").toString() == id)
            return m_contactList->GetItemIndex(row);
    }
    return -1;
}

CListContainerElementUI* KVUI::contactRowAt(int row) const
{
    return m_contactList && row >= 0
               ? dynamic_cast<CListContainerElementUI*>(m_contactList->GetItemAt(row))
               : nullptr;
}

void KVUI::doSelectContactList()
{
    CListContainerElementUI* row = m_selectedContactRow;
    if (!row)
        return;
    CControlUI* phone =
        m_paintManager.FindSubControlByName(row, QStringLiteral("phoneText_Number"));
    if (!phone) {
        showMessage(nullptr, QStringLiteral("读数据错误"));
        return;
    }
    m_selectedContactPhone = phone->GetText();
    if (CControlUI* name = m_paintManager.FindSubControlByName(row, QStringLiteral("user_text"))) {
        m_selectedContactName = name->GetText();
        if (CControlUI* id = m_paintManager.FindSubControlByName(row, QStringLiteral("cornetID")))
            m_selectedContactId = id->GetText();
    }
}

void KVUI::editContactList()
{
    if (!m_selectedContactRow) {
        showMessage(this, QStringLiteral("请选择一条通讯录"));
        return;
    }
    openAddressDialog(QStringLiteral("edit"));
}

void KVUI::openAddressDialog(const QString& mode)
{
    doSelectContactList();
    if (m_contactDialogOpen)
        return;
    m_contactDialogOpen = true;
    const QString dialogMode = mode == QLatin1String("edit") ? mode : QStringLiteral("add");
    auto* dialog = new addressBookDialog(*this, dialogMode);
    if (!dialog->Create(this, QStringLiteral("通讯录管理"), 0, 0, 300, 550)) {
        delete dialog;
        m_contactDialogOpen = false;
        return;
    }
    if (dialogMode == QLatin1String("edit")) {
        dialog->fillContact(
            {m_selectedContactName, m_selectedContactPhone, QString(), m_selectedContactId});
    } else if (mode == QLatin1String("add_from_callling") && m_inputPhoneText) {
        dialog->fillContact({QString(), m_inputPhoneText->GetText(), QString(), QString()});
    }
    dialog->CenterWindow();
    dialog->ShowWindow();
}

void KVUI::contactDialogClosed()
{
    m_contactDialogOpen = false;
}

void KVUI::contactAdded(const ContactEntry& entry)
{
    // The rows of a fetch still being built go first, so the new one stays on top.
    while (!m_pendingContactRecords.isEmpty())
        addPendingContacts();
    // Added as it is rather than through the book's text form, which a
    // name holding its separators would break.
    if (contactRowById(entry.id) < 0) {
        addContactItem(entry);
        filterContacts(m_contactSearch ? m_contactSearch->GetText() : QString());
    }
    const int row = contactRowById(entry.id);
    m_selectedContactRow = contactRowAt(row);
    if (row >= 0)
        m_contactList->SelectItem(row);
    doSelectContactList();
}

void KVUI::updateContactItem(const QString& id, const QString& username, const QString& phone)
{
    const int row = contactRowById(id);
    if (row < 0)
        return;
    CControlUI* item = m_contactList->GetItemAt(row);
    if (CControlUI* name = m_paintManager.FindSubControlByName(item, QStringLiteral("user_text")))
        name->SetText(username);
    if (CControlUI* number =
            m_paintManager.FindSubControlByName(item, QStringLiteral("phoneText_Number")))
        number->SetText(phone);
    setRowContact(item->widget(), username, phone);
    if (contactRowAt(row) == m_selectedContactRow)
        doSelectContactList();
}

void KVUI::deleteContactList()
{
    if (!m_contactList)
        return;
    if (!m_selectedContactRow || m_selectedContactId.isEmpty()) {
        showMessage(this, QStringLiteral("请选择要删除的记录"));
        return;
    }
    if (messageBox(nullptr, QStringLiteral("确认删除吗？"), QStringLiteral("Kelvox提示"),
                   MessageButtons::YesNo) != MessageAnswer::Yes) {
        return;
    }
    const QString id = m_selectedContactId;
    const QString url =
        ServiceUrl(Endpoint::WapServer, QStringLiteral("/pcphone/deleteContacte.php"))
            .add(QStringLiteral("uid"), m_account.uid)
            .add(QStringLiteral("sign"), m_account.sign)
            .add(QStringLiteral("id"), id)
            .toString();
    CControlUI* button = m_paintManager.FindControl(QStringLiteral("del_mailList_info"));
    if (button)
        button->SetEnabled(false);
    runInBackground(
        this, [url] { return httpGet(url, QString()); },
        [this, id, button](const QString& answer) {
            if (button)
                button->SetEnabled(true);
            contactDeleted(id, answer);
        });
}

void KVUI::contactDeleted(const QString& id, const QString& answer)
{
    if (answer == QLatin1String("F")) {
        showMessage(this, QStringLiteral("删除失败"));
        return;
    }
    if (answer != QLatin1String("Y")) {
        showMessage(this, QStringLiteral("未知错误"));
        return;
    }
    showMessage(this, QStringLiteral("删除成功"));
    const int row = contactRowById(id);
    if (row < 0)
        return;
    const bool wasSelected = contactRowAt(row) == m_selectedContactRow;
    m_contactList->RemoveAt(row);
    if (wasSelected)
        selectContactAfterRemoval(row);
}

// The row that took the removed one's place, or the last, becomes the selection.
void KVUI::selectContactAfterRemoval(int removedRow)
{
    const int row = std::min(removedRow, m_contactList->GetCount() - 1);
    m_selectedContactRow = contactRowAt(row);
    if (row >= 0)
        m_contactList->SelectItem(row);
    m_selectedContactId.clear();
    m_selectedContactPhone.clear();
    m_selectedContactName.clear();
    doSelectContactList();
}

// Rows whose name, number or pinyin initials hold the text stay visible.
void KVUI::filterContacts(const QString& text)
{
    if (!m_contactList)
        return;
    const QString wanted = text.trimmed().toLower();
    for (CListContainerElementUI* row : contactRows()) {
        const bool shown = wanted.isEmpty() || searchTextOf(row).contains(wanted);
        if (row->isVisibleTo(m_contactList) != shown)
            row->setVisible(shown);
    }
}

QString KVUI::GetNameByPhoneNumber(const QString& number)
{
    if (!m_contactList)
        return {};
    if (m_contactList->GetCount() == 0 &&
        (!m_lastContactFetch.isValid() ||
         m_lastContactFetch.hasExpired(kAutomaticFetchIntervalMs))) {
        fetchContacts(QString());
    }
    for (CListContainerElementUI* row : contactRows()) {
        if (row->property("contactPhone").toString() == number)
            return row->property("contactName").toString();
    }
    return {};
}
