/*
 * Serves the account service's HTTP GET requests. install registers each path through route, which
 * returns any result forced for that path in the database and otherwise calls the member answerer;
 * the route's failure code goes to answering as its fallback answer. Every answer is a FlatAnswer:
 * a result code, "0" on success, and named fields. The account, dial-back, update and
 * forced-result stores all work on the one database given at construction.
 */
#include "account_api.h"

#include "flat_answer.h"
#include "request_checks.h"

namespace {
// The agent id the login window always sends; any other value registers.
constexpr char kLoginAgentId[] = "-1";
// Smallest balance that lets a dial-back start or a number be rebound.
constexpr std::int64_t kMinimumBalanceFen = 100;

// An answer holding the code alone, with no fields.
std::string result(const char* code)
{
    return FlatAnswer(code).toString();
}

// A called number the network can reach: a mobile number, or a number with
// its area code or international prefix.
bool isDiallable(const std::string& number)
{
    // "01012345678" passes as a leading 0 with 11 digits, while "012345" is too short; the length
    // counts the 0.
    return isDigitText(number) &&
           (isMobileNumber(number) ||
            (number[0] == '0' && number.size() >= 10 && number.size() <= 22));
}

// The host and port the client reached us by, for addresses it will follow;
// a Host header that could break the answer is not echoed.
std::string hostOf(const httplib::Request& request)
{
    const std::string host = request.get_header_value("Host");
    // Only letters, digits, dots, hyphens, colons and brackets (an IPv6 literal), under 256
    // characters, are echoed; otherwise the local address and port the request arrived on are
    // used.
    const bool plain =
        !host.empty() && host.size() < 256 &&
        host.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") == std::string::npos;
    return plain ? host : request.local_addr + ":" + std::to_string(request.local_port);
}

} // namespace

AccountApi::AccountApi(SqliteDatabase& db)
    : m_accounts(db), m_dialbacks(db), m_updates(db), m_forcedResults(db)
{
}

void AccountApi::install(httplib::Server& server)
{
    route(server, "/reg", &AccountApi::reg, "-10");
    route(server, "/user_type", &AccountApi::userType, "-1");
    route(server, "/search_balance", &AccountApi::searchBalance, "-1");
    route(server, "/call", &AccountApi::call, "-1");
    route(server, "/change_phone", &AccountApi::changePhone, "-10");
    route(server, "/change_pwd", &AccountApi::changePwd, "-10");
    route(server, "/msglist", &AccountApi::msglist, "-1");
    // Update packages bypass route, so they get no forced result and no FlatAnswer; the captured
    // version reaches servePackage as matches[1].
    server.Get(R"(/update/([0-9.]+)\.zip)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   servePackage(request, response);
               });
}

void AccountApi::route(httplib::Server& server, const std::string& path, Answerer answerer,
                       const char* failureCode)
{
    server.Get(path, answering(
                         [this, path, answerer](const httplib::Request& request) {
                             // A forced result wins before any sign or password check, so it
                             // answers every request on that path alike.
                             if (const auto forced = m_forcedResults.forPath(path))
                                 return result(forced->c_str());
                             return (this->*answerer)(request);
                         },
                         result(failureCode)));
}

std::string AccountApi::reg(const httplib::Request& request)
{
    // Only an agent_id of exactly "-1" logs in; a missing or different agent_id registers, and
    // that agent_id is stored with the new account.
    if (request.has_param("agent_id") && queryValue(request, "agent_id") == kLoginAgentId)
        return login(request);
    return registration(request);
}

std::string AccountApi::login(const httplib::Request& request)
{
    const std::string phone = queryValue(request, "phone");
    // The checks run in this order: a bad sign gives -6, an unknown phone -3, a wrong password -2.
    if (!hasValidSign(phone, queryValue(request, "sign")))
        return result("-6");
    const auto account = m_accounts.byPhone(phone);
    if (!account)
        return result("-3");
    // The password arrives scrambled and is compared with the stored clear one after unscrambling.
    if (unscramblePassword(queryValue(request, "pwd")) != account->password)
        return result("-2");
    return FlatAnswer("0").add("uid", std::to_string(account->uid)).toString();
}

std::string AccountApi::registration(const httplib::Request& request)
{
    const std::string phone = queryValue(request, "phone");
    // Registration answers a bad sign with -6, a number that is not mobile with -3, an
    // unacceptable password with -2 and a taken phone with -1, in that order; nothing is written
    // until all of them pass.
    if (!hasValidSign(phone, queryValue(request, "sign")))
        return result("-6");
    if (!isMobileNumber(phone))
        return result("-3");
    const std::string password = unscramblePassword(queryValue(request, "pwd"));
    if (!isAcceptablePassword(password))
        return result("-2");
    if (m_accounts.byPhone(phone))
        return result("-1");
    const std::int64_t uid = m_accounts.create(phone, password, queryValue(request, "agent_id"));
    return FlatAnswer("0").add("uid", std::to_string(uid)).toString();
}

std::string AccountApi::userType(const httplib::Request& request)
{
    const std::string phone = queryValue(request, "phone");
    if (!hasValidSign(phone, queryValue(request, "sign")))
        return result("-6");
    const auto account = m_accounts.byPhone(phone);
    if (!account)
        return result("-3");
    return FlatAnswer("0").add("type", std::to_string(account->userType)).toString();
}

