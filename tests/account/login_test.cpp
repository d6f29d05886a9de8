// The login window against the local calling service: checks and answers,
// the hand-over to the main window with its SIP registration, the remembered
// password, registration and password recovery.
#include "button_ui.h"
#include "check_box_ui.h"
#include "get_pwd.h"
#include "gui_test_kit.h"
#include "instance_pipe.h"
#include "kvui.h"
#include "login_win.h"
#include "password.h"
#include "settings.h"
#include "sign.h"
#include "sip_core.h"
#include "sip_operations.h"
#include "test_installation.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The fixture service's demo account; it logs in as uid 100001.
const QString kDemoUser = QStringLiteral("13800000001");
const QString kDemoPassword = QStringLiteral("123456");

TestInstallation* installation = nullptr;

// One installation and one engine serve all tests; the engine is stopped before the installation
// it runs in is deleted.
class LoginEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        installation = new TestInstallation(TestInstallation::fixtureServersConf());
        ASSERT_EQ(linphoneInit(), 0);
    }
    void TearDown() override
    {
        linphoneUninit(0);
        delete installation;
    }
};

const auto* const environment = testing::AddGlobalTestEnvironment(new LoginEnvironment);

// A number no other test run has registered.
QString freshNumber()
{
    // Takes the clock's milliseconds modulo 10^8, zero-padded to eight digits behind 139: at
    // 1700000012345 ms this gives 13900012345. Values repeat every 10^8 ms, about 28 hours.
    return QStringLiteral("139%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000, 8, 10,
                                       QLatin1Char('0'));
}

class LoginTest : public testing::Test
{
protected:
    // Each test starts with no remembered user or password.
    void SetUp() override { installation->clearSettings(); }

    // Windows go first, then the SIP account is unregistered, so the next test begins logged out
    // and unregistered.
    void TearDown() override
    {
        gui::deleteAllWindows();
        linphoneUnregister();
    }

    // Opens a login window and waits until it is on screen before returning it.
    LoginWin& openLogin()
    {
        LoginWin* login = openLoginWindow(false);
        EXPECT_NE(login, nullptr);
        EXPECT_TRUE(gui::showAndWait(*login));
        return *login;
    }

    // Empties the field before typing so text from a previous case does not stay in front.
    static void fill(LoginWin& login, const QString& name, const QString& text)
    {
        gui::control(login, name)->SetText(QString());
        gui::typeText(login, name, text);
    }

    static void fillLogin(LoginWin& login, const QString& user, const QString& password)
    {
        fill(login, QStringLiteral("user"), user);
        fill(login, QStringLiteral("password"), password);
    }

    // Five seconds for the login answer and the hand-over to the main window.
    static bool mainWindowShown()
    {
        return gui::waitUntil([] { return mainWindow && mainWindow->isVisible(); }, 5000);
    }

    static CCheckBoxUI* rememberBox(LoginWin& login)
    {
        return gui::control<CCheckBoxUI>(login, QStringLiteral("check_pwd"));
    }

    gui::MessageBoxes m_boxes;
};

TEST_F(LoginTest, DemoAccountLogsInAndTheMainWindowTakesOverRegisteredForSip)
{
    LoginWin& login = openLogin();
    QPointer<LoginWin> loginWindow(&login);
    const QPoint place = login.pos();
    fillLogin(login, kDemoUser, kDemoPassword);
    gui::click(login, QStringLiteral("login_btn"));
    // Right after the click the button is already disabled, while the request is still out.
    EXPECT_FALSE(gui::control(login, QStringLiteral("login_btn"))->IsEnabled());

    ASSERT_TRUE(mainWindowShown());
    // The login window may be hidden or deleted; either counts as handed over.
    EXPECT_TRUE(gui::waitUntil([&] { return loginWindow.isNull() || !loginWindow->isVisible(); }));
    // The main window opens where the login window stood.
    EXPECT_EQ(mainWindow->pos(), place);
    EXPECT_EQ(frontWindow, mainWindow);
    const AccountRecord& account = mainWindow->accountRecord();
    EXPECT_EQ(account.phone, kDemoUser);
    EXPECT_EQ(account.uid, QStringLiteral("100001"));
    EXPECT_EQ(account.password, kDemoPassword);
    // The stored sign is made from the uid plus the salt, not from the phone number that signs the
    // login request.
    EXPECT_EQ(account.sign, makeSign(QStringLiteral("100001") + QString::fromLatin1(kSignSalt)));
    // SIP registration is waited for up to ten seconds after the main window appears.
    EXPECT_TRUE(gui::waitUntil(linphoneIsRegistered, 10000));
    // The name line shows the number directly followed by 正式用户.
    EXPECT_TRUE(gui::waitForText(*mainWindow, QStringLiteral("userNameLayout"),
                                 kDemoUser + QStringLiteral("正式用户")));
    EXPECT_TRUE(m_boxes.shown().isEmpty());
}

