/*
 * Exercises the SIP side of a LocalService started with SIP once for the whole suite. It covers
 * registration after web sign-up and a password change, how simulated network numbers answer,
 * calls and chat between subscribers, charging of network calls, and dial-back. Each test starts
 * its own SipAgent phones, drives them by commands and checks the events they print. Helpers read
 * the result field of account API answers and watch the simulator's folder for echo recordings.
 */
#include "password.h"
#include "service_client.h"
#include "sip_agent.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {
const QString kDemoPassword = QStringLiteral("123456");

// One SIP server and network for the whole suite; each test has its own phones.
class SipSideTest : public testing::Test
{
protected:
    // One service serves every test, so data a test creates stays for the tests after it. This is
    // why each test that signs up uses a number of its own.
    static void SetUpTestSuite() { s_service = new LocalService(LocalService::Parts::WithSip); }
    static void TearDownTestSuite()
    {
        delete s_service;
        s_service = nullptr;
    }

    // Returns the agent as a prvalue: guaranteed elision builds it in the caller's variable, so no
    // agent is copied or quit on return.
    static SipAgent phone(const QString& number, const QString& password = kDemoPassword,
                          bool autoAnswer = false)
    {
        return SipAgent(number.toStdString(), password.toStdString(), s_service->sipPort(),
                        autoAnswer);
    }
    static QString result(const QString& path, const ServiceClient::Query& query)
    {
        // Builds a fresh client, sends a GET to the account API and returns only the answer's
        // result field, which the tests expect as "0" on success.
        return ServiceClient::value(
            ServiceClient(*s_service).get(Endpoint::AccountApiServer, path, query), "result");
    }

    // Whether the network's echo has recorded sound of a call (a WAV file
    // grows past its header within a few seconds).
    static bool echoRecords()
    {
        // Polls up to 50 times at 100 ms, about five seconds, for a file whose name starts with
        // echo- and that is larger than 4096 bytes. directory_iterator throws if the folder cannot
        // be opened.
        const std::filesystem::path folder = s_service->dataFolder() + "/netsim";
        for (int i = 0; i < 50; ++i) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name.starts_with("echo-") && entry.file_size() > 4096)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    static void hangUp(SipAgent& caller)
    {
        caller.command("hangup");
        // Waiting for the release lets the next call in the same test start on an idle phone.
        EXPECT_NE(caller.waitFor("state LinphoneCallReleased"), "");
    }

    static LocalService* s_service;
};

LocalService* SipSideTest::s_service = nullptr;

TEST_F(SipSideTest, AWebRegistrationAndPasswordChangeCountForSipAtOnce)
{
    const QString number = QStringLiteral("13712340001");
    // The web API gets the scrambled password, while the SIP agent below gets the plain one; the
    // sign covers only the number.
    ASSERT_EQ(result("/reg", {{"phone", number},
                              {"pwd", scramblePassword("first1")},
                              {"sign", ServiceClient::sign(number)},
                              {"agent_id", ""},
                              {"pv", "pc"},
                              {"v", "1.8"}}),
              "0");
    // Each phone(...) here is a temporary destroyed at the end of its statement, so that agent
    // quits before the next one starts.
    EXPECT_NE(phone(number, "first1").waitFor("registered"), "");

    ASSERT_EQ(result("/change_pwd", {{"phone", number},
                                     {"old_pwd", scramblePassword("first1")},
                                     {"new_pwd", scramblePassword("second2")},
                                     {"sign", ServiceClient::sign(number)}}),
              "0");
    EXPECT_NE(phone(number, "second2").waitFor("registered"), "");
    // The old password is tried after the new one has registered and must now be refused.
    EXPECT_NE(phone(number, "first1").waitFor("registration-failed"), "");
}

