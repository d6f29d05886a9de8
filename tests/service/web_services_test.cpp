/*
 * Checks the web-facing services of a LocalService started without SIP, a fresh one for each test,
 * so every test begins from the seeded demo data. It covers the contact book, card recharge,
 * number location lookup, the HTML pages and the call and charge lists. Requests go through a
 * ServiceClient built from the service's endpoints. Answers are mostly checked by a single key of
 * a flat key:value reply.
 */
#include "password.h"
#include "service_client.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
const QString kUid = QStringLiteral("100001"); // demo subscriber 13800000001

class WebServicesTest : public testing::Test
{
protected:
    QString wap(const QString& path, ServiceClient::Query query) const
    {
        // uid and sign are placed in front of the given pairs. The query is taken by value, so the
        // caller's list is left unchanged.
        query.insert(query.begin(), {{"uid", kUid}, {"sign", ServiceClient::sign(kUid)}});
        return m_client.get(Endpoint::WapServer, path, query);
    }
    // The book arrives as comma-separated entries of name:phone:short number:id. An empty answer
    // still splits into one empty entry.
    QStringList book() const { return wap("/pcphone/getContacts.php", {}).split(','); }
    QString balance(const QString& uid) const
    {
        return m_client.get(Endpoint::AccountApiServer, "/search_balance",
                            {{"sign", ServiceClient::sign(uid)}, {"uid", uid}, {"pwd", "123456"}});
    }

    // Members are built in declaration order, so the service is running before m_client reads its
    // endpoints.
    LocalService m_service;
    ServiceClient m_client{m_service};
};

TEST_F(WebServicesTest, ContactBookAddEditDelete)
{
    const QStringList seeded = book();
    ASSERT_EQ(seeded.size(), 6);
    // The seeded book has six entries; the first has id 1.
    EXPECT_EQ(seeded[0], QStringLiteral("张三:13800000002:0002:1"));

    const QString added = wap(
        "/pcphone/addContacte.php",
        {{"phone", "13512345678"}, {"cornet", "5678"}, {"action", "add"}, {"username", "王 五&6"}});
    ASSERT_TRUE(added.startsWith("ok:")) << added.toStdString();
    // The answer is ok: followed by the new id; for example, ok:7 gives id 7.
    const QString id = added.mid(3);
    EXPECT_TRUE(book().contains(QStringLiteral("王 五&6:13512345678:5678:") + id));

    // An edit names the id and gets back the same ok:id.
    EXPECT_EQ(wap("/pcphone/addContacte.php", {{"phone", "021555"},
                                               {"cornet", "1555"},
                                               {"action", "edit"},
                                               {"id", id},
                                               {"username", "老王"}}),
              "ok:" + id);
    EXPECT_TRUE(book().contains(QStringLiteral("老王:021555:1555:") + id));

    // Every refusal is a message for the user, never "ok".
    for (const ServiceClient::Query& query : std::vector<ServiceClient::Query>{
             {{"phone", "139"}, {"action", "add"}, {"username", "甲,乙"}},
             {{"phone", "139"}, {"action", "add"}, {"username", "a:b"}},
             {{"phone", "139"}, {"action", "add"}, {"username", " "}},
             {{"phone", "13x"}, {"action", "add"}, {"username", "丙"}},
             {{"phone", "139"}, {"action", "edit"}, {"id", "999"}, {"username", "丁"}},
             {{"phone", "139"}, {"action", "drop"}, {"username", "戊"}},
         }) {
        const QString answer = wap("/pcphone/addContacte.php", query);
        EXPECT_FALSE(answer.isEmpty());
        EXPECT_FALSE(answer.startsWith("ok")) << answer.toStdString();
    }
    // A sign made for another uid must not let this uid add an entry.
    const QString forged = m_client.get(Endpoint::WapServer, "/pcphone/addContacte.php",
                                        {{"uid", kUid},
                                         {"sign", ServiceClient::sign("100002")},
                                         {"phone", "139"},
                                         {"action", "add"},
                                         {"username", "己"}});
    EXPECT_FALSE(forged.startsWith("ok"));

    // The first delete answers Y, the second F because the entry is gone, and the book is back to
    // six entries.
    EXPECT_EQ(wap("/pcphone/deleteContacte.php", {{"id", id}}), "Y");
    EXPECT_EQ(wap("/pcphone/deleteContacte.php", {{"id", id}}), "F");
    EXPECT_EQ(book().size(), 6);
}

