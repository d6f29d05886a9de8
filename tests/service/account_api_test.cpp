/*
 * Drives the account, message and payment endpoints of a LocalService over HTTP through a
 * ServiceClient, and checks each answer's result code and fields as well as what ends up in the
 * service's SQLite subscriber table. Each test builds its own fixture, so it gets its own
 * LocalService and a client built on top of it. Helper methods build the query shapes the client
 * sends, with scrambled passwords and a signature over the phone or uid. Table-driven cases go
 * through expectResults, which labels each failure with its case name. The SIP password check
 * reads the database directly, not through any endpoint.
 */
#include "http_client.h"
#include "password.h"
#include "service_client.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {
// The demo accounts' password. /reg, /call and the change endpoints get it through
// scramblePassword, while /search_balance takes it as it stands and refuses the scrambled form.
const QString kDemoPassword = QStringLiteral("123456");

// Demo accounts seeded on an empty data folder.
const QString kFormal = QStringLiteral("13800000001"); // uid 100001, package
// Used wherever a second existing number is needed: as a taken number, as the source of a foreign
// signature, and as the account whose password gets changed.
const QString kOther = QStringLiteral("13800000002");  // uid 100002
// The account that /user_type answers with type 0.
const QString kTrial = QStringLiteral("13800000003");  // uid 100003
// Has no uid shown here; /change_phone refuses it with -5.
const QString kNoBalance = QStringLiteral("13800000006");

// One row of a table-driven check. name labels failures through SCOPED_TRACE, query is sent as it
// stands, and result is the expected "result" field as Latin-1 text.
struct Case
{
    const char* name;
    ServiceClient::Query query;
    const char* result;
};

class AccountApiTest : public testing::Test
{
protected:
    // Every helper call goes to the account API server. The raw answer comes back so that
    // ServiceClient::value can pick fields from it.
    QString get(const QString& path, const ServiceClient::Query& query) const
    {
        return m_client.get(Endpoint::AccountApiServer, path, query);
    }
    // Shortcut for the result code alone, which is what most checks compare.
    QString result(const QString& path, const ServiceClient::Query& query) const
    {
        return ServiceClient::value(get(path, query), QStringLiteral("result"));
    }
    // A login is /reg with agent_id -1, while registration below uses the same path with an empty
    // agent_id; the cases here use that field to tell the two apart.
    QString login(const QString& phone, const QString& password) const
    {
        return get("/reg", {{"phone", phone},
                            {"pwd", scramblePassword(password)},
                            {"agent_id", "-1"},
                            {"sign", ServiceClient::sign(phone)},
                            {"pv", "pc"},
                            {"v", "1.8"}});
    }
    // A null sign (the default {}) sends the correct signature for the phone. An empty but
    // non-null QString such as "" sends an empty sign, which is what the "no signature" case
    // relies on.
    QString registration(const QString& phone, const QString& password,
                         const QString& sign = {}) const
    {
        return result("/reg", {{"phone", phone},
                               {"pwd", scramblePassword(password)},
                               {"sign", sign.isNull() ? ServiceClient::sign(phone) : sign},
                               {"agent_id", ""},
                               {"pv", "pc"},
                               {"v", "1.8"}});
    }
    // The SIP server's password for a user name, as kamailio would read it.
    std::string sipPassword(const QString& username) const
    {
        sqlite3* db = nullptr;
        // The database is opened read-only, so this check never writes to what the service reads.
        sqlite3_open_v2(m_service.databasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* query = nullptr;
        // The user name goes in as a bound parameter. The -1 lets SQLite read the statement text
        // up to its terminating zero.
        sqlite3_prepare_v2(db, "SELECT password FROM subscriber WHERE username = ?", -1, &query,
                           nullptr);
        const std::string name = username.toStdString();
        // SQLITE_TRANSIENT makes SQLite copy the text, so name only has to live through this call.
        sqlite3_bind_text(query, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        // This sentinel stands for "no subscriber row". Tests compare against it after a refused
        // registration or a change of number.
        std::string password = "<none>";
        // Only the first matching row is read.
        if (sqlite3_step(query) == SQLITE_ROW)
            password = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
        // The statement is finalized before the connection closes, because sqlite3_close will not
        // close a connection that still has unfinalized statements.
        sqlite3_finalize(query);
        sqlite3_close(db);
        return password;
    }
    // EXPECT_EQ does not abort, so one run reports every failing case, each labelled by its name.
    void expectResults(const QString& path, const std::vector<Case>& cases) const
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(result(path, c.query), QString::fromLatin1(c.result));
        }
    }

