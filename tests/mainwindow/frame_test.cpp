// The main window's frame against the local calling service: start-up, the
// keys that fill the number, the tray menu's exit and the switch of user.
#include "account_windows.h"
#include "button_ui.h"
#include "combo_ui.h"
#include "edit_ui.h"
#include "gui_test_kit.h"
#include "instance_pipe.h"
#include "kvui.h"
#include "main_window_session.h"
#include "list_ui.h"
#include "login_win.h"
#include "main_window_hooks.h"
#include "option_ui.h"
#include "settings.h"
#include "tab_layout_ui.h"
#include "sign.h"
#include "test_installation.h"
#include "tray_icon.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using session::openMainWindow;

// Shared by every test in the file: built once in the environment's SetUp and deleted in its
// TearDown.
TestInstallation* installation = nullptr;

class FrameEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        installation = new TestInstallation(TestInstallation::fixtureServersConf());
    }
    void TearDown() override { delete installation; }
};

// Registered during static initialisation so gtest sets it up before the first test; gtest takes
// ownership of the environment.
const auto* const environment = testing::AddGlobalTestEnvironment(new FrameEnvironment);

// Runs the message loop until the program ends it, or gives up with -1.
int runMessageLoop(int timeoutMs)
{
    QTimer::singleShot(timeoutMs, [] { QCoreApplication::exit(-1); });
    return QApplication::exec();
}

class FrameTest : public testing::Test
{
protected:
    // Each test starts with no saved settings and with the account windows connected again.
    void SetUp() override
    {
        installation->clearSettings();
        connectAccountWindows();
    }

    // Deletes every window, so no test sees windows left by another.
    void TearDown() override { gui::deleteAllWindows(); }


    // The fixture's regular demo account; the trial test below uses 13800000003 instead.
    KVUI& openDemoWindow() { return openMainWindow("13800000001", "100001"); }

    QString number() { return gui::control(*mainWindow, "input_phoneText")->GetText(); }

    // Records the message boxes shown during the test and the answers given to them.
    gui::MessageBoxes m_boxes;
};

TEST_F(FrameTest, StartUpBuildsTheFrameFromSettingsAndService)
{
    // The settings are written before the window opens so start-up reads them. 17 becomes
    // calledListIndex and "1" selects the option.
    QDir().mkpath(dataFolderName());
    writeConfigValue(QStringLiteral("CalledListIndex"), QStringLiteral("17"));
    writeConfigValue(QStringLiteral("whetherShowPhoen"), QStringLiteral("1"));
    KVUI& window = openDemoWindow();
    EXPECT_EQ(gui::control(window, "mainTitle")->GetText(), QStringLiteral("Kelvox网络电话1.8"));
    EXPECT_EQ(window.calledListIndex(), 17);
    EXPECT_EQ(window.callRecordPath(), QStringLiteral("KVPhone/calledLog13800000001.called"));
    EXPECT_TRUE(gui::control<COptionUI>(window, "whetherShowPhoen")->IsSelected());
    EXPECT_NE(gui::control<CListUI>(window, "Maillist"), nullptr);
    EXPECT_NE(gui::control<CListUI>(window, "calledListUI"), nullptr);
    EXPECT_NE(gui::control(window, "showCallSortLayout"), nullptr);
    EXPECT_EQ(gui::control<CComboUI>(window, "sortCombo")->GetCount(), 4);
    EXPECT_FALSE(gui::control(window, "hangupBtn")->IsEnabled());
    for (const char* hidden : {"answer_btn", "showCallInfoLayout", "calledTimer_Container"})
        EXPECT_FALSE(gui::control(window, hidden)->IsVisible()) << hidden;
    EXPECT_TRUE(window.trayIcon()->isShown());
    EXPECT_EQ(window.trayIcon()->tip(), QStringLiteral("Kelvox网络电话1.8"));
    EXPECT_EQ(frontWindow, &window);
    EXPECT_TRUE(gui::waitForText(window, "userNameLayout", QStringLiteral("13800000001正式用户")));
    gui::NotificationLog log(window);
    EXPECT_TRUE(log.waitFor("timer", "calledTimer_Container", 1, 2500));

    // The option writes its setting back when the user changes it.
    gui::click(window, "whetherShowPhoen");
    // Clicking the selected option clears it, and the cleared state is written back as an empty
    // value.
    EXPECT_EQ(configValue(QStringLiteral("whetherShowPhoen")), QString());
}

TEST_F(FrameTest, TrialSubscriberIsShownAsSuch)
{
    KVUI& window = openMainWindow("13800000003", "100003");
    EXPECT_TRUE(gui::waitForText(window, "userNameLayout", QStringLiteral("13800000003体验用户")));
}

