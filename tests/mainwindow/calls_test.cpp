// Calls in the main window against the local service with its SIP server and
// telephone-network simulator: outgoing calls of every outcome, an incoming
// call from a second subscriber, dial-back, six lines, and the incoming line
// fed texts as the engine bridge writes them.
#include "button_ui.h"
#include "local_service.h"
#include "main_window_session.h"
#include "option_ui.h"
#include "shutdown_signals.h"
#include "sip_agent.h"
#include "sip_core.h"
#include "sip_operations.h"
#include "sip_service_environment.h"
#include "test_installation.h"
#include "text_file.h"
#include "tray_icon.h"

#include <QRegularExpression>
#include <csignal>
#include <functional>
#include <memory>

namespace {

const auto* const environment = testing::AddGlobalTestEnvironment(new SipServiceEnvironment);

const QString kDemo = QStringLiteral("13800000001");

class CallsTest : public testing::Test
{
protected:
    void SetUp() override { SipServiceEnvironment::installation().clearSettings(); }

    void TearDown() override
    {
        for (int line = 0; line < KVUI::kCallLines && m_window && hangupEnabled(); ++line)
            gui::click(*m_window, QStringLiteral("hangupBtn"));
        gui::deleteAllWindows();
        linphoneUnregister();
    }

    // The subscriber's main window, registered for SIP.
    KVUI& open(const QString& phone = kDemo, const QString& uid = QStringLiteral("100001"))
    {
        m_window = &session::openMainWindow(phone, uid);
        linphoneRegister(phone.toUtf8().constData(), "123456", true);
        EXPECT_TRUE(gui::waitUntil([] { return linphoneIsRegistered(); }, 10000));
        return *m_window;
    }

    void dial(const QString& number)
    {
        gui::control(*m_window, QStringLiteral("input_phoneText"))->SetText(number);
        gui::click(*m_window, QStringLiteral("CalledBtn"));
    }

    QString text(const QString& name) { return gui::control(*m_window, name)->GetText(); }
    bool showsStatus(const QString& status, int timeoutMs = 10000)
    {
        return gui::waitForText(*m_window, QStringLiteral("callstatus"), status, timeoutMs);
    }
    bool isVisible(const QString& name) { return gui::control(*m_window, name)->IsVisible(); }
    bool hangupEnabled()
    {
        return gui::control(*m_window, QStringLiteral("hangupBtn"))->IsEnabled();
    }
    bool callEnabled() { return gui::control(*m_window, QStringLiteral("CalledBtn"))->IsEnabled(); }

    QStringList lineButtonTexts()
    {
        QStringList texts;
        for (COptionUI* button :
             m_window->paintManager().GetOptionGroup(QStringLiteral("callingoption")))
            texts.append(button->GetText());
        return texts;
    }

    QList<CallRecord> records(const QString& phone = kDemo)
    {
        return session::recordFile(phone).records();
    }
    bool waitForRecords(int count, const QString& phone = kDemo)
    {
        return gui::waitUntil([&] { return records(phone).size() == count; }, 15000);
    }

    void endProgramWithCallsUp(const std::function<void(KVUI&)>& end);