    // Declared before m_client, which takes it in its initializer. Members are built in
    // declaration order, so swapping these two lines would hand the client an unconstructed
    // service.
    LocalService m_service;
    ServiceClient m_client{m_service};
};

// A good login answers 0 with the account's uid. The refusals differ by cause: -2 for a wrong or
// unscrambled password, -3 for an unknown number, and -6 for any signature fault. The -6 also
// covers a signature that differs only in letter case, and a request with neither phone nor
// signature.
TEST_F(AccountApiTest, LoginAnswersUidOrTheReason)
{
    const QString answer = login(kFormal, kDemoPassword);
    EXPECT_EQ(ServiceClient::value(answer, "result"), "0");
    EXPECT_EQ(ServiceClient::value(answer, "uid"), "100001");

    const QString scrambled = scramblePassword(kDemoPassword);
    expectResults("/reg", {
                              {"wrong password",
                               {{"phone", kFormal},
                                {"pwd", scramblePassword("654321")},
                                {"agent_id", "-1"},
                                {"sign", ServiceClient::sign(kFormal)}},
                               "-2"},
                              {"password sent in clear",
                               {{"phone", kFormal},
                                {"pwd", kDemoPassword},
                                {"agent_id", "-1"},
                                {"sign", ServiceClient::sign(kFormal)}},
                               "-2"},
                              {"unknown number",
                               {{"phone", "13999999999"},
                                {"pwd", scrambled},
                                {"agent_id", "-1"},
                                {"sign", ServiceClient::sign("13999999999")}},
                               "-3"},
                              {"signature of another number",
                               {{"phone", kFormal},
                                {"pwd", scrambled},
                                {"agent_id", "-1"},
                                {"sign", ServiceClient::sign(kOther)}},
                               "-6"},
                              {"upper-case signature",
                               {{"phone", kFormal},
                                {"pwd", scrambled},
                                {"agent_id", "-1"},
                                {"sign", ServiceClient::sign(kFormal).toUpper()}},
                               "-6"},
                              {"nothing but the agent", {{"agent_id", "-1"}}, "-6"},
                          });
}

// One successful registration must yield a working login, a SIP subscriber row holding the
// password exactly as given (not scrambled), and user type 0.
TEST_F(AccountApiTest, RegistrationCreatesATrialAccountForWebAndSip)
{
    const QString phone = QStringLiteral("13912345678");
    EXPECT_EQ(registration(phone, "secret7"), "0");
    EXPECT_EQ(ServiceClient::value(login(phone, "secret7"), "result"), "0");
    EXPECT_EQ(sipPassword(phone), "secret7");
    EXPECT_EQ(
        ServiceClient::value(
            get("/user_type", {{"phone", phone}, {"sign", ServiceClient::sign(phone)}}), "type"),
        "0");

    // Each case carries its own sign, so it can send a foreign signature, an empty one, or (when
    // null) the right one.
    struct Refusal
    {
        const char* name;
        QString phone;
        QString password;
        QString sign;
        const char* result;
    };
    // After the taken-number case, every refusal uses 13912345679, which is never registered. For
    // example, 1391234 has only seven digits, 23912345679 does not start with 1, and abcd has only
    // four characters.
    for (const Refusal& r : std::vector<Refusal>{
             {"number taken", phone, "secret7", {}, "-1"},
             {"too short a number", "1391234", "secret7", {}, "-3"},
             {"not a mobile number", "23912345679", "secret7", {}, "-3"},
             {"short password", "13912345679", "abcd", {}, "-2"},
             {"password with a blank", "13912345679", "ab cde", {}, "-2"},
             // The client's settings file could not keep these.
             {"password with a comma", "13912345679", "ab,cde", {}, "-2"},
             {"password with an equals sign", "13912345679", "ab=cde", {}, "-2"},
             {"wrong signature", "13912345679", "secret7", ServiceClient::sign(kFormal), "-6"},
             {"no signature", "13912345679", "secret7", "", "-6"},
         }) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(registration(r.phone, r.password, r.sign), QString::fromLatin1(r.result));
    }
    // None of the refused attempts may have left a subscriber row for the spare number.
    EXPECT_EQ(sipPassword("13912345679"), "<none>");
}

