// Reachability of the main window's softphone when its surroundings fail: the
// SIP server restarts, the network path changes, the far end vanishes in a
// call. Runs in a network namespace of its own (tests/support/private-network), where
// the test may add and remove loopback addresses as a network change would.
#include "local_service.h"
#include "main_window_session.h"
#include "option_ui.h"
#include "sip_agent.h"
#include "sip_core.h"
#include "sip_operations.h"
#include "sip_service_environment.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"
#include "test_installation.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <linphone/core.h>

namespace {

const auto* const environment = testing::AddGlobalTestEnvironment(new SipServiceEnvironment);

const QString kDemo = QStringLiteral("13800000001");

// The namespace's network address moves on (10.77.0.2, then .3, ...), as when
// the machine joins another network (tests/support/private-network).
bool moveNetworkAddress()
{
    static int host = 2;
    const QString from = QStringLiteral("10.77.0.%1").arg(host);
    const QString to = QStringLiteral("10.77.0.%1").arg(++host);
    return QProcess::execute("ip", {"addr", "add", to + "/32", "dev", "lo"}) == 0 &&
           QProcess::execute("ip", {"route", "replace", "default", "dev", "lo", "src", to}) == 0 &&
           QProcess::execute("ip", {"addr", "del", from + "/32", "dev", "lo"}) == 0;
}

// When the server last took a registration of the subscriber (its binding's
// expiry moves on with each one).
QString bindingExpiry(const QString& phone)
{
    SqliteDatabase db(SipServiceEnvironment::service().databasePath());
    SqliteStatement query = db.prepare("SELECT expires FROM location WHERE username = ?");
    query.bind(1, phone.toStdString());
    return query.step() ? QString::fromStdString(query.text(0)) : QString();
}

LinphoneRegistrationState registrationState()
{
    std::lock_guard lock(sipLock);
    LinphoneProxyConfig* account = linphone_core_get_default_proxy_config(sipCore);
    return account ? linphone_proxy_config_get_state(account) : LinphoneRegistrationNone;
}

class ReachabilityTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("KV_PRIVATE_NETWORK"))
            GTEST_SKIP() << "needs a network namespace of its own (run as root)";
        SipServiceEnvironment::installation().clearSettings();
        m_window = &session::openMainWindow(kDemo, QStringLiteral("100001"));
        linphoneRegister(kDemo.toUtf8().constData(), "123456", true);
        ASSERT_TRUE(gui::waitUntil([] { return linphoneIsRegistered(); }, 10000));
    }

    void TearDown() override
    {
        for (int line = 0; line < KVUI::kCallLines && m_window && hangupEnabled(); ++line)
            gui::click(*m_window, QStringLiteral("hangupBtn"));
        gui::deleteAllWindows();
        linphoneUnregister();
    }

    void dial(const QString& number)
    {
        gui::control(*m_window, QStringLiteral("input_phoneText"))->SetText(number);
        gui::click(*m_window, QStringLiteral("CalledBtn"));
    }
    QString text(const QString& name) { return gui::control(*m_window, name)->GetText(); }
    bool showsStatus(const QString& status, int timeoutMs = 15000)
    {
        return gui::waitForText(*m_window, QStringLiteral("callstatus"), status, timeoutMs);
    }
    bool hangupEnabled()
    {
        return gui::control(*m_window, QStringLiteral("hangupBtn"))->IsEnabled();
    }
    bool lineFree()
    {
        return !hangupEnabled() &&
               m_window->paintManager().GetOptionGroup(QStringLiteral("callingoption")).isEmpty();
    }
    QList<CallRecord> records() { return session::recordFile(kDemo).records(); }

    KVUI* m_window = nullptr;
    gui::MessageBoxes m_boxes;
};