    KVUI* m_window = nullptr;
    gui::MessageBoxes m_boxes;
};

TEST_F(CallsTest, CallAnsweredByTheNetworkIsTimedAndRecorded)
{
    KVUI& window = open();
    dial(QStringLiteral("02000000005")); // answers after 2 s, hangs up 5 s later
    EXPECT_EQ(text(QStringLiteral("callstatus")), QStringLiteral("正在呼叫..."));
    EXPECT_EQ(text(QStringLiteral("calledUserName")), QStringLiteral("02000000005"));
    EXPECT_EQ(text(QStringLiteral("input_phoneText")), QString());
    EXPECT_EQ(lineButtonTexts(), QStringList{QStringLiteral("通话1")});
    EXPECT_TRUE(hangupEnabled());
    EXPECT_TRUE(isVisible(QStringLiteral("calledTimer_Container")));
    EXPECT_FALSE(isVisible(QStringLiteral("ad_layout")));
    EXPECT_TRUE(showsStatus(QStringLiteral("响铃")));
    EXPECT_TRUE(showsStatus(QStringLiteral("通话中")));
    EXPECT_TRUE(gui::waitForText(window, QStringLiteral("calledTimer_s"), QStringLiteral("02")));
    EXPECT_EQ(text(QStringLiteral("calledTimer_m")), QStringLiteral("00"));

    // The far end hangs up: the panel shows how the call ended, then goes.
    EXPECT_TRUE(showsStatus(QStringLiteral("通话结束")));
    EXPECT_FALSE(hangupEnabled());
    ASSERT_TRUE(waitForRecords(1));
    const CallRecord record = records().first();
    EXPECT_EQ(record.phone, QStringLiteral("02000000005"));
    EXPECT_EQ(record.calledType, QStringLiteral("callOut"));
    EXPECT_EQ(record.state, QStringLiteral("Call terminated"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[4-6]秒$")).match(record.timeLen).hasMatch())
        << record.timeLen.toStdString();
    EXPECT_EQ(record.index, window.calledListIndex());
    EXPECT_TRUE(gui::waitUntil([&] { return isVisible(QStringLiteral("ad_layout")); }));
    EXPECT_FALSE(isVisible(QStringLiteral("showCallInfoLayout")));
    EXPECT_EQ(session::rowTexts(window).first(), QStringLiteral("02000000005(1)"));
}

// A full list loses its oldest record at each hang-up.
TEST_F(CallsTest, BusyAndUnansweredCallsAreRecordedAndTheListTrimmed)
{
    for (int index = 1; index <= 350; ++index)
        session::recordFile(kDemo).append(
            session::record(QStringLiteral("02000000077"), index, QStringLiteral("callOut"), {}));
    open();
    dial(QStringLiteral("02000000003"));
    EXPECT_TRUE(showsStatus(QStringLiteral("呼叫失败")));
    ASSERT_TRUE(gui::waitUntil([&] { return records().last().phone == "02000000003"; }));
    EXPECT_EQ(records().last().state, QStringLiteral("Call failed"));
    EXPECT_EQ(records().last().timeLen, QString());
    EXPECT_EQ(records().first().index, 2);

    dial(QStringLiteral("02000000004"));
    EXPECT_TRUE(showsStatus(QStringLiteral("响铃")));
    gui::click(*m_window, QStringLiteral("changUserBtn"));
    ASSERT_TRUE(m_boxes.waitFor(1));
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("正在通话中，无法切换"));
    gui::click(*m_window, QStringLiteral("hangupBtn"));
    EXPECT_FALSE(isVisible(QStringLiteral("showCallInfoLayout")));
    EXPECT_EQ(records().last().phone, QStringLiteral("02000000004"));
    EXPECT_EQ(records().last().state, QString());
    EXPECT_EQ(records().last().timeLen, QString());
    EXPECT_EQ(records().first().index, 3);

    // Redial takes the last number.
    gui::click(*m_window, QStringLiteral("reCallBtn"));
    EXPECT_EQ(text(QStringLiteral("calledUserName")), QStringLiteral("02000000004"));
    EXPECT_EQ(text(QStringLiteral("callstatus")), QStringLiteral("正在呼叫..."));
}

TEST_F(CallsTest, TypedNumbersAreCheckedBeforeAnythingIsDialled)
{
    session::openMainWindow(kDemo, QStringLiteral("100001"));
    m_window = mainWindow;
    // Nothing to redial yet.
    gui::click(*m_window, QStringLiteral("reCallBtn"));
    EXPECT_TRUE(m_boxes.shown().isEmpty());
    EXPECT_TRUE(lineButtonTexts().isEmpty());
    struct Case
    {
        QString number;
        QString message;
    };
    const QList<Case> cases = {
        {QStringLiteral("12345"), QStringLiteral("电话不能小于6位号码")},
        {QString(23, u'1'), QStringLiteral("电话不能小于6位号码")},
        {QStringLiteral("0200000*001"), QStringLiteral("拨打的电话号码有非法字符！请重新输入")},
        {kDemo, QStringLiteral("不能拨打自己的号码！")},
        {QLatin1Char('0') + kDemo, QStringLiteral("不能拨打自己的号码！")},
        // Not registered: a dial-back is offered, and No leaves it there.
        {QStringLiteral("02000000001"), QStringLiteral("网络链接失败，通过回拨方式拨打电话吗?")},
    };
    for (const Case& c : cases) {
        const int before = m_boxes.shown().size();
        dial(c.number);
        ASSERT_TRUE(m_boxes.waitFor(before + 1)) << c.number.toStdString();
        EXPECT_EQ(m_boxes.last().text, c.message) << c.number.toStdString();
        EXPECT_EQ(m_boxes.last().owner, m_window);
        EXPECT_TRUE(lineButtonTexts().isEmpty());
    }
    EXPECT_EQ(m_boxes.last().buttons, MessageButtons::YesNo);

    // Yes asks the service to call back, which tells what it made of the
    // number (here, a fixed-line number without its area code).
    m_boxes.answerNext(MessageAnswer::Yes);
    dial(QStringLiteral("0200001"));
    EXPECT_FALSE(callEnabled());
    ASSERT_TRUE(m_boxes.waitFor(cases.size() + 2, 10000));
    EXPECT_EQ(m_boxes.last().text,
              QStringLiteral("号码错误，请注意本地外地固定电话号码须加区号！"));
    EXPECT_EQ(m_boxes.last().owner, nullptr);
    EXPECT_TRUE(callEnabled());
    EXPECT_TRUE(lineButtonTexts().isEmpty());
}

// A trial subscriber may only use dial-back; the service then rings the
// softphone with the number asked for as the caller.
TEST_F(CallsTest, TrialSubscriberDialsBackAndIsRungBack)
{
    KVUI& window = open(QStringLiteral("13800000003"), QStringLiteral("100003"));
    ASSERT_TRUE(gui::waitForText(window, QStringLiteral("userNameLayout"),
                                 QStringLiteral("13800000003体验用户")));
    dial(QStringLiteral("02000000001"));
    ASSERT_TRUE(m_boxes.waitFor(1));
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("您当前是体验用户，只能使用回拨功能！"));
    EXPECT_FALSE(callEnabled());
    ASSERT_TRUE(m_boxes.waitFor(2, 10000));
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("提交成功！"));
    EXPECT_TRUE(callEnabled());