// type is 1 for the account with a package and 0 for the trial account. Error cases come back in
// result instead.
TEST_F(AccountApiTest, UserTypeTellsTrialFromFormal)
{
    EXPECT_EQ(ServiceClient::value(
                  get("/user_type", {{"phone", kFormal}, {"sign", ServiceClient::sign(kFormal)}}),
                  "type"),
              "1");
    EXPECT_EQ(
        ServiceClient::value(
            get("/user_type", {{"phone", kTrial}, {"sign", ServiceClient::sign(kTrial)}}), "type"),
        "0");
    expectResults(
        "/user_type",
        {
            {"wrong signature", {{"phone", kTrial}, {"sign", ServiceClient::sign(kFormal)}}, "-6"},
            {"unknown number",
             {{"phone", "13999999999"}, {"sign", ServiceClient::sign("13999999999")}},
             "-3"},
        });
}

TEST_F(AccountApiTest, BalanceCarriesStatePackageAndValidity)
{
    // /search_balance is keyed and signed by uid rather than phone. The password defaults to the
    // demo password, sent unscrambled.
    const auto balance = [this](const QString& uid, const QString& password = kDemoPassword) {
        return get("/search_balance",
                   {{"sign", ServiceClient::sign(uid)}, {"uid", uid}, {"pwd", password}});
    };
    const QString withPackage = balance("100001");
    EXPECT_EQ(ServiceClient::value(withPackage, "result"), "0");
    EXPECT_EQ(ServiceClient::value(withPackage, "balance"), "100.00");
    EXPECT_EQ(ServiceClient::value(withPackage, "package"), "product:18");
    EXPECT_EQ(ServiceClient::value(withPackage, "month_left_time"), "420");
    // Only its presence is checked; its format is not fixed here.
    EXPECT_FALSE(ServiceClient::value(withPackage, "validate").isEmpty());
    // Both values are compared as QStrings, so this is a lexicographic order.
    EXPECT_LT(ServiceClient::value(withPackage, "eff_time"),
              ServiceClient::value(withPackage, "exp_time"));

    const QString plain = balance("100002");
    EXPECT_EQ(ServiceClient::value(plain, "balance"), "25.50");
    EXPECT_EQ(ServiceClient::value(plain, "package"), "");

    // Expired (-8) and frozen (-10) accounts still report their balance alongside the refusal
    // code.
    const QString expired = balance("100004");
    EXPECT_EQ(ServiceClient::value(expired, "result"), "-8");
    EXPECT_EQ(ServiceClient::value(expired, "balance"), "8.00");
    const QString frozen = balance("100005");
    EXPECT_EQ(ServiceClient::value(frozen, "result"), "-10");
    EXPECT_EQ(ServiceClient::value(frozen, "balance"), "50.00");

    // The scrambled form of the right password counts as wrong on this endpoint.
    EXPECT_EQ(ServiceClient::value(balance("100001", scramblePassword(kDemoPassword)), "result"),
              "-2");
    // A signature over the phone instead of the uid is refused with -6. An unknown uid, or one
    // that is not plain digits, gets -4.
    expectResults(
        "/search_balance",
        {
            {"signature over the phone",
             {{"sign", ServiceClient::sign(kFormal)}, {"uid", "100001"}, {"pwd", kDemoPassword}},
             "-6"},
            {"unknown uid",
             {{"sign", ServiceClient::sign("999")}, {"uid", "999"}, {"pwd", kDemoPassword}},
             "-4"},
            {"uid not a number", {{"sign", ServiceClient::sign("1e5")}, {"uid", "1e5"}}, "-4"},
        });
}

TEST_F(AccountApiTest, DialBackChecksAccountNumberAndBalance)
{
    // Each query carries the signed uid plus pv and v. The password argument is scrambled before
    // it is sent.
    const auto call = [](const QString& uid, const QString& called,
                         const QString& password = kDemoPassword) -> ServiceClient::Query {
        return {{"uid", uid}, {"pwd", scramblePassword(password)}, {"called", called}, {"pv", "pc"},
                {"v", "1.8"}, {"sign", ServiceClient::sign(uid)}};
    };
    // The called number must be a mobile number or carry an area code: 02000000001 passes, while
    // the eight-digit 55501234, a number with a letter and the caller's own number all get -3.
    // Account states map to -4 for unknown, -8 for expired, -9 for no balance and -10 for frozen;
    // a trial user may call.
    expectResults("/call", {
                               {"mobile number", call("100001", "13912345678"), "0"},
                               {"number with area code", call("100001", "02000000001"), "0"},
                               {"trial user", call("100003", "13912345678"), "0"},
                               {"wrong password", call("100001", "13912345678", "654321"), "-2"},
                               {"local number without area code", call("100001", "55501234"), "-3"},
                               {"letters", call("100001", "1391234567x"), "-3"},
                               {"own number", call("100001", kFormal), "-3"},
                               {"unknown account", call("999", "13912345678"), "-4"},
                               {"expired", call("100004", "13912345678"), "-8"},
                               {"no balance", call("100006", "13912345678"), "-9"},
                               {"frozen", call("100005", "13912345678"), "-10"},
                           });
    // This request drops pv and v and signs the phone instead of the uid, and expects -6.
    EXPECT_EQ(result("/call", {{"uid", "100001"},
                               {"pwd", scramblePassword(kDemoPassword)},
                               {"called", "13912345678"},
                               {"sign", ServiceClient::sign(kFormal)}}),
              "-6");
}