// The engine's file exists from the first start on, and the failed login
// already stored the number: neither means that the engine holds the account.
TEST_F(LoginTest, WrongPasswordAtTheFirstStartThenRightOneAfterARestartRegisters)
{
    linphoneUninit(0);
    // With the engine stopped, its configuration file is removed so the next start finds none.
    QFile::remove(installation->filePath(QStringLiteral("Linphone/sipphonerc")));
    ASSERT_EQ(linphoneInit(), 0);
    LoginWin& first = openLogin();
    fillLogin(first, kDemoUser, QStringLiteral("654321"));
    gui::click(first, QStringLiteral("login_btn"));
    ASSERT_TRUE(m_boxes.waitFor(1));
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("密码错误"));
    // Closing every window and restarting the engine plays a program restart.
    gui::deleteAllWindows();

    linphoneUninit(0);
    ASSERT_EQ(linphoneInit(), 0);
    LoginWin& second = openLogin();
    fillLogin(second, kDemoUser, kDemoPassword);
    gui::click(second, QStringLiteral("login_btn"));
    ASSERT_TRUE(mainWindowShown());
    EXPECT_TRUE(gui::waitUntil(linphoneIsRegistered, 10000));
}

TEST_F(LoginTest, EachCheckAndRefusalShowsItsTextAndLeavesTheWindowReady)
{
    struct Case
    {
        QString user;
        QString password;
        QString message;
        QString focused; // the field at fault; empty for the service's answers
    };
    // The first four are refused by local checks, which focus the faulty field; the last three are
    // the service's answers, for which focus is not checked.
    const Case cases[] = {
        {"", "123456", "请输入用户名！", "user"},
        {"1380000000", "123456", "用户名长度不能小于11位数！", "user"},
        {"13800000001a", "123456", "用户名中含有非法字符，请重新输入！", "user"},
        {"13800000001", "", "请输入密码！", "password"},
        {"138000000012", "123456", "手机号码错误", ""}, // twelve digits pass the checks
        {"13999999999", "123456", "手机号码错误", ""},
        {"13800000001", "654321", "密码错误", ""},
    };
    LoginWin& login = openLogin();
    int shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        fillLogin(login, c.user, c.password);
        gui::click(login, QStringLiteral("login_btn"));
        ASSERT_TRUE(m_boxes.waitFor(++shown));
        EXPECT_EQ(m_boxes.last().text, c.message);
        EXPECT_EQ(m_boxes.last().caption, QStringLiteral("提示"));
        // The box is owned by the login window.
        EXPECT_EQ(m_boxes.last().owner, &login);
        EXPECT_TRUE(gui::waitUntil(
            [&] { return gui::control(login, QStringLiteral("login_btn"))->IsEnabled(); }));
        if (!c.focused.isEmpty()) {
            EXPECT_EQ(QApplication::focusWidget(), gui::control(login, c.focused)->widget());
        }
        // The typed user stays in its field after each refusal.
        EXPECT_EQ(gui::control(login, QStringLiteral("user"))->GetText(), c.user);
    }
    // No case may open the main window.
    EXPECT_EQ(mainWindow, nullptr);
}