    EXPECT_TRUE(showsStatus(QStringLiteral("来电.."), 20000));
    EXPECT_EQ(text(QStringLiteral("calledUserName")), QStringLiteral("02000000001"));
    EXPECT_TRUE(isVisible(QStringLiteral("answer_btn")));
    gui::click(window, QStringLiteral("answer_btn"));
    EXPECT_FALSE(isVisible(QStringLiteral("answer_btn")));
    EXPECT_TRUE(showsStatus(QStringLiteral("通话中")));
    gui::click(window, QStringLiteral("hangupBtn"));
    ASSERT_EQ(records(QStringLiteral("13800000003")).size(), 1);
    const CallRecord record = records(QStringLiteral("13800000003")).first();
    EXPECT_EQ(record.phone, QStringLiteral("02000000001"));
    EXPECT_EQ(record.calledType, QStringLiteral("callIn"));
    EXPECT_EQ(record.state, QStringLiteral("answered"));
}

// Dialling while a call rings changes neither who is answered nor who is
// recorded; the record then calls the caller back.
TEST_F(CallsTest, IncomingCallIsAnsweredAndCalledBackFromItsRecord)
{
    KVUI& window = open();
    SipAgent agent("13800000002", "123456", SipServiceEnvironment::service().sipPort());
    ASSERT_FALSE(agent.waitFor("registered").empty());
    agent.command("call 13800000001");
    ASSERT_TRUE(showsStatus(QStringLiteral("来电..")));
    EXPECT_EQ(text(QStringLiteral("calledUserName")), QStringLiteral("13800000002"));
    EXPECT_TRUE(isVisible(QStringLiteral("answer_btn")));

    dial(QStringLiteral("02000000004"));
    EXPECT_EQ(text(QStringLiteral("calledUserName")), QStringLiteral("02000000004"));
    gui::click(window, QStringLiteral("answer_btn"));
    EXPECT_EQ(text(QStringLiteral("calledUserName")), QStringLiteral("13800000002"));
    EXPECT_FALSE(agent.waitFor("Connected").empty());
    EXPECT_TRUE(showsStatus(QStringLiteral("通话中")));
    agent.command("hangup");
    ASSERT_TRUE(gui::waitUntil([&] {
        const QList<CallRecord> all = records();
        return std::any_of(all.begin(), all.end(),
                           [](const CallRecord& r) { return r.calledType == "callIn"; });
    }));
    const QList<CallRecord> all = records();
    const auto incoming = std::find_if(all.begin(), all.end(), [](const CallRecord& r) {
        return r.calledType == QLatin1String("callIn");
    });
    EXPECT_EQ(incoming->phone, QStringLiteral("13800000002"));
    EXPECT_EQ(incoming->state, QStringLiteral("answered"));

    // Back from the record: open its group and click the row's call button.
    gui::click(window, QStringLiteral("tab_heade3"));
    session::openEveryNode(window);
    const int row = session::rowOfRecord(window, incoming->index);
    ASSERT_GT(row, 0);
    session::clickInRow(window, row, QStringLiteral("calledListItemBtn"));
    EXPECT_EQ(text(QStringLiteral("calledUserName")), QStringLiteral("13800000002"));
    EXPECT_FALSE(agent.waitFor("incoming").empty());
}