TEST_F(ReachabilityTest, ServerRestartOffersDialBackMeanwhileAndIsRegisteredAgain)
{
    SipServiceEnvironment::service().stopSipServer();
    // The path change makes the softphone register at once, and find nobody.
    ASSERT_TRUE(moveNetworkAddress());
    ASSERT_TRUE(gui::waitUntil([] { return !linphoneIsRegistered(); }, 10000));

    dial(QStringLiteral("02000000001"));
    ASSERT_TRUE(m_boxes.waitFor(1));
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("网络链接失败，通过回拨方式拨打电话吗?"));
    EXPECT_EQ(m_boxes.last().buttons, MessageButtons::YesNo);
    EXPECT_TRUE(lineFree());
    // Away long enough for the registration to give up (32 s on UDP).
    ASSERT_TRUE(
        gui::waitUntil([] { return registrationState() == LinphoneRegistrationFailed; }, 40000));

    SipServiceEnvironment::service().startSipServer();
    QElapsedTimer back;
    back.start();
    ASSERT_TRUE(gui::waitUntil([] { return linphoneIsRegistered(); }, 180000))
        << "not registered again within one registration period";
    std::printf("registered again %lld ms after the server came back\n", back.elapsed());

    SipAgent caller("13800000002", "123456", SipServiceEnvironment::service().sipPort());
    ASSERT_FALSE(caller.waitFor("registered").empty());
    caller.command("call 13800000001");
    ASSERT_TRUE(showsStatus(QStringLiteral("来电..")));
    gui::click(*m_window, QStringLiteral("answer_btn"));
    EXPECT_FALSE(caller.waitFor("StreamsRunning").empty());
    caller.command("hangup");
    ASSERT_TRUE(gui::waitUntil([&] { return records().size() == 1; }, 15000));
    EXPECT_EQ(records().first().state, QStringLiteral("answered"));
}

TEST_F(ReachabilityTest, PathChangeRegistersAtOnceAndLeavesNoCallBehind)
{
    dial(QStringLiteral("02000000001")); // answers after 2 s and stays
    ASSERT_TRUE(showsStatus(QStringLiteral("通话中")));
    const QString expiry = bindingExpiry(kDemo);
    ASSERT_FALSE(expiry.isEmpty());
    QTest::qWait(1100); // the next registration's expiry differs

    QElapsedTimer refreshed;
    refreshed.start();
    ASSERT_TRUE(moveNetworkAddress());
    ASSERT_TRUE(gui::waitUntil([&] { return bindingExpiry(kDemo) != expiry; }, 10000))
        << "no registration after the path changed";
    std::printf("registered again %lld ms after the path changed\n", refreshed.elapsed());
    EXPECT_TRUE(gui::waitUntil([] { return linphoneIsRegistered(); }, 10000));

    // The call either carries on over the new path or ends: never a line left
    // without a call, nor a call without its record.
    QTest::qWait(3000);
    if (hangupEnabled()) {
        EXPECT_EQ(text(QStringLiteral("callstatus")), QStringLiteral("通话中"));
        gui::click(*m_window, QStringLiteral("hangupBtn"));
    }
    ASSERT_TRUE(gui::waitUntil([&] { return records().size() == 1; }, 15000));
    EXPECT_TRUE(lineFree());
}

// The network's "8" answers and then sends nothing more, nor hangs up.
TEST_F(ReachabilityTest, VanishedFarEndEndsAfterTheMediaTimeoutAndIsRecorded)
{
    dial(QStringLiteral("02000000008"));
    ASSERT_TRUE(showsStatus(QStringLiteral("通话中")));
    QElapsedTimer silent;
    silent.start();
    ASSERT_TRUE(showsStatus(QStringLiteral("通话结束"), 60000))
        << "still " << text(QStringLiteral("callstatus")).toStdString();
    std::printf("call ended %lld ms after the far end answered and fell silent\n",
                silent.elapsed());
    ASSERT_TRUE(gui::waitUntil([&] { return records().size() == 1; }, 15000));
    const CallRecord record = records().first();
    EXPECT_EQ(record.phone, QStringLiteral("02000000008"));
    EXPECT_EQ(record.state, QStringLiteral("Call terminated"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[2-4]\\d秒$")).match(record.timeLen).hasMatch())
        << record.timeLen.toStdString();
    EXPECT_TRUE(gui::waitUntil([&] { return lineFree(); }));
    // The timer went with the call, once its end had been shown.
    EXPECT_TRUE(gui::waitUntil(
        [&] {
            return !gui::control(*m_window, QStringLiteral("calledTimer_Container"))->IsVisible();
        },
        10000));
}

} // namespace
