/*
 * Pins down how Endpoints reads servers.conf and how ServiceUrl builds request addresses. With a
 * missing file every value is the local-service default. A file or text overrides only the keys it
 * names with a non-empty value, and it skips comments, unknown keys and lines without an equals
 * sign. ServiceUrl keeps keys in the order they were added and percent-encodes values as UTF-8.
 */
#include "endpoints.h"
#include "service_url.h"
#include "sign.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {
TEST(Endpoints, DefaultsAreTheLocalService)
{
    // With no file to read, every value is the built-in default.
    const Endpoints endpoints = Endpoints::fromFile("/nonexistent/servers.conf");
    EXPECT_EQ(endpoints.baseUrl(Endpoint::AccountApiServer), "http://127.0.0.1:8899");
    EXPECT_EQ(endpoints.baseUrl(Endpoint::MessageServer), "http://127.0.0.1:8899");
    EXPECT_EQ(endpoints.baseUrl(Endpoint::WapServer), "http://127.0.0.1:8898");
    EXPECT_EQ(endpoints.baseUrl(Endpoint::NumberLocationServer), "http://127.0.0.1:8898");
    EXPECT_EQ(endpoints.sipServer(), "127.0.0.1");
    EXPECT_EQ(endpoints.sipPort(), 10090);
}

TEST(Endpoints, FileOverridesSomeKeys)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("servers.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# comment line\n"
               "AccountApiServer = api.example.test:9000  # trailing comment\n"
               "WebSite=https://www.example.test/\n"
               "PayServer=\n"
               "Unknown=1\n"
               "no equals sign\n"
               "SipServer=sip.example.test\n");
    file.close();
    const Endpoints endpoints = Endpoints::fromFile(file.fileName());
    EXPECT_EQ(endpoints.baseUrl(Endpoint::AccountApiServer), "http://api.example.test:9000");
    // A given scheme is kept and the trailing slash removed.
    EXPECT_EQ(endpoints.baseUrl(Endpoint::WebSite), "https://www.example.test");
    // An empty value leaves the default in place rather than giving an empty address.
    EXPECT_EQ(endpoints.baseUrl(Endpoint::PayServer), "http://127.0.0.1:8898");
    EXPECT_EQ(endpoints.sipServer(), "sip.example.test");
    // Without a port part, SipServer leaves the port at its default.
    EXPECT_EQ(endpoints.sipPort(), 10090);
    // A host:port value is split, so sipServer returns only the host.
    EXPECT_EQ(Endpoints::fromText("SipServer=127.0.0.1:15060").sipPort(), 15060);
    EXPECT_EQ(Endpoints::fromText("SipServer=127.0.0.1:15060").sipServer(), "127.0.0.1");
}

TEST(ServiceUrl, KeepsKeyOrderAndPlainValuesUnchanged)
{
    // Empty text gives the defaults, so the base is the local account server.
    const Endpoints endpoints = Endpoints::fromText("");
    const QString sign = makeSign(QStringLiteral("13800000001") + kSignSalt);
    const QString url = ServiceUrl(Endpoint::AccountApiServer, "/reg", endpoints)
                            .add("phone", "13800000001")
                            .add("pwd", "ZY54a")
                            .add("agent_id", "-1")
                            .add("sign", sign)
                            .add("pv", "pc")
                            .add("v", "1.8")
                            .toString();
    // Plain values such as -1 and 1.8 are not encoded, and the keys appear in the order they were
    // added.
    EXPECT_EQ(url, "http://127.0.0.1:8899/reg?phone=13800000001&pwd=ZY54a&agent_id=-1&sign=" +
                       sign + "&pv=pc&v=1.8");
}

TEST(ServiceUrl, ValuesCannotInjectKeysAndChineseTravelsAsUtf8)
{
    const Endpoints endpoints = Endpoints::fromText("WapServer=wap.example.test");
    const QString url = ServiceUrl(Endpoint::WapServer, "/pcphone/addContacte.php", endpoints)
                            .add("uid", "7")
                            .add("username", QString::fromUtf8("张&三=x #1"))
                            .add("id", "9")
                            .toString();
    // The ampersand, equals sign, space, hash and the Chinese characters are all percent-encoded,
    // so the value cannot start a key of its own.
    EXPECT_EQ(url, "http://wap.example.test/pcphone/addContacte.php?uid=7&username="
                   "%E5%BC%A0%26%E4%B8%89%3Dx%20%231&id=9");
    const QUrlQuery query(QUrl(url).query());
    // Parsing the address back gives exactly three keys, and username decodes to the original
    // text.
    EXPECT_EQ(query.queryItems().size(), 3);
    EXPECT_EQ(query.queryItemValue("username", QUrl::FullyDecoded), QString::fromUtf8("张&三=x #1"));
}
} // namespace