// A caller answered while an own call still rings: the engine cancels
// ringing calls as it accepts one, so the ringing line is hung up first, with
// its record, and the answered call goes on.
TEST_F(CallsTest, AnsweringBesideARingingLineEndsThatLine)
{
    KVUI& window = open();
    SipAgent agent("13800000002", "123456", SipServiceEnvironment::service().sipPort());
    ASSERT_FALSE(agent.waitFor("registered").empty());
    dial(QStringLiteral("02000000004")); // rings until hung up
    ASSERT_TRUE(showsStatus(QStringLiteral("响铃")));
    agent.command("call 13800000001");
    ASSERT_TRUE(showsStatus(QStringLiteral("来电..")));
    EXPECT_EQ(lineButtonTexts().size(), 2);

    gui::click(window, QStringLiteral("answer_btn"));
    EXPECT_FALSE(agent.waitFor("Connected").empty());
    EXPECT_TRUE(showsStatus(QStringLiteral("通话中")));
    EXPECT_EQ(text(QStringLiteral("calledUserName")), QStringLiteral("13800000002"));
    EXPECT_FALSE(isVisible(QStringLiteral("answer_btn")));
    EXPECT_EQ(lineButtonTexts().size(), 1);
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(records().first().phone, QStringLiteral("02000000004"));
    EXPECT_EQ(records().first().calledType, QStringLiteral("callOut"));
    EXPECT_EQ(records().first().state, QString()); // as the user's hang-up
    EXPECT_EQ(records().first().timeLen, QString());

    // The answered call stays up on its own.
    QTest::qWait(2000);
    EXPECT_EQ(text(QStringLiteral("callstatus")), QStringLiteral("通话中"));
    EXPECT_EQ(records().size(), 1);
    gui::click(window, QStringLiteral("hangupBtn"));
    EXPECT_FALSE(agent.waitFor("LinphoneCallEnd").empty());
    ASSERT_EQ(records().size(), 2);
    EXPECT_EQ(records().last().phone, QStringLiteral("13800000002"));
    EXPECT_EQ(records().last().state, QStringLiteral("answered"));
}

