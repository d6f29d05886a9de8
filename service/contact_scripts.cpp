/*
 * Implements the contact-book scripts over ContactStore. Every request first proves its uid
 * through the sign and an existing account. The scripts then check the fields, store them and
 * answer in their own plain-text forms. Names and phones are checked before any write, and the
 * cornet is derived from the phone instead of being taken from the request.
 */
#include "contact_scripts.h"

#include "request_checks.h"

#include <QString>

namespace {
constexpr qsizetype kMaxNameLength = 32;
constexpr std::size_t kMaxPhoneLength = 22;

// A service answer of this script that is shown to the user as it is.
std::string checkContact(const std::string& username, const std::string& phone)
{
    const QString name = QString::fromUtf8(username.data(), qsizetype(username.size()));
    if (name.trimmed().isEmpty())
        return "请输入联系人姓名";
    // The book travels as comma-separated records of colon-separated fields.
    if (name.contains(QLatin1Char(',')) || name.contains(QLatin1Char(':')))
        return "联系人姓名不能含有逗号或冒号";
    // QString counts UTF-16 units of the decoded name, not UTF-8 bytes, so a name of 32 Chinese
    // characters still passes.
    if (name.size() > kMaxNameLength)
        return "联系人姓名不能超过32个字";
    if (!isDigitText(phone) || phone.size() > kMaxPhoneLength)
        return "联系人电话号码有误";
    return {};
}

std::string cornetOf(const std::string& phone)
{
    // Takes the last four digits, so "13912345678" gives "5678". Phones of four digits or fewer
    // are kept whole.
    return phone.size() > 4 ? phone.substr(phone.size() - 4) : phone;
}

bool parseId(const std::string& text, std::int64_t& id)
{
    // Allowing at most fifteen digits keeps stoll within int64.
    if (!isDigitText(text) || text.size() > 15)
        return false;
    id = std::stoll(text);
    return true;
}

} // namespace

ContactScripts::ContactScripts(SqliteDatabase& db) : m_accounts(db), m_contacts(db) {}

void ContactScripts::install(httplib::Server& server)
{
    server.Get("/pcphone/getContacts.php",
               answering([this](const auto& request) { return getContacts(request); }, ""));
    server.Get("/pcphone/addContacte.php",
               answering([this](const auto& request) { return addContact(request); },
                         "服务器繁忙，请稍后再试"));
    server.Get("/pcphone/deleteContacte.php",
               answering([this](const auto& request) { return deleteContact(request); }, "F"));
}

std::optional<std::int64_t> ContactScripts::signedUid(const httplib::Request& request)
{
    const std::string uid = queryValue(request, "uid");
    if (!hasValidSign(uid, queryValue(request, "sign")))
        return std::nullopt;
    const auto account = m_accounts.byUid(uid);
    return account ? std::optional(account->uid) : std::nullopt;
}

std::string ContactScripts::getContacts(const httplib::Request& request)
{
    const auto uid = signedUid(request);
    // A failed sign answers the same empty text as an empty book.
    if (!uid)
        return {};
    std::string book;
    for (const Contact& contact : m_contacts.list(*uid)) {
        if (!book.empty())
            book += ',';
        book += contact.username + ':' + contact.phone + ':' + contact.cornet + ':' +
                std::to_string(contact.id);
    }
    return book;
}

std::string ContactScripts::addContact(const httplib::Request& request)
{
    const auto uid = signedUid(request);
    if (!uid)
        return "账户验证失败，请重新登录";
    const std::string action = queryValue(request, "action");
    // The id stays 0 unless an edit parses one, and add ignores it.
    Contact contact{0, queryValue(request, "username"), queryValue(request, "phone"), {}};
    if (const std::string problem = checkContact(contact.username, contact.phone); !problem.empty())
        return problem;
    contact.cornet = cornetOf(contact.phone);
    if (action == "add") {
        // The limit is checked only on add, because editing never changes the count.
        if (m_contacts.count(*uid) >= kMaxContacts)
            return "通讯录已满，请先删除不用的联系人";
        return "ok:" + std::to_string(m_contacts.add(*uid, contact));
    }
    if (action == "edit") {
        // The id must parse and belong to this subscriber. Otherwise the user is told the contact
        // no longer exists.
        if (!parseId(queryValue(request, "id"), contact.id) || !m_contacts.edit(*uid, contact))
            return "联系人不存在，请刷新通讯录";
        return "ok:" + std::to_string(contact.id);
    }
    return "不支持的操作";
}

std::string ContactScripts::deleteContact(const httplib::Request& request)
{
    const auto uid = signedUid(request);
    std::int64_t id = 0;
    // Every failure, whether of the sign, the id or the contact lookup, answers "F".
    if (!uid || !parseId(queryValue(request, "id"), id))
        return "F";
    return m_contacts.remove(*uid, id) ? "Y" : "F";
}
