/*
 * Implements the contact form. InitWindow finds the two edits and the save button, and fillContact
 * preloads them. save validates the input, builds the service request and starts it in the
 * background. saveAnswered then parses the reply, reports it and hands an added or changed contact
 * to the owning KVUI. m_saving and m_closed together decide when the object deletes itself:
 * OnFinalMessage deletes it at once only when no request is out, and otherwise saveAnswered does
 * so once the answer is in.
 */
#include "address_book_dialog.h"

#include "background_work.h"
#include "control_ui.h"
#include "edit_ui.h"
#include "find_value.h"
#include "http_client.h"
#include "kvui.h"
#include "message_box.h"
#include "service_url.h"

#include <algorithm>

namespace {

// The cornet sent with a contact is the last four characters of its phone number. For example,
// 13800001234 gives 1234, and a shorter number is sent whole.
constexpr int kCornetLength = 4;
// A longer answer is never shown as it stands; the mode's own failure text replaces it.
constexpr qsizetype kMaxWordingLength = 100;

// The service words its refusals itself. An answer that is no such short
// plain text (none at all, an error page, bytes of another encoding) is not
// put in front of the user as it is.
bool isServiceWording(const QString& answer)
{
    // Rejects '<' (markup), U+FFFD left by a failed decode, and control characters. For example,
    // an HTML error page fails on its first '<'.
    return !answer.isEmpty() && answer.size() <= kMaxWordingLength &&
           std::none_of(answer.begin(), answer.end(), [](QChar c) {
               return c == QLatin1Char('<') || c == QChar::ReplacementCharacter ||
                      c.category() == QChar::Other_Control;
           });
}

} // namespace

addressBookDialog::addressBookDialog(KVUI& owner, const QString& mode)
    : m_owner(&owner), m_mode(mode)
{
}

void addressBookDialog::InitWindow()
{
    if (CControlUI* title = m_paintManager.FindControl(QStringLiteral("mainTitle")))
        title->SetText(QStringLiteral("通讯录管理"));
    if (CControlUI* info = m_paintManager.FindControl(QStringLiteral("currentInfo"))) {
        info->SetText(m_mode == QLatin1String("edit") ? QStringLiteral("修改通讯：")
                                                      : QStringLiteral("添加通讯："));
    }
    m_name = m_paintManager.FindControl<CEditUI>(QStringLiteral("ContactesName"));
    m_phone = m_paintManager.FindControl<CEditUI>(QStringLiteral("ContactesPhone"));
    m_saveButton = m_paintManager.FindControl(QStringLiteral("saveContacetBtn"));
    if (m_name)
        m_name->SetFocus();
}

void addressBookDialog::fillContact(const ContactEntry& contact)
{
    if (m_name)
        m_name->SetText(contact.username);
    if (m_phone)
        m_phone->SetText(contact.phone);
    m_editId = contact.id;
}

void addressBookDialog::Notify(Notification& msg)
{
    // A notification without a sender gets an empty name, so it matches none of the branches
    // below.
    const QString name = msg.sender ? msg.sender->GetName() : QString();
    // Enter in either edit saves, just as the save button does.
    if (msg.type == QLatin1String("return") &&
        (name == QLatin1String("ContactesName") || name == QLatin1String("ContactesPhone"))) {
        save();
        return;
    }
    if (msg.type != QLatin1String("click"))
        return;
    if (name == QLatin1String("closebtn") || name == QLatin1String("cancelBtn")) {
        Close(1);
    } else if (name == QLatin1String("minbtn")) {
        Minimize();
    } else if (name == QLatin1String("maxbtn")) {
        Maximize();
        swapMaxRestore(true);
    } else if (name == QLatin1String("restorebtn")) {
        Restore();
        swapMaxRestore(false);
    } else if (name == QLatin1String("saveContacetBtn")) {
        save();
    }
}

void addressBookDialog::swapMaxRestore(bool maximised)
{
    if (CControlUI* button = m_paintManager.FindControl(QStringLiteral("maxbtn")))
        button->SetVisible(!maximised);
    if (CControlUI* button = m_paintManager.FindControl(QStringLiteral("restorebtn")))
        button->SetVisible(maximised);
}