TEST_F(CallsTest, SixLinesAndNoFurtherDialButtonFromTheFifth)
{
    for (const auto& [number, index] : {std::pair{"02000000054", 1}, {"02000000064", 2}}) {
        session::recordFile(kDemo).append(
            session::record(QString::fromLatin1(number), index, QStringLiteral("callOut"), {}));
    }
    KVUI& window = open();
    for (const char* number :
         {"02000000004", "02000000014", "02000000024", "02000000034", "02000000044"}) {
        EXPECT_TRUE(callEnabled()) << number;
        dial(QString::fromLatin1(number));
    }
    EXPECT_FALSE(callEnabled());
    EXPECT_EQ(lineButtonTexts(), (QStringList{"通话1", "通话2", "通话3", "通话4", "通话5"}));
    // A number already on a line is not dialled twice.
    gui::click(window, QStringLiteral("reCallBtn"));
    EXPECT_EQ(lineButtonTexts().size(), 5);

    // A sixth line from the record list; a seventh number finds no line, but
    // is the one redial takes.
    gui::click(window, QStringLiteral("tab_heade3"));
    session::openEveryNode(window);
    session::clickInRow(window, session::rowOfRecord(window, 1),
                        QStringLiteral("calledListItemBtn"));
    EXPECT_EQ(lineButtonTexts().size(), 6);
    EXPECT_EQ(text(QStringLiteral("calledUserName")), QStringLiteral("02000000054"));
    gui::click(window, QStringLiteral("tab_heade3"));
    session::openEveryNode(window);
    session::clickInRow(window, session::rowOfRecord(window, 2),
                        QStringLiteral("calledListItemBtn"));
    EXPECT_EQ(lineButtonTexts().size(), 6);
    gui::click(window, QStringLiteral("tab_heade1"));

    // Five buttons left: still no dial button; four: back again.
    gui::click(window, QStringLiteral("hangupBtn"));
    EXPECT_EQ(lineButtonTexts().size(), 5);
    EXPECT_FALSE(callEnabled());
    EXPECT_EQ(text(QStringLiteral("calledUserName")), QStringLiteral("02000000004"));
    gui::click(window, QStringLiteral("3"));
    EXPECT_EQ(text(QStringLiteral("calledUserName")), QStringLiteral("02000000034"));
    gui::click(window, QStringLiteral("hangupBtn"));
    EXPECT_EQ(lineButtonTexts().size(), 4);
    EXPECT_TRUE(callEnabled());
    gui::click(window, QStringLiteral("reCallBtn"));
    EXPECT_EQ(lineButtonTexts().size(), 5);
    EXPECT_EQ(text(QStringLiteral("calledUserName")), QStringLiteral("02000000064"));
}

void bridgeWrites(int slot, const QString& text)
{
    std::lock_guard lock(sipLock);
    callStateText[size_t(slot)] = text;
}

// The window keeps the size it was made with under the user's pointer while
// the account's texts arrive and the call panel, the answer button and line
// buttons come and go; every line button shows its whole text.
TEST_F(CallsTest, MainWindowKeepsItsSizeThroughCallsOnTwoLines)
{
    KVUI& window = open();
    const QSize atRest(300, 550);
    const auto sizeAfterLayout = [&] {
        QTest::qWait(100); // layouts settle in posted events
        return window.size();
    };
    ASSERT_TRUE(gui::waitUntil([&] { return !text(QStringLiteral("packageLayout")).isEmpty(); }));
    EXPECT_EQ(sizeAfterLayout(), atRest) << "account shown";
    bridgeWrites(6, QStringLiteral("Incoming call sip:13800000002@127.0.0.1"));
    ASSERT_TRUE(showsStatus(QStringLiteral("来电..")));
    EXPECT_EQ(sizeAfterLayout(), atRest) << "incoming call";
    gui::click(window, QStringLiteral("answer_btn"));
    dial(QStringLiteral("02000000004")); // rings until hung up
    ASSERT_TRUE(showsStatus(QStringLiteral("响铃")));
    EXPECT_EQ(sizeAfterLayout(), atRest) << "two lines";
    const QList<COptionUI*> buttons =
        window.paintManager().GetOptionGroup(QStringLiteral("callingoption"));
    ASSERT_EQ(buttons.size(), 2);
    for (COptionUI* button : buttons) {
        const QSize needed = button->sizeHint();
        EXPECT_LE(needed.width(), button->width()) << button->GetText().toStdString();
        EXPECT_LE(needed.height(), button->height()) << button->GetText().toStdString();
    }
    gui::click(window, QStringLiteral("hangupBtn"));
    gui::click(window, QStringLiteral("hangupBtn"));
    ASSERT_FALSE(isVisible(QStringLiteral("showCallInfoLayout")));
    EXPECT_EQ(sizeAfterLayout(), atRest) << "after the calls";
}