// A change of number keeps the uid, makes the old number unknown to login (-3), and moves the
// subscriber row with its password to the new name.
TEST_F(AccountApiTest, ChangeOfNumberMovesTheSipAccount)
{
    const QString newPhone = QStringLiteral("13700000009");
    // The signature is always over the old phone.
    const auto change = [](const QString& oldPhone, const QString& next,
                           const QString& password = kDemoPassword) -> ServiceClient::Query {
        return {{"old_phone", oldPhone},
                {"new_phone", next},
                {"pwd", scramblePassword(password)},
                {"sign", ServiceClient::sign(oldPhone)}};
    };
    // Cases run in order, and the successful change comes last because every earlier case needs
    // kFormal to still be the account's number. For example, 1370000000 has only ten digits, so it
    // gets -3.
    expectResults("/change_phone",
                  {
                      {"wrong password", change(kFormal, newPhone, "654321"), "-2"},
                      {"bad new number", change(kFormal, "1370000000"), "-3"},
                      {"same number", change(kFormal, kFormal), "-3"},
                      {"number taken", change(kFormal, kOther), "-4"},
                      {"no balance", change(kNoBalance, newPhone), "-5"},
                      {"signature of the new number",
                       {{"old_phone", kFormal},
                        {"new_phone", newPhone},
                        {"pwd", scramblePassword(kDemoPassword)},
                        {"sign", ServiceClient::sign(newPhone)}},
                       "-6"},
                      {"changed", change(kFormal, newPhone), "0"},
                  });
    EXPECT_EQ(ServiceClient::value(login(newPhone, kDemoPassword), "uid"), "100001");
    EXPECT_EQ(ServiceClient::value(login(kFormal, kDemoPassword), "result"), "-3");
    EXPECT_EQ(sipPassword(newPhone), "123456");
    EXPECT_EQ(sipPassword(kFormal), "<none>");
}

// The new password goes into the subscriber table at once, in clear, and the old one stops working
// for login (-2).
TEST_F(AccountApiTest, ChangeOfPasswordCountsForSipAtOnce)
{
    const auto change = [](const QString& phone, const QString& oldPassword,
                           const QString& newPassword) -> ServiceClient::Query {
        return {{"phone", phone},
                {"old_pwd", scramblePassword(oldPassword)},
                {"new_pwd", scramblePassword(newPassword)},
                {"sign", ServiceClient::sign(phone)}};
    };
    // On this endpoint a too-short, comma or equals-sign password gets -3, whereas /reg answers
    // the same refusals with -2. The successful change is last because the earlier cases need the
    // old password to still hold.
    expectResults("/change_pwd",
                  {
                      {"wrong old password", change(kOther, "654321", "abcdef"), "-2"},
                      {"too short", change(kOther, kDemoPassword, "abcd"), "-3"},
                      // Would split the client's "config.conf".
                      {"comma", change(kOther, kDemoPassword, "abc,def"), "-3"},
                      {"equals sign", change(kOther, kDemoPassword, "abc=def"), "-3"},
                      {"unknown number", change("13999999999", kDemoPassword, "abcdef"), "-4"},
                      {"wrong signature",
                       {{"phone", kOther},
                        {"old_pwd", scramblePassword(kDemoPassword)},
                        {"new_pwd", scramblePassword("abcdef")},
                        {"sign", ServiceClient::sign(kFormal)}},
                       "-6"},
                      {"changed", change(kOther, kDemoPassword, "Neu-Pass9"), "0"},
                  });
    EXPECT_EQ(ServiceClient::value(login(kOther, "Neu-Pass9"), "result"), "0");
    EXPECT_EQ(ServiceClient::value(login(kOther, kDemoPassword), "result"), "-2");
    EXPECT_EQ(sipPassword(kOther), "Neu-Pass9");
}