TEST_F(LoginTest, RememberedPasswordSurvivesARestartAndAnUntickedOneIsForgotten)
{
    // The remembered password is stored and shown in its scrambled form.
    const QString scrambled = scramblePassword(kDemoPassword);
    LoginWin& first = openLogin();
    fillLogin(first, kDemoUser, kDemoPassword);
    rememberBox(first)->SetCheck(true);
    gui::click(first, QStringLiteral("login_btn"));
    ASSERT_TRUE(mainWindowShown());
    EXPECT_EQ(configValue(QStringLiteral("user")), kDemoUser);
    EXPECT_EQ(configValue(QStringLiteral("pwd")), scrambled);
    // The main window is deleted so that each following login opens a new one.
    delete mainWindow;

    // The remembered, scrambled form is sent unchanged and accepted.
    LoginWin& second = openLogin();
    EXPECT_EQ(gui::control(second, QStringLiteral("user"))->GetText(), kDemoUser);
    EXPECT_EQ(gui::control(second, QStringLiteral("password"))->GetText(), scrambled);
    EXPECT_TRUE(rememberBox(second)->GetCheck());
    gui::click(second, QStringLiteral("login_btn"));
    ASSERT_TRUE(mainWindowShown());
    // The account holds the clear password, so the scrambled text sent from the field was accepted
    // as the same password.
    EXPECT_EQ(mainWindow->accountRecord().password, kDemoPassword);
    delete mainWindow;

    // Retyped in clear and unticked: the same request, and nothing kept.
    LoginWin& third = openLogin();
    // Only the password is retyped; the user comes from the settings.
    fill(third, QStringLiteral("password"), kDemoPassword);
    rememberBox(third)->SetCheck(false);
    gui::click(third, QStringLiteral("login_btn"));
    ASSERT_TRUE(mainWindowShown());
    // Unticking removes the stored password but, as the fourth window shows, keeps the user.
    EXPECT_EQ(configValue(QStringLiteral("pwd")), QString());
    delete mainWindow;

    LoginWin& fourth = openLogin();
    EXPECT_EQ(gui::control(fourth, QStringLiteral("user"))->GetText(), kDemoUser);
    EXPECT_EQ(gui::control(fourth, QStringLiteral("password"))->GetText(), QString());
    EXPECT_FALSE(rememberBox(fourth)->GetCheck());
    EXPECT_TRUE(m_boxes.shown().isEmpty());
}

TEST_F(LoginTest, RegistrationModeChecksThenRegistersAndLogsTheNewAccountIn)
{
    LoginWin& login = openLogin();
    auto text = [&](const char* name) { return gui::control(login, name)->GetText(); };
    // The first click only switches to registration mode, relabelling both buttons and showing the
    // second password.
    gui::click(login, QStringLiteral("registerBtn"));
    EXPECT_EQ(text("login_btn"), QStringLiteral("返回登录"));
    EXPECT_EQ(text("registerBtn"), QStringLiteral("提交注册"));
    EXPECT_TRUE(gui::control(login, QStringLiteral("ContainerPwd2"))->IsVisible());

    struct Case
    {
        QString user, password, password2, message;
    };
    const Case cases[] = {
        {"1380000000a", "abc123", "abc123", "用户名有非法字符！只能是数字组成"},
        {"", "abc123", "abc123", "请输入用户名"}, // the digit test passes empty text
        {"13912345678", "", "abc123", "请输入密码"},
        {"13912345678", "abc123", "", "请输入密码"},
        {"13912345678", "abc123", "abc124", "输入的两次密码不一样，请重新输入"},
        {"13800000001", "abc123", "abc123", "注册失败"}, // taken
    };
    int shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        fillLogin(login, c.user, c.password);
        fill(login, QStringLiteral("password2"), c.password2);
        gui::click(login, QStringLiteral("registerBtn"));
        ASSERT_TRUE(m_boxes.waitFor(++shown));
        EXPECT_EQ(m_boxes.last().text, c.message);
    }
    // After the refusals the submit button is enabled again.
    EXPECT_TRUE(gui::waitUntil(
        [&] { return gui::control(login, QStringLiteral("registerBtn"))->IsEnabled(); }));

    // Enter logs in, also in registration mode: an unknown number is refused.
    const QString number = freshNumber();
    // All three fields are filled, so the registerBtn click below submits this fresh number.
    fillLogin(login, number, QStringLiteral("kv2026"));
    fill(login, QStringLiteral("password2"), QStringLiteral("kv2026"));
    gui::pressKey(login, QStringLiteral("password"), Qt::Key_Return);
    ASSERT_TRUE(m_boxes.waitFor(++shown));
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("手机号码错误"));
    EXPECT_TRUE(gui::waitUntil(
        [&] { return gui::control(login, QStringLiteral("login_btn"))->IsEnabled(); }));

    gui::click(login, QStringLiteral("registerBtn"));
    ASSERT_TRUE(m_boxes.waitFor(++shown));
    // A successful registration shows 注册成功 and then logs the new number straight in.
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("注册成功"));
    ASSERT_TRUE(mainWindowShown());
    EXPECT_EQ(mainWindow->accountRecord().phone, number);
    EXPECT_TRUE(gui::waitUntil(linphoneIsRegistered, 10000));
}