// The incoming line fed as the bridge writes it: a hidden caller, and the
// slot taken by a new caller before the poll saw the last call end.
TEST_F(CallsTest, IncomingLineKeepsEveryCallerWhenItsSlotIsReused)
{
    KVUI& window = open();
    bridgeWrites(6, QStringLiteral("Incoming call sip:00000000@127.0.0.1"));
    ASSERT_TRUE(showsStatus(QStringLiteral("来电..")));
    EXPECT_EQ(text(QStringLiteral("calledUserName")), QStringLiteral("未知号码"));
    gui::click(window, QStringLiteral("answer_btn"));
    EXPECT_EQ(text(QStringLiteral("callstatus")), QStringLiteral("通话中"));

    bridgeWrites(6, QStringLiteral("Incoming call sip:13800000002@127.0.0.1"));
    ASSERT_TRUE(
        gui::waitForText(window, QStringLiteral("calledUserName"), QStringLiteral("13800000002")));
    EXPECT_EQ(lineButtonTexts().size(), 1);
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(records().first().phone, QStringLiteral("未知号码"));
    EXPECT_EQ(records().first().state, QStringLiteral("answered"));

    // An end text for a line already free changes nothing.
    bridgeWrites(3, QStringLiteral("Call ended"));
    EXPECT_TRUE(gui::waitUntil([] {
        std::lock_guard lock(sipLock);
        return callStateText[3].isEmpty();
    }));
    EXPECT_EQ(records().size(), 1);

    gui::click(window, QStringLiteral("hangupBtn"));
    ASSERT_EQ(records().size(), 2);
    EXPECT_EQ(records().last().phone, QStringLiteral("13800000002"));
    EXPECT_EQ(records().last().state, QStringLiteral("missed"));
    EXPECT_FALSE(isVisible(QStringLiteral("showCallInfoLayout")));
}