TEST_F(WebServicesTest, ContactBookIsPrivateToItsSubscriber)
{
    const QString other = QStringLiteral("100002");
    // Asked as 100002, the book is empty whether signed for 100002 or for kUid. Deleting id 1, an
    // entry of kUid's seeded book, as 100002 answers F and leaves kUid's six entries.
    EXPECT_EQ(m_client.get(Endpoint::WapServer, "/pcphone/getContacts.php",
                           {{"uid", other}, {"sign", ServiceClient::sign(other)}}),
              "");
    EXPECT_EQ(m_client.get(Endpoint::WapServer, "/pcphone/getContacts.php",
                           {{"uid", other}, {"sign", ServiceClient::sign(kUid)}}),
              "");
    EXPECT_EQ(m_client.get(Endpoint::WapServer, "/pcphone/deleteContacte.php",
                           {{"uid", other}, {"sign", ServiceClient::sign(other)}, {"id", "1"}}),
              "F");
    EXPECT_EQ(book().size(), 6);
}

TEST_F(WebServicesTest, CardRechargeChecksTheCardAndCredits)
{
    // Sends one pay.php request with a fixed src and client version and a sign for the uid, and
    // returns only its result field.
    const auto pay = [this](const QString& uid, const QString& payType, const QString& goods,
                            const QString& money, const QString& number, const QString& password) {
        return ServiceClient::value(m_client.get(Endpoint::PayServer, "/recharge/service/pay.php",
                                                 {{"src", "20"},
                                                  {"uid", uid},
                                                  {"paytype", payType},
                                                  {"goodstype", goods},
                                                  {"money", money},
                                                  {"cardno", number},
                                                  {"cardpwd", password},
                                                  {"sign", ServiceClient::sign(uid)},
                                                  {"pv", "pc"},
                                                  {"v", "1.8"}}),
                                    "result");
    };
    const QString kelvoxCard = QStringLiteral("980000000000000000002"); // 50 yuan
    const QString mobileCard = QStringLiteral("29000000000000001");     // 30 yuan
    const QString mobilePwd = QStringLiteral("290000000000000001");
    struct Case
    {
        const char* name;
        QString uid, payType, goods, money, number, password;
        const char* result;
    };
    // The cases run in order against one service. After "balance recharge" uses the 50 yuan card,
    // the identical next request gets -4 because the card has been used.
    for (const Case& c : std::vector<Case>{
             {"unknown account", "999", "98", "2", "50", kelvoxCard, "980002", "-3"},
             {"kelvox card for a package", kUid, "98", "1", "50", kelvoxCard, "980002", "-4"},
             {"unknown card type", kUid, "11", "2", "50", kelvoxCard, "980002", "-4"},
             {"amount not a number", kUid, "98", "2", "5O", kelvoxCard, "980002", "-5"},
             {"no such package", kUid, "29", "1", "40", mobileCard, mobilePwd, "-5"},
             {"card value differs", kUid, "98", "2", "100", kelvoxCard, "980002", "-5"},
             {"number of a unicom card", kUid, "98", "2", "50", "360000000000001", "980002", "-6"},
             {"short password", kUid, "98", "2", "50", kelvoxCard, "98002", "-7"},
             {"wrong password", kUid, "98", "2", "50", kelvoxCard, "980003", "-8"},
             {"card of another type", kUid, "29", "2", "50", "98000000000000002", mobilePwd, "-8"},
             {"balance recharge", kUid, "98", "2", "50", kelvoxCard, "980002", "0"},
             {"card used twice", kUid, "98", "2", "50", kelvoxCard, "980002", "-4"},
             {"monthly package", "100002", "29", "1", "30", mobileCard, mobilePwd, "0"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pay(c.uid, c.payType, c.goods, c.money, c.number, c.password),
                  QString::fromLatin1(c.result));
    }
    // kUid's balance ends at 150.00 after the one accepted 50 yuan recharge, so it started at
    // 100.00.
    EXPECT_EQ(ServiceClient::value(balance(kUid), "balance"), "150.00");
    const QString packaged = balance("100002");
    // The monthly package bought with the 30 yuan card shows as product:1, with month_left_time
    // 250 and balance 25.50.
    EXPECT_EQ(ServiceClient::value(packaged, "package"), "product:1");
    EXPECT_EQ(ServiceClient::value(packaged, "month_left_time"), "250");
    EXPECT_EQ(ServiceClient::value(packaged, "balance"), "25.50");

    // A trial user becomes a formal one with the first recharge.
    EXPECT_EQ(pay("100003", "36", "2", "30", "360000000000001", "3600000000000000001"), "0");
    EXPECT_EQ(ServiceClient::value(m_client.get(Endpoint::AccountApiServer, "/user_type",
                                                {{"phone", "13800000003"},
                                                 {"sign", ServiceClient::sign("13800000003")}}),
                                   "type"),
              "1");
}

TEST_F(WebServicesTest, LocationLookupAnswersGbkXml)
{
    const auto location = [this](const QString& number) {
        const QString xml =
            m_client.get(Endpoint::NumberLocationServer, "/smartresult-xml/search.s",
                         {{"type", "mobile"}, {"q", number}}, "GBK");
        const qsizetype start = xml.indexOf("<location>");
        if (start < 0)
            return QStringLiteral("<none>");
        return xml.mid(start + 10, xml.indexOf("</location>") - start - 10);
    };
    EXPECT_EQ(location("13800000001"), "北京 移动");
    EXPECT_EQ(location("013922345678"), "广东 广州 移动");
    EXPECT_EQ(location("18655555555"), "江苏 苏州 联通");
    EXPECT_EQ(location("18975555555"), "四川 成都 电信");
    EXPECT_EQ(location("075512345678"), "广东 深圳 固话");
    EXPECT_EQ(location("02000000001"), "广东 广州 固话");
    EXPECT_EQ(location("11100000000"), "<none>");
    EXPECT_EQ(location("<x>"), "<none>");
}

TEST_F(WebServicesTest, PagesAreChineseHtmlAndEscapeWhatTheyShow)
{
    // Every listed path, an unknown one included, must return a full HTML page carrying the brand
    // title.
    for (const char* path :
         {"/", "/pcphone/RechargeDescription.html", "/pcphone/TariffDescription.html",
          "/pcphone/friend.html", "/pcphone/aboutKelvox.html", "/pcphone/kelvoxWebSite.html",
          "/pcphone/helpCenter.html", "/pcphone/preferential.php", "/no/such/page"}) {
        SCOPED_TRACE(path);
        const QString html = m_client.get(Endpoint::WapServer, path, {});
        EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
        EXPECT_TRUE(html.contains("Kelvox网络电话"));
    }
    // The phone value carries markup: the page must show the payment name and amount, but never
    // the raw <script> tag.
    const QString pay = m_client.get(Endpoint::WebSite, "/pay/paycenter.php",
                                     {{"recharge_type", "2"},
                                      {"money", "100"},
                                      {"phone", "<script>alert(1)</script>"},
                                      {"payType", "tenpay"}});
    EXPECT_TRUE(pay.contains("财付通"));
    EXPECT_TRUE(pay.contains("100元"));
    EXPECT_FALSE(pay.contains("<script>"));

    // A dial-back request is placed first, so that the call list below has a record of
    // 02000000003.
    ASSERT_EQ(ServiceClient::value(m_client.get(Endpoint::AccountApiServer, "/call",
                                                {{"uid", kUid},
                                                 {"pwd", scramblePassword("123456")},
                                                 {"called", "02000000003"},
                                                 {"pv", "pc"},
                                                 {"v", "1.8"},
                                                 {"sign", ServiceClient::sign(kUid)}}),
                                   "result"),
              "0");
    const QString calls = m_client.get(Endpoint::WebSite, "/usercenter/mobile_callsearch.php",
                                       {{"phone", "13800000001"}, {"uid", kUid}});
    EXPECT_TRUE(calls.contains("02000000003"));
    // Asking for the charge log with a phone that is not kUid's gives the mismatch message 帐户信息不符.
    const QString mismatch = m_client.get(Endpoint::WebSite, "/usercenter/mobile_chargelog.php",
                                          {{"phone", "13800000002"}, {"uid", kUid}});
    EXPECT_TRUE(mismatch.contains("帐户信息不符"));
}
} // namespace