TEST_F(LoginTest, ReturnToLoginModeHidesTheSecondPassword)
{
    LoginWin& login = openLogin();
    gui::click(login, QStringLiteral("registerBtn"));
    gui::click(login, QStringLiteral("login_btn"));
    // The labels carry two spaces between their characters.
    EXPECT_EQ(gui::control(login, QStringLiteral("login_btn"))->GetText(),
              QStringLiteral("登  录"));
    EXPECT_EQ(gui::control(login, QStringLiteral("registerBtn"))->GetText(),
              QStringLiteral("注  册"));
    EXPECT_FALSE(gui::control(login, QStringLiteral("ContainerPwd2"))->IsVisible());
    EXPECT_TRUE(m_boxes.shown().isEmpty());
}

TEST_F(LoginTest, AdvertisementChangesEveryTwoTicks)
{
    LoginWin& login = openLogin();
    CControlUI* ad = gui::control(login, QStringLiteral("ad_img_layout"));
    // The advertisement starts on login_ad.png and moves on to login_ad_word1.png, then
    // register_explain.png, each within three seconds.
    EXPECT_EQ(ad->GetBkImage(), QStringLiteral("login_ad.png"));
    EXPECT_TRUE(gui::waitUntil([&] { return ad->GetBkImage() == "login_ad_word1.png"; }, 3000));
    EXPECT_TRUE(gui::waitUntil([&] { return ad->GetBkImage() == "register_explain.png"; }, 3000));
}

TEST_F(LoginTest, EachRecoveryClickOpensAWindowAndClosingOneKeepsTheRest)
{
    LoginWin& login = openLogin();
    // Two clicks open two separate recovery windows; the visible ones among the top-level widgets
    // are collected.
    gui::click(login, QStringLiteral("reset_password"));
    gui::click(login, QStringLiteral("reset_password"));
    QList<QPointer<getPwd>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* recovery = qobject_cast<getPwd*>(window); recovery && recovery->isVisible())
            windows.append(recovery);
    }
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(gui::control(*windows[0], QStringLiteral("mainTitle"))->GetText(),
              QStringLiteral("找回密码"));
    // Each recovery window is 300 by 150.
    EXPECT_EQ(windows[0]->size(), QSize(300, 150));

    gui::click(*windows[0], QStringLiteral("closebtn"));
    EXPECT_TRUE(gui::waitUntil([&] { return windows[0].isNull(); }));
    EXPECT_TRUE(windows[1]->isVisible());
    EXPECT_TRUE(login.isVisible());
    // Closing one recovery window leaves the login window in front.
    EXPECT_EQ(frontWindow, &login);
}

} // namespace