// update_addr is empty while no published version is newer than the one sent, and otherwise points
// at the newest. Since 1.10 must beat 1.9, versions are compared by their numeric parts rather
// than as text, and an unparsable version gets the newest address.
TEST_F(AccountApiTest, MessageListOffersTheNewestPublishedPackage)
{
    const auto updateAddress = [this](const QString& version) {
        return ServiceClient::value(
            m_client.get(Endpoint::MessageServer, "/msglist",
                         {{"sc", "43568588"}, {"pv", "PC"}, {"v", version}}),
            "update_addr");
    };
    EXPECT_EQ(updateAddress("1.8"), "");

    const std::string zip = m_service.dataFolder() + "/package.zip";
    // The length argument keeps the embedded zero byte and everything after it, which a plain C
    // string would cut short. The temporary ofstream closes at the end of the statement, so the
    // file is complete before publish reads it.
    std::ofstream(zip, std::ios::binary) << std::string("PK\x03\x04 package \0 bytes", 20);
    // ASSERT rather than EXPECT, because every later check depends on both versions being
    // published.
    ASSERT_TRUE(m_service.publish("1.9", zip));
    ASSERT_TRUE(m_service.publish("1.10", zip));

    const QString address = updateAddress("1.8");
    EXPECT_EQ(address,
              QStringLiteral("http://127.0.0.1:%1/update/1.10.zip").arg(m_service.apiPort()));
    EXPECT_EQ(updateAddress("1.9"), address);
    EXPECT_EQ(updateAddress("1.10"), "");
    EXPECT_EQ(updateAddress("not a version"), address);

    std::string downloaded;
    HttpRequest request;
    request.url = address;
    // Collects the body chunk by chunk; the second callback argument is ignored.
    httpFetch(request, [&downloaded](QByteArrayView chunk, qint64) {
        downloaded.append(chunk.data(), std::size_t(chunk.size()));
        return true;
    });
    // Compared against the same 20-byte string, so the download is checked byte for byte, zero
    // byte included.
    EXPECT_EQ(downloaded, std::string("PK\x03\x04 package \0 bytes", 20));
}

// forceResult makes one path answer the given code. Login still works while it is set, and an
// empty code lifts it, after which the real change goes through.
TEST_F(AccountApiTest, AForcedResultStandsInForAServiceFault)
{
    const ServiceClient::Query change{{"phone", kOther},
                                      {"old_pwd", scramblePassword(kDemoPassword)},
                                      {"new_pwd", scramblePassword("abcdef")},
                                      {"sign", ServiceClient::sign(kOther)}};
    ASSERT_TRUE(m_service.forceResult("/change_pwd", "-10"));
    ASSERT_TRUE(m_service.forceResult("/recharge/service/pay.php", "-4"));
    EXPECT_EQ(result("/change_pwd", change), "-10");
    EXPECT_EQ(ServiceClient::value(
                  m_client.get(Endpoint::PayServer, "/recharge/service/pay.php", {{"src", "20"}}),
                  "result"),
              "-4");
    EXPECT_EQ(ServiceClient::value(login(kOther, kDemoPassword), "result"), "0");

    ASSERT_TRUE(m_service.forceResult("/change_pwd", ""));
    EXPECT_EQ(result("/change_pwd", change), "0");
}

TEST_F(AccountApiTest, MalformedRequestsGetAFailureCode)
{
    // Each target is sent raw, bypassing ServiceClient's signing and encoding. They include bad
    // percent escapes, empty or missing fields, and numbers too long for a 64-bit integer.
    for (const char* target :
         {"/reg", "/reg?phone=%ff%fe&pwd=%00&agent_id=-1&sign=x", "/user_type?phone=",
          "/search_balance?uid=99999999999999999999999&sign=&pwd=", "/call?uid=-1",
          "/change_phone?old_phone=&new_phone=", "/change_pwd?phone=%E4%B8%AD",
          "/msglist?v=99999999999999999999.1"}) {
        SCOPED_TRACE(target);
        const QString answer =
            httpGet(QStringLiteral("http://127.0.0.1:%1%2").arg(m_service.apiPort()).arg(target),
                    QString());
        // Whatever the request, the answer must still carry a non-empty result; on failure the
        // whole answer is printed.
        EXPECT_FALSE(ServiceClient::value(answer, "result").isEmpty()) << answer.toStdString();
    }
}
} // namespace