TEST_F(FrameTest, KeyboardDigitsAndDialPadFillTheNumberAndEnterCalls)
{
    KVUI& window = openDemoWindow();
    gui::pressKey(window, QString(), Qt::Key_7);
    gui::pressKey(window, QString(), Qt::Key_7, Qt::KeypadModifier);
    gui::pressKey(window, QString(), Qt::Key_A);
    gui::pressKey(window, QString(), Qt::Key_Asterisk);
    // 7 counts from both the main row and the keypad, while A and * typed on the keyboard are
    // ignored, giving "77".
    EXPECT_EQ(number(), QStringLiteral("77"));
    for (const char* key : {"nuberBtn1", "nuberBtn0", "asterisk", "poundSign"})
        gui::click(window, key);
    // The dial-pad buttons append 1, 0, * and #, so the field reads "7710*#".
    EXPECT_EQ(number(), QStringLiteral("7710*#"));
    gui::pressKey(window, QString(), Qt::Key_Backspace);
    gui::click(window, "call_EditTextDel");
    // Backspace removes # and the delete button removes *, leaving "7710".
    EXPECT_EQ(number(), QStringLiteral("7710"));

    // At 22 characters the field is full; an empty field stays empty.
    gui::control(window, "input_phoneText")->SetText(QString(22, u'1'));
    gui::pressKey(window, QString(), Qt::Key_2);
    ASSERT_TRUE(m_boxes.waitFor(1));
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("输入的号码不能大于22位数"));
    EXPECT_EQ(m_boxes.last().owner, &window);
    // A 23rd digit is refused with a box owned by the main window, and the 22 ones stay unchanged.
    EXPECT_EQ(number(), QString(22, u'1'));
    gui::control(window, "input_phoneText")->SetText(QString());
    gui::pressKey(window, QString(), Qt::Key_Backspace);
    EXPECT_EQ(number(), QString());
    // Backspace on an empty field raises no box, so the count stays at one.
    EXPECT_EQ(m_boxes.shown().size(), 1);

    // Enter calls from the dial page only (here a number too short to call).
    gui::control(window, "input_phoneText")->SetText(QStringLiteral("123"));
    gui::pressKey(window, QString(), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(m_boxes.waitFor(2));
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("电话不能小于6位号码"));
    gui::click(window, "tab_heade3");
    gui::pressKey(window, QString(), Qt::Key_Return);
    QTest::qWait(100);
    // On tab_heade3, Return raises no second warning within 100 ms, unlike Enter on the dial page.
    EXPECT_EQ(m_boxes.shown().size(), 2);
}

// As the desktop opens a "tel:" link: a second start of the installed
// program hands the number over and ends.
TEST_F(FrameTest, TelephoneLinkFillsTheNumberAndBringsTheWindowBackWithoutDialling)
{
    // The pipe lets the second start hand its argument to this process.
    ASSERT_TRUE(startInstancePipe());
    KVUI& window = openDemoWindow();
    gui::click(window, "tab_heade2");
    gui::click(window, "closebtn");
    ASSERT_TRUE(gui::waitUntil([&] { return !window.isVisible() || window.isMinimized(); }));

    // The second start runs from a folder other than the test installation.
    QTemporaryDir elsewhere;
    QProcess link;
    link.setWorkingDirectory(elsewhere.path());
    link.start(KELVOXPHONE, {QStringLiteral("tel:020-0000-0001")});
    ASSERT_TRUE(link.waitForFinished(20000));
    EXPECT_EQ(link.exitCode(), 0);

    // The dashes are dropped: "020-0000-0001" becomes "02000000001".
    EXPECT_TRUE(gui::waitForText(window, "input_phoneText", QStringLiteral("02000000001")));
    EXPECT_TRUE(window.isVisible() && !window.isMinimized());
    // Back on the dial tab with hang-up disabled and no call info shown, so nothing was dialled.
    EXPECT_EQ(gui::control<CTabLayoutUI>(window, "tabs")->GetCurSel(), 0);
    EXPECT_FALSE(gui::control(window, "hangupBtn")->IsEnabled());
    EXPECT_FALSE(gui::control(window, "showCallInfoLayout")->IsVisible());
    stopInstancePipe();
}

TEST_F(FrameTest, TrayExitAnsweredNoKeepsTheProgramAndYesEndsIt)
{
    KVUI& window = openDemoWindow();
    // Arranges for 退出 to be picked from the next menu, which the right-click then opens.
    gui::chooseNextMenuItem(QStringLiteral("退出"));
    emit window.trayIcon()->rightClicked();
    ASSERT_TRUE(m_boxes.waitFor(1));
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("你确定要退出Kelvox网络电话软件吗？"));
    EXPECT_EQ(m_boxes.last().buttons, MessageButtons::YesNo);
    // With no answer queued, the box is refused. The loop only ends by the timeout's -1, and the
    // tray icon stays.
    EXPECT_EQ(runMessageLoop(1500), -1);
    EXPECT_TRUE(window.trayIcon()->isShown());

    m_boxes.answerNext(MessageAnswer::Yes);
    gui::chooseNextMenuItem(QStringLiteral("退出"));
    emit window.trayIcon()->rightClicked();
    // Answered Yes, the program ends the loop itself with 0 and hides its tray icon.
    EXPECT_EQ(runMessageLoop(3000), 0);
    EXPECT_FALSE(window.trayIcon()->isShown());
}

TEST_F(FrameTest, SwitchOfUserGoesBackToTheLoginWindow)
{
    // A QPointer so the test can see the window being deleted after the switch.
    QPointer<KVUI> window = &openDemoWindow();
    gui::click(*window, "changUserBtn");
    auto* login = dynamic_cast<LoginWin*>(gui::findWindow(QStringLiteral("LoginWin")));
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isAccountChanged());
    EXPECT_EQ(frontWindow, login);
    // The global is cleared at once, while the window itself is deleted later, as the wait below
    // shows.
    EXPECT_EQ(mainWindow, nullptr);
    EXPECT_TRUE(gui::waitUntil([&] { return window.isNull(); }));
}

// A broken installation that cannot show the login window must not leave a
// process with no window at all: the main window stays, still registered.
TEST_F(FrameTest, SwitchOfUserWithoutALoginWindowKeepsTheMainWindow)
{
    QPointer<KVUI> window = &openDemoWindow();
    // Makes opening the login window report failure.
    mainWindowHooks().openLoginWindow = [] { return false; };
    gui::click(*window, "changUserBtn");
    EXPECT_EQ(gui::findWindow(QStringLiteral("LoginWin")), nullptr);
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(mainWindow, window.data());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->trayIcon()->isShown());
}

} // namespace