std::string AccountApi::searchBalance(const httplib::Request& request)
{
    // This request is keyed and signed by uid rather than phone, so an unknown account answers -4
    // here.
    const std::string uid = queryValue(request, "uid");
    if (!hasValidSign(uid, queryValue(request, "sign")))
        return result("-6");
    const auto account = m_accounts.byUid(uid);
    if (!account)
        return result("-4");
    // This request alone carries the password in clear.
    if (queryValue(request, "pwd") != account->password)
        return result("-2");
    // Frozen outranks expired; even a -10 or -8 answer still carries the balance and validity
    // fields below.
    const char* code = account->frozen ? "-10" : (account->expired() ? "-8" : "0");
    FlatAnswer answer(code);
    // A balance of 1250 fen is sent as "12.50".
    answer.add("balance", yuanText(account->balanceFen)).add("validate", account->validUntil);
    const bool package = account->hasRunningPackage();
    // Without a running package all four package fields are sent empty, so an ended package looks
    // the same as none.
    answer.add("package", package ? account->package : "")
        .add("eff_time", package ? account->packageStart : "")
        .add("exp_time", package ? account->packageEnd : "")
        .add("month_left_time", package ? std::to_string(account->packageMinutesLeft) : "");
    return answer.toString();
}

std::string AccountApi::call(const httplib::Request& request)
{
    const std::string uid = queryValue(request, "uid");
    if (!hasValidSign(uid, queryValue(request, "sign")))
        return result("-6");
    const auto account = m_accounts.byUid(uid);
    if (!account)
        return result("-4");
    // The order is: sign -6, unknown uid -4, password -2, frozen -10, expired -8, undiallable or
    // own number -3, low funds -9.
    if (unscramblePassword(queryValue(request, "pwd")) != account->password)
        return result("-2");
    if (account->frozen)
        return result("-10");
    if (account->expired())
        return result("-8");
    const std::string called = queryValue(request, "called");
    if (!isDiallable(called) || called == account->phone)
        return result("-3");
    // A balance below 100 fen, such as 99, refuses the dial-back unless a package is still
    // running; the package's minutes left are not checked.
    if (account->balanceFen < kMinimumBalanceFen && !account->hasRunningPackage())
        return result("-9");
    // This only queues the dial-back: "0" means it was queued, not that the call connected.
    m_dialbacks.enqueue(account->uid, account->phone, called);
    return result("0");
}

std::string AccountApi::changePhone(const httplib::Request& request)
{
    // The account is found by old_phone, which the sign covers; an unknown phone answers -1.
    const std::string oldPhone = queryValue(request, "old_phone");
    if (!hasValidSign(oldPhone, queryValue(request, "sign")))
        return result("-6");
    const auto account = m_accounts.byPhone(oldPhone);
    if (!account)
        return result("-1");
    if (unscramblePassword(queryValue(request, "pwd")) != account->password)
        return result("-2");
    const std::string newPhone = queryValue(request, "new_phone");
    if (!isMobileNumber(newPhone) || newPhone == oldPhone)
        return result("-3");
    if (m_accounts.byPhone(newPhone))
        return result("-4");
    // Unlike call, a running package does not lift the 100-fen minimum here.
    if (account->balanceFen < kMinimumBalanceFen)
        return result("-5");
    // The uid stays the same, so requests keyed by uid still find the account after the rebind.
    m_accounts.changePhone(account->uid, newPhone);
    return result("0");
}

std::string AccountApi::changePwd(const httplib::Request& request)
{
    const std::string phone = queryValue(request, "phone");
    if (!hasValidSign(phone, queryValue(request, "sign")))
        return result("-6");
    const auto account = m_accounts.byPhone(phone);
    // Here an unknown phone answers -4 and an unacceptable new password -3, unlike registration's
    // -3 and -2.
    if (!account)
        return result("-4");
    if (unscramblePassword(queryValue(request, "old_pwd")) != account->password)
        return result("-2");
    const std::string newPassword = unscramblePassword(queryValue(request, "new_pwd"));
    if (!isAcceptablePassword(newPassword))
        return result("-3");
    m_accounts.changePassword(account->uid, newPassword);
    return result("0");
}

std::string AccountApi::msglist(const httplib::Request& request)
{
    const std::string version = queryValue(request, "v");
    // A missing or malformed version is looked up as version "0".
    const auto newer = m_updates.newerThan(UpdateStore::isVersion(version) ? version : "0");
    std::string address;
    if (newer)
        address = "http://" + hostOf(request) + "/update/" + *newer + ".zip";
    return FlatAnswer("0").add("update_addr", address).toString();
}

void AccountApi::servePackage(const httplib::Request& request, httplib::Response& response)
{
    try {
        // An unknown version answers 404 and an exception from the store answers 500, both as
        // plain text.
        const auto package = m_updates.package(request.matches[1]);
        if (!package) {
            response.status = 404;
            response.set_content("没有这个升级包", kPlainText);
            return;
        }
        response.set_content(*package, "application/zip");
    } catch (const std::exception&) {
        response.status = 500;
        response.set_content("服务器内部错误", kPlainText);
    }
}
