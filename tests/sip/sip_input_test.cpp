// Bad input from the network: sipp sends malformed and hostile SIP requests
// straight to the softphone's own port (scenarios in scenarios/). The engine
// must live through each, still be registered at the server and take a normal
// call afterwards. One process per scenario (one engine per process).
#include "sip_core.h"
#include "sip_operations.h"
#include "sip_test_support.h"

#include <QDir>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <linphone/core.h>
#include <memory>

namespace {

struct Scenario
{
    const char* name;
    const char* transport;  // sipp's -t: "u1" (UDP) or "t1" (TCP)
    bool answer = false;    // the softphone answers the call the scenario places
    bool senderEnds = true; // sipp ends well: the softphone answered all it must
};

void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

// The softphone's own SIP port for the transport.
int softphonePort(const char* transport)
{
    std::lock_guard lock(sipLock);
    LinphoneTransports* used = linphone_core_get_transports_used(sipCore);
    const int port = transport[0] == 't' ? linphone_transports_get_tcp_port(used)
                                         : linphone_transports_get_udp_port(used);
    linphone_transports_unref(used);
    return port;
}

bool hasIncomingCall()
{
    std::lock_guard lock(sipLock);
    return callSlots[INCOMING_SLOT] != nullptr;
}

QString incomingText()
{
    std::lock_guard lock(sipLock);
    return callStateText[INCOMING_SLOT];
}

class SipInputTest : public testing::TestWithParam<Scenario>
{
protected:
    // Plays the scenario against the softphone, answering its calls when
    // asked; true when sipp ran it to the end.
    bool play(const Scenario& scenario, const SipAccount& softphone)
    {
        QProcess sipp;
        sipp.setWorkingDirectory(QDir::currentPath());
        sipp.setProcessChannelMode(QProcess::MergedChannels);
        sipp.start("sipp", {"-sf", sippScenario(scenario.name), "-s", softphone.number, "-i",
                            "127.0.0.1", "-p", QString::number(freeUdpPort()), "-t",
                            scenario.transport, "-m", "1", "-nostdin", "-timeout", "60",
                            QString("127.0.0.1:%1").arg(softphonePort(scenario.transport))});
        if (!sipp.waitForStarted())
            return false;
        waitUntil(
            [&] {
                if (scenario.answer && hasIncomingCall() &&
                    incomingText().startsWith("Incoming call"))
                    linphoneAcceptCall();
                return sipp.state() == QProcess::NotRunning;
            },
            90000);
        m_sippOutput = sipp.readAll();
        return sipp.exitStatus() == QProcess::NormalExit && sipp.exitCode() == 0;
    }

    QByteArray m_sippOutput;
};

TEST_P(SipInputTest, SoftphoneSurvivesStaysRegisteredAndTakesACall)
{
    const SipAccount softphone = TestSipServer::addAccount();
    linphoneRegister(softphone.number.toUtf8(), softphone.password.toUtf8(), true);
    ASSERT_TRUE(waitUntil(linphoneIsRegistered));

    const bool senderEnded = play(GetParam(), softphone);
    if (GetParam().senderEnds)
        EXPECT_TRUE(senderEnded) << m_sippOutput.toStdString();

    // Whatever the scenario left ringing ends; the line is free again.
    linphoneEndCall(INCOMING_SLOT);
    EXPECT_TRUE(linphoneIsRegistered());
    FarEnd farEnd(TestSipServer::addAccount());
    farEnd.command("call " + softphone.number);
    ASSERT_TRUE(waitUntil([] { return incomingText().startsWith("Incoming call sip:"); }))
        << farEnd.transcript().toStdString();
    EXPECT_TRUE(incomingText().contains(farEnd.number()));
    linphoneAcceptCall();
    EXPECT_FALSE(farEnd.waitFor("state LinphoneCallStreamsRunning").isEmpty())
        << farEnd.transcript().toStdString();
    linphoneEndCall(INCOMING_SLOT);
    EXPECT_FALSE(farEnd.waitFor("state LinphoneCallEnd").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Torture, SipInputTest,
    testing::Values(Scenario{"bad-headers", "u1"}, Scenario{"huge-headers", "u1"},
                    Scenario{"content-length", "u1"}, Scenario{"content-length-overflow", "u1"},
                    Scenario{"unknown-methods", "u1"}, Scenario{"bad-sdp", "u1"},
                    Scenario{"invite-without-sdp", "u1", true}, Scenario{"message-empty", "u1"},
                    Scenario{"message-100k", "t1", false, false},
                    Scenario{"reinvite-storm", "u1", true}),
    [](const testing::TestParamInfo<Scenario>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace

int main(int argc, char* argv[])
{
    return runSoftphoneTests(argc, argv);
}