void addressBookDialog::save()
{
    // A second save while a request is out is ignored, as is a save before InitWindow found both
    // edits.
    if (m_saving || !m_name || !m_phone)
        return;
    ContactEntry contact;
    contact.username = m_name->GetText();
    contact.phone = m_phone->GetText();
    // The checks run in this order; the first one that fails shows its message and stops the save.
    if (!isDigits(contact.phone)) {
        showMessage(nullptr, QStringLiteral("电话号码有非法字符！"));
        return;
    }
    if (contact.username.isEmpty()) {
        showMessage(nullptr, QStringLiteral("请输入联系人姓名！"));
        return;
    }
    if (contact.phone.isEmpty()) {
        showMessage(nullptr, QStringLiteral("请输入联系人电话号码"));
        return;
    }
    contact.cornet = contact.phone.right(kCornetLength);
    const QString url = saveUrl(contact);
    // An empty URL means there is no owner, or the mode is neither add nor edit; nothing is sent.
    if (url.isEmpty()) {
        showMessage(nullptr, QStringLiteral("通讯录数据发生错误"));
        return;
    }
    // Set before the request starts and cleared in saveAnswered. OnFinalMessage reads it to keep
    // the object alive until the answer arrives.
    m_saving = true;
    if (m_saveButton)
        m_saveButton->SetEnabled(false);
    // The contact is captured by value, so the answer is matched with what was sent even if the
    // fields change meanwhile.
    runInBackground(
        this, [url] { return httpGet(url, QString()); },
        [this, contact](const QString& answer) { saveAnswered(contact, answer); });
}

QString addressBookDialog::saveUrl(const ContactEntry& contact) const
{
    // The owner is a QPointer: once the main window is gone, no request can be built.
    if (!m_owner || (m_mode != QLatin1String("add") && m_mode != QLatin1String("edit")))
        return {};
    const AccountRecord& account = m_owner->accountRecord();
    ServiceUrl url(Endpoint::WapServer, QStringLiteral("/pcphone/addContacte.php"));
    url.add(QStringLiteral("uid"), account.uid)
        .add(QStringLiteral("sign"), account.sign)
        .add(QStringLiteral("phone"), contact.phone)
        .add(QStringLiteral("cornet"), contact.cornet)
        .add(QStringLiteral("action"), m_mode);
    // Only an edit names the contact to change, using the id that fillContact stored.
    if (m_mode == QLatin1String("edit"))
        url.add(QStringLiteral("id"), m_editId);
    return url.add(QStringLiteral("username"), contact.username).toString();
}

void addressBookDialog::saveAnswered(const ContactEntry& saved, const QString& answer)
{
    m_saving = false;
    if (m_saveButton)
        m_saveButton->SetEnabled(true);
    // The answer is read as status:id. For example, "ok:57" gives status ok and id 57, while "ok"
    // without a colon gives an empty id and so counts as a failure.
    const qsizetype colon = answer.indexOf(QLatin1Char(':'));
    const QString status = colon < 0 ? answer : answer.left(colon);
    const QString id = colon < 0 ? QString() : answer.mid(colon + 1);
    if (status != QLatin1String("ok")) {
        const QString failed = m_mode == QLatin1String("add") ? QStringLiteral("添加失败！")
                                                              : QStringLiteral("修改失败！");
        // A non-ok answer, such as a short refusal from the service, is shown as it stands;
        // anything else gets the mode's own failure text.
        showAnswer(isServiceWording(answer) ? answer : failed);
    } else if (id.isEmpty() || !isDigits(id)) {
        // An ok without a numeric id is reported as a failed addition, in either mode.
        showAnswer(QStringLiteral("添加失败！"));
    } else if (m_mode == QLatin1String("add")) {
        ContactEntry contact = saved;
        contact.id = id;
        showAnswer(QStringLiteral("添加成功"));
        // The fields are cleared for the next contact only while the form is open; a closed form
        // just passes the contact on.
        if (m_name && m_phone && !m_closed) {
            m_name->SetText(QString());
            m_phone->SetText(QString());
        }
        if (m_owner)
            m_owner->contactAdded(contact);
    } else {
        if (m_owner)
            m_owner->updateContactItem(m_editId, saved.username, saved.phone);
        // Close runs OnFinalMessage, which sets m_closed and, since m_saving is already false,
        // schedules deletion. The box after it is therefore shown without an owner.
        if (!m_closed)
            Close(1);
        showMessage(nullptr, QStringLiteral("修改成功"));
    }
    // A form closed while its request was out was kept alive only for this answer.
    if (m_closed)
        deleteLater();
}

// Owned by the form while it is on the screen.
void addressBookDialog::showAnswer(const QString& text)
{
    showMessage(m_closed ? nullptr : this, text);
}

// A form closed with its request still out lives on until the answer, so
// that an added contact still reaches the list.
void addressBookDialog::OnFinalMessage()
{
    m_closed = true;
    // The owner is told the form is gone whether or not a request is still out.
    if (m_owner)
        m_owner->contactDialogClosed();
    if (!m_saving)
        deleteLater();
}
