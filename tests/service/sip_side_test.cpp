#include "password.h"
#include "service_client.h"
#include "sip_agent.h"

#include <gtest/gtest.h>

namespace {
const QString kDemoPassword = QStringLiteral("123456");

// One SIP server and network for the whole suite; each test has its own phones.
class SipSideTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_service = new LocalService(LocalService::Parts::WithSip); }
    static void TearDownTestSuite()
    {
        delete s_service;
        s_service = nullptr;
    }

    static SipAgent phone(const QString& number, const QString& password = kDemoPassword,
                          bool autoAnswer = false)
    {
        return SipAgent(number.toStdString(), password.toStdString(), s_service->sipPort(),
                        autoAnswer);
    }
    static QString result(const QString& path, const ServiceClient::Query& query)
    {
        return ServiceClient::value(
            ServiceClient(*s_service).get(Endpoint::AccountApiServer, path, query), "result");
    }

    static LocalService* s_service;
};

LocalService* SipSideTest::s_service = nullptr;

TEST_F(SipSideTest, AWebRegistrationAndPasswordChangeCountForSipAtOnce)
{
    const QString number = QStringLiteral("13712340001");
    ASSERT_EQ(result("/reg", {{"phone", number},
                              {"pwd", scramblePassword("first1")},
                              {"sign", ServiceClient::sign(number)},
                              {"agent_id", ""},
                              {"pv", "pc"},
                              {"v", "1.8"}}),
              "0");
    EXPECT_NE(phone(number, "first1").waitFor("registered"), "");

    ASSERT_EQ(result("/change_pwd", {{"phone", number},
                                     {"old_pwd", scramblePassword("first1")},
                                     {"new_pwd", scramblePassword("second2")},
                                     {"sign", ServiceClient::sign(number)}}),
              "0");
    EXPECT_NE(phone(number, "second2").waitFor("registered"), "");
    EXPECT_NE(phone(number, "first1").waitFor("registration-failed"), "");
}

TEST_F(SipSideTest, NetworkNumbersAnswerBusyOrWithATone)
{
    auto caller = phone("13800000002");
    ASSERT_NE(caller.waitFor("registered"), "");

    caller.command("call 02000000003");
    // Reason 6 is the engine's "busy".
    EXPECT_EQ(caller.waitFor("state LinphoneCallError"), "state LinphoneCallError 6");
    ASSERT_NE(caller.waitFor("LinphoneCallReleased"), "");

    // A mobile number dialled with the trunk 0, as the softphone does.
    caller.command("call 013912345671");
    EXPECT_NE(caller.waitFor("state LinphoneCallStreamsRunning"), "");
    caller.command("hangup");
    EXPECT_NE(caller.waitFor("state LinphoneCallReleased"), "");

    caller.command("call 02000000005");
    EXPECT_NE(caller.waitFor("state LinphoneCallStreamsRunning"), "");
    EXPECT_EQ(caller.waitFor("state LinphoneCallEnd"), "state LinphoneCallEnd 0");
}

TEST_F(SipSideTest, SubscribersReachEachOtherAndTheChatEcho)
{
    auto caller = phone("13800000002");
    auto callee = phone("13800000003", kDemoPassword, true);
    ASSERT_NE(caller.waitFor("registered"), "");
    ASSERT_NE(callee.waitFor("registered"), "");

    caller.command("call 013800000003");
    EXPECT_NE(callee.waitFor("incoming sip:13800000002@"), "");
    EXPECT_NE(caller.waitFor("state LinphoneCallStreamsRunning"), "");
    caller.command("hangup");
    EXPECT_NE(caller.waitFor("state LinphoneCallReleased"), "");

    caller.command("send 900900 你好，回声");
    EXPECT_EQ(caller.waitFor("message"), "message sip:900900@127.0.0.1 你好，回声");
}

TEST_F(SipSideTest, DialBackRingsTheSubscriberFromTheNumberAskedFor)
{
    auto subscriber = phone("13800000001", kDemoPassword, true);
    ASSERT_NE(subscriber.waitFor("registered"), "");
    const QString uid = QStringLiteral("100001");
    ASSERT_EQ(result("/call", {{"uid", uid},
                               {"pwd", scramblePassword(kDemoPassword)},
                               {"called", "02000000001"},
                               {"pv", "pc"},
                               {"v", "1.8"},
                               {"sign", ServiceClient::sign(uid)}}),
              "0");
    EXPECT_NE(subscriber.waitFor("incoming sip:02000000001@"), "");
    EXPECT_NE(subscriber.waitFor("state LinphoneCallStreamsRunning"), "");
    subscriber.command("hangup");
    EXPECT_NE(subscriber.waitFor("state LinphoneCallReleased"), "");

    const QString calls = ServiceClient(*s_service)
                              .get(Endpoint::WebSite, "/usercenter/mobile_callsearch.php",
                                   {{"phone", "13800000001"}, {"uid", uid}});
    EXPECT_TRUE(calls.contains("02000000001") && calls.contains("已接通"));
}
} // namespace