// A call answered here that then breaks off with an error was answered: it
// is recorded so, with its time, and not counted as missed.
TEST_F(CallsTest, AnsweredCallEndingInAnErrorIsRecordedAnswered)
{
    KVUI& window = open();
    const QString tip = window.trayIcon()->tip();
    bridgeWrites(6, QStringLiteral("Incoming call sip:13800000002@127.0.0.1"));
    ASSERT_TRUE(showsStatus(QStringLiteral("来电..")));
    gui::click(window, QStringLiteral("answer_btn"));
    bridgeWrites(6, QStringLiteral("Call answered"));
    QTest::qWait(2200);
    bridgeWrites(6, QStringLiteral("Call failed"));
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(records().first().state, QStringLiteral("answered"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[2-3]秒$")).match(records().first().timeLen).hasMatch())
        << records().first().timeLen.toStdString();
    EXPECT_EQ(window.trayIcon()->tip(), tip);
}

// Ending the program with calls up, by the exit item or by SIGTERM (a
// desktop logout), hangs every line up as the hang-up button would: the far
// end hears its end, each record keeps its time, and the service is asked for
// no balance any more. The engine cannot start again in the same process, so
// each way runs alone (tests/mainwindow/CMakeLists.txt), not in the main run.
void CallsTest::endProgramWithCallsUp(const std::function<void(KVUI&)>& end)
{
    LocalService& service = SipServiceEnvironment::service();
    SipAgent agent("13800000002", "123456", service.sipPort(), true);
    ASSERT_FALSE(agent.waitFor("registered").empty());
    KVUI& window = open();
    ASSERT_TRUE(gui::waitUntil([&] { return !text(QStringLiteral("RemainderMoney")).isEmpty(); }));
    const QString balance = text(QStringLiteral("RemainderMoney"));
    dial(QStringLiteral("13800000002"));
    ASSERT_TRUE(showsStatus(QStringLiteral("通话中")));
    QTest::qWait(2200);
    dial(QStringLiteral("02000000004")); // rings until hung up
    ASSERT_TRUE(showsStatus(QStringLiteral("响铃")));
    ASSERT_TRUE(service.forceResult("/search_balance", "-1"));

    end(window);
    EXPECT_TRUE(gui::waitUntil([] { return sipCore == nullptr; }));
    EXPECT_FALSE(agent.waitFor("LinphoneCallEnd").empty());
    ASSERT_EQ(records().size(), 2);
    for (const CallRecord& record : records()) {
        const bool answered = record.phone == QLatin1String("13800000002");
        EXPECT_EQ(record.state, QString()) << record.phone.toStdString();
        EXPECT_TRUE(
            QRegularExpression(answered ? QStringLiteral("^[2-3]秒$") : QStringLiteral("^$"))
                .match(record.timeLen)
                .hasMatch())
            << record.phone.toStdString() << " " << record.timeLen.toStdString();
    }
    QTest::qWait(2000); // a balance asked for would be answered meanwhile
    EXPECT_EQ(text(QStringLiteral("RemainderMoney")), balance);
    EXPECT_TRUE(service.forceResult("/search_balance", ""));
}

TEST_F(CallsTest, DISABLED_ExitItemHangsUpEveryCall)
{
    endProgramWithCallsUp([this](KVUI& window) {
        m_boxes.answerNext(MessageAnswer::Yes);
        window.kelvoxphoneExit();
    });
}

TEST_F(CallsTest, DISABLED_ShutdownSignalHangsUpEveryCall)
{
    endProgramWithCallsUp([](KVUI&) {
        deferShutdownSignals();
        shutdownOnSignals();
        std::raise(SIGTERM);
    });
}

// A call coming in while the window is put away brings it forward; one
// missed while the user looks elsewhere is counted on the tray icon until the
// window is in front again.
TEST_F(CallsTest, MissedCallWhileAwayIsCountedOnTheTrayIcon)
{
    KVUI& window = open();
    const QString tip = window.trayIcon()->tip();
    window.Minimize();
    bridgeWrites(6, QStringLiteral("Incoming call sip:13800000002@127.0.0.1"));
    ASSERT_TRUE(showsStatus(QStringLiteral("来电..")));
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());

    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(gui::waitUntil([&] { return !window.isActiveWindow(); }));
    bridgeWrites(6, QStringLiteral("Call missed"));
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(records().first().state, QStringLiteral("missed"));
    EXPECT_EQ(window.trayIcon()->tip(), tip + QStringLiteral("\n未接来电：1"));

    window.activateWindow();
    EXPECT_TRUE(gui::waitUntil([&] { return window.trayIcon()->tip() == tip; }));
}

// Keys typed during an answered call reach the far end as DTMF (a voice
// menu); before the answer they only fill the number.
TEST_F(CallsTest, DialPadKeysDuringAnAnsweredCallReachTheFarEnd)
{
    KVUI& window = open();
    SipAgent agent("13800000002", "123456", SipServiceEnvironment::service().sipPort());
    ASSERT_FALSE(agent.waitFor("registered").empty());
    dial(QStringLiteral("13800000002"));
    ASSERT_FALSE(agent.waitFor("incoming").empty());
    gui::click(window, QStringLiteral("nuberBtn1"));
    agent.command("answer");
    ASSERT_TRUE(showsStatus(QStringLiteral("通话中")));
    // The user hears the far end before typing: the media runs.
    ASSERT_FALSE(agent.waitFor("StreamsRunning").empty());
    gui::click(window, QStringLiteral("nuberBtn5"));
    gui::click(window, QStringLiteral("poundSign"));
    QTest::qWait(1000); // the keys leave one after the other
    EXPECT_EQ(agent.waitFor("dtmf"), "dtmf 5");
    EXPECT_EQ(agent.waitFor("dtmf"), "dtmf #");
    EXPECT_EQ(text(QStringLiteral("input_phoneText")), QStringLiteral("15#"));
}

// The network's voice menu logs every key it hears. Its "…7" numbers take
// RFC 4733 telephone events, its "…77" numbers none (they get SIP INFO): the
// keys, typed at five a second, arrive in order with none lost or doubled.
TEST_F(CallsTest, VoiceMenuHearsEveryKeyOnceWithEitherMethod)
{
    KVUI& window = open();
    const std::string keys = "1234567890*#";
    for (const QString& number : {QStringLiteral("02000000007"), QStringLiteral("020000000077")}) {
        SCOPED_TRACE(number.toStdString());
        dial(number);
        ASSERT_TRUE(showsStatus(QStringLiteral("通话中")));
        QTest::qWait(500); // the media runs
        for (const char key : keys) {
            const QString button = key == '*'   ? QStringLiteral("asterisk")
                                   : key == '#' ? QStringLiteral("poundSign")
                                                : QStringLiteral("nuberBtn") + QLatin1Char(key);
            gui::click(window, button);
            QTest::qWait(200);
        }
        const auto heard = [&] {
            return SipServiceEnvironment::service().voiceMenuKeys(number.toStdString());
        };
        EXPECT_TRUE(gui::waitUntil([&] { return heard().size() >= keys.size(); }, 10000));
        QTest::qWait(1000); // a doubled key would arrive meanwhile
        EXPECT_EQ(heard(), keys);
        gui::click(window, QStringLiteral("hangupBtn"));
    }
}

// The quality mark shows while a call is up: full on a clean loopback call,
// fewer bars on the network's poor line ("…10": loss and delay).
TEST_F(CallsTest, QualityMarkShowsHowGoodTheLineIs)
{
    KVUI& window = open();
    CControlUI* mark = gui::control(window, QStringLiteral("callQuality"));
    dial(QStringLiteral("02000000001"));
    EXPECT_FALSE(mark->IsVisible());
    ASSERT_TRUE(showsStatus(QStringLiteral("通话中")));
    ASSERT_TRUE(gui::waitUntil([&] { return mark->IsVisible(); }));
    // The first reports of both ends come within about ten seconds.
    QTest::qWait(12000);
    EXPECT_EQ(mark->GetBkImage(), QStringLiteral("Skins/quality_5.png"));
    EXPECT_TRUE(mark->GetToolTip().startsWith(QStringLiteral("通话质量：很好\n丢包率：")))
        << mark->GetToolTip().toStdString();
    gui::click(window, QStringLiteral("hangupBtn"));
    EXPECT_FALSE(mark->IsVisible());

    dial(QStringLiteral("02000000010"));
    ASSERT_TRUE(showsStatus(QStringLiteral("通话中")));
    const auto bars = [&] { return mark->GetBkImage().section(u'_', 1).left(1).toInt(); };
    EXPECT_TRUE(gui::waitUntil([&] { return mark->IsVisible() && bars() <= 2; }, 20000))
        << mark->GetToolTip().toStdString();
}

// Ringing and early media last as long as the far end wants: neither call is
// dropped at 32 s (the SIP server gives up at 60 s). The announcement comes
// before the answer and leaves the state texts as they were.
TEST_F(CallsTest, RingingAndEarlyMediaOutlastThirtyTwoSeconds)
{
    KVUI& window = open();
    const int recordsBefore = records().size();
    dial(QStringLiteral("02000000006"));
    QTest::qWait(3000);
    EXPECT_NE(text(QStringLiteral("callstatus")), QStringLiteral("通话中"));
    EXPECT_TRUE(showsStatus(QStringLiteral("通话中")));
    gui::click(window, QStringLiteral("hangupBtn"));

    dial(QStringLiteral("02000000004"));
    EXPECT_TRUE(showsStatus(QStringLiteral("响铃")));
    dial(QStringLiteral("020000000066"));
    QTest::qWait(41000);
    EXPECT_EQ(lineButtonTexts().size(), 2);
    EXPECT_NE(text(QStringLiteral("callstatus")), QStringLiteral("通话中"));
    EXPECT_EQ(records().size(), recordsBefore + 1); // the announcement's answered call
}

} // namespace