TEST_F(SipSideTest, NetworkNumbersAnswerAsTheirLastDigitsSay)
{
    auto caller = phone("13800000002");
    ASSERT_NE(caller.waitFor("registered"), "");

    caller.command("call 02000000003");
    // Reason 6 is the engine's "busy".
    EXPECT_EQ(caller.waitFor("state LinphoneCallError"), "state LinphoneCallError 6");
    // ASSERT stops the test if the busy call is never released, so later events are not mixed with
    // it.
    ASSERT_NE(caller.waitFor("LinphoneCallReleased"), "");

    // A mobile number dialled with the trunk 0, as the softphone does.
    caller.command("call 013912345671");
    // Once the trunk 0 is stripped, the number ends in 1, a far end that answers, so the streams
    // run.
    EXPECT_NE(caller.waitFor("state LinphoneCallStreamsRunning"), "");
    hangUp(caller);

    caller.command("call 02000000005");
    EXPECT_NE(caller.waitFor("state LinphoneCallStreamsRunning"), "");
    // This far end ends the call itself, so the caller sends no hangup and only waits for the
    // release.
    EXPECT_EQ(caller.waitFor("state LinphoneCallEnd"), "state LinphoneCallEnd 0");
    ASSERT_NE(caller.waitFor("state LinphoneCallReleased"), "");

    // The echo answers and records what it hears, to play it back.
    caller.command("call 02000000002");
    EXPECT_NE(caller.waitFor("state LinphoneCallStreamsRunning"), "");
    EXPECT_TRUE(echoRecords());
    hangUp(caller);

    // The announcement comes as early media, before the answer.
    caller.command("call 02000000006");
    // The early media state must come first; the streams then run once the far end answers.
    EXPECT_NE(caller.waitFor("state LinphoneCallOutgoingEarlyMedia"), "");
    EXPECT_NE(caller.waitFor("state LinphoneCallStreamsRunning"), "");
    hangUp(caller);

    caller.command("call 02000000007");
    ASSERT_NE(caller.waitFor("state LinphoneCallStreamsRunning"), "");
    caller.command("dtmf 0123456789*#");
    // Polls up to ten seconds until all twelve keys have been logged, because the simulator writes
    // them as they arrive. Their order is then compared exactly.
    for (int i = 0; i < 100 && s_service->voiceMenuKeys("02000000007").size() < 12; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(s_service->voiceMenuKeys("02000000007"), "0123456789*#");
    hangUp(caller);
}

TEST_F(SipSideTest, SubscribersReachEachOtherAndTheChatEcho)
{
    auto caller = phone("13800000002");
    // Only the callee answers on its own, so the call reaches streams running without any command
    // on its side.
    auto callee = phone("13800000003", kDemoPassword, true);
    ASSERT_NE(caller.waitFor("registered"), "");
    ASSERT_NE(callee.waitFor("registered"), "");

    // The callee is dialled with a trunk 0, yet it sees the caller's bare number in the incoming
    // address.
    caller.command("call 013800000003");
    EXPECT_NE(callee.waitFor("incoming sip:13800000002@"), "");
    EXPECT_NE(caller.waitFor("state LinphoneCallStreamsRunning"), "");
    caller.command("hangup");
    EXPECT_NE(caller.waitFor("state LinphoneCallReleased"), "");

    // The message to 900900 must come back from that address with the same text, including
    // non-ASCII characters.
    caller.command("send 900900 你好，回声");
    EXPECT_EQ(caller.waitFor("message"), "message sip:900900@127.0.0.1 你好，回声");
}

TEST_F(SipSideTest, NetworkCallsNeedCreditAndAreCharged)
{
    const QString number = QStringLiteral("13712340002");
    ASSERT_EQ(result("/reg", {{"phone", number},
                              {"pwd", scramblePassword("first1")},
                              {"sign", ServiceClient::sign(number)},
                              {"agent_id", ""}}),
              "0");
    auto caller = phone(number, "first1");
    ASSERT_NE(caller.waitFor("registered"), "");
    // A trial user may only use dial-back.
    caller.command("call 02000000001");
    EXPECT_NE(caller.waitFor("state LinphoneCallError"), "");
    ASSERT_NE(caller.waitFor("state LinphoneCallReleased"), "");

    const ServiceClient client(*s_service);
    // A second /reg for the same number, this time with agent_id -1, is read only for its uid
    // field.
    const QString uid = ServiceClient::value(client.get(Endpoint::AccountApiServer, "/reg",
                                                        {{"phone", number},
                                                         {"pwd", scramblePassword("first1")},
                                                         {"agent_id", "-1"},
                                                         {"sign", ServiceClient::sign(number)}}),
                                             "uid");
    // The card recharge gives the account credit. The balance of 54.90 expected after a 0.10
    // charge means 55.00 before the call.
    ASSERT_EQ(ServiceClient::value(client.get(Endpoint::PayServer, "/recharge/service/pay.php",
                                              {{"src", "20"},
                                               {"uid", uid},
                                               {"paytype", "98"},
                                               {"goodstype", "2"},
                                               {"money", "50"},
                                               {"cardno", "980000000000000000005"},
                                               {"cardpwd", "980005"},
                                               {"sign", ServiceClient::sign(uid)}}),
                                   "result"),
              "0");
    // Five seconds with the far end that hangs up: one started minute.
    caller.command("call 02000000005");
    EXPECT_NE(caller.waitFor("state LinphoneCallStreamsRunning"), "");
    EXPECT_NE(caller.waitFor("state LinphoneCallEnd"), "");
    const auto balance = [&] {
        return ServiceClient::value(
            client.get(Endpoint::AccountApiServer, "/search_balance",
                       {{"sign", ServiceClient::sign(uid)}, {"uid", uid}, {"pwd", "first1"}}),
            "balance");
    };
    // The simulator books the call as it ends on its side.
    for (int i = 0; i < 50 && balance() != "54.90"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(balance(), "54.90");
    const QString calls = client.get(Endpoint::WebSite, "/usercenter/mobile_callsearch.php",
                                     {{"phone", number}, {"uid", uid}});
    // The call list must show both the dialled number and the 0.10 charge.
    EXPECT_TRUE(calls.contains("02000000005") && calls.contains("0.10元"));
}

TEST_F(SipSideTest, DialBackRingsTheSubscriberFromTheNumberAskedFor)
{
    // The subscriber answers on its own because the dial-back rings it.
    auto subscriber = phone("13800000001", kDemoPassword, true);
    ASSERT_NE(subscriber.waitFor("registered"), "");
    const QString uid = QStringLiteral("100001");
    // uid 100001 is the demo subscriber on 13800000001; /call asks the service to ring that
    // subscriber for the called number.
    ASSERT_EQ(result("/call", {{"uid", uid},
                               {"pwd", scramblePassword(kDemoPassword)},
                               {"called", "02000000001"},
                               {"pv", "pc"},
                               {"v", "1.8"},
                               {"sign", ServiceClient::sign(uid)}}),
              "0");
    // The incoming address must carry the number asked for.
    EXPECT_NE(subscriber.waitFor("incoming sip:02000000001@"), "");
    EXPECT_NE(subscriber.waitFor("state LinphoneCallStreamsRunning"), "");
    subscriber.command("hangup");
    EXPECT_NE(subscriber.waitFor("state LinphoneCallReleased"), "");

    const QString calls = ServiceClient(*s_service)
                              .get(Endpoint::WebSite, "/usercenter/mobile_callsearch.php",
                                   {{"phone", "13800000001"}, {"uid", uid}});
    // The dial-back must appear in the call list with the number and as connected (已接通).
    EXPECT_TRUE(calls.contains("02000000001") && calls.contains("已接通"));
}
} // namespace
