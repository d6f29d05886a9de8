// The account menu and its recharge page against a local calling service of
// their own (accounts are changed and cards used up here): the window's life
// beside the main window, the change of password and of number as the SIP
// server sees them, the card and web payments, and every answer table.
#include "account_windows.h"
#include "gui_test_kit.h"
#include "kvui.h"
#include "local_service.h"
#include "login_win.h"
#include "main_meun.h"
#include "main_window_session.h"
#include "option_ui.h"
#include "password.h"
#include "service_client.h"
#include "settings.h"
#include "sip_agent.h"
#include "sip_core.h"
#include "sip_operations.h"
#include "tab_layout_ui.h"
#include "test_installation.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

const QString kDemoPassword = QStringLiteral("123456");

LocalService* service = nullptr;
TestInstallation* installation = nullptr;

class MenuEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        service = new LocalService(LocalService::Parts::WithSip);
        installation = new TestInstallation(service->serversConf());
        ASSERT_EQ(linphoneInit(), 0);
    }
    void TearDown() override
    {
        linphoneUninit(0);
        delete installation;
        delete service;
    }
};

const auto* const environment = testing::AddGlobalTestEnvironment(new MenuEnvironment);

class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QStringList urls;

public slots:
    void open(const QUrl& url) { urls << url.toString(); }
};

struct Subscriber
{
    QString phone;
    QString uid;
};

class MenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        installation->clearSettings();
        makeDataFolder(); // as the login window leaves it
        connectAccountWindows();
    }

    void TearDown() override
    {
        gui::deleteAllWindows();
        linphoneUnregister();
    }

    // A number of this service that no test used yet.
    static QString freshNumber()
    {
        static int next = 0;
        return QStringLiteral("1390000%1").arg(++next, 4, 10, QLatin1Char('0'));
    }

    static Subscriber registerSubscriber()
    {
        const QString phone = freshNumber();
        const QString answer =
            ServiceClient(*service).get(Endpoint::AccountApiServer, QStringLiteral("/reg"),
                                        {{"phone", phone},
                                         {"pwd", scramblePassword(kDemoPassword)},
                                         {"sign", ServiceClient::sign(phone)},
                                         {"agent_id", ""}});
        EXPECT_EQ(ServiceClient::value(answer, "result"), "0") << answer.toStdString();
        return {phone, ServiceClient::value(answer, "uid")};
    }

    // The main window as the login window leaves it, registered for SIP and
    // with its first balance answer shown.
    KVUI& openMainWindow(const Subscriber& subscriber)
    {
        session::openMainWindow(subscriber.phone, subscriber.uid, kDemoPassword);
        linphoneRegister(subscriber.phone.toUtf8().constData(), "123456", true);
        EXPECT_TRUE(
            gui::waitUntil([] { return !mainWindow->balanceInfo().balance.isEmpty(); }, 10000));
        return *mainWindow;
    }

    static MainMeun& openMenu(KVUI& window)
    {
        gui::click(window, QStringLiteral("mainuneuBtn"));
        auto* menu = dynamic_cast<MainMeun*>(gui::findWindow(QStringLiteral("MainMeun")));
        EXPECT_NE(menu, nullptr);
        EXPECT_TRUE(gui::showAndWait(*menu));
        return *menu;
    }

    static void fill(WindowImplBase& window, const QString& name, const QString& text)
    {
        gui::control(window, name)->SetText(QString());
        if (!text.isEmpty())
            gui::typeText(window, name, text);
    }

    void changePassword(MainMeun& menu, const QString& oldPassword, const QString& newPassword,
                        const QString& again)
    {
        gui::click(menu, QStringLiteral("changePwd"));
        fill(menu, QStringLiteral("oldPwd"), oldPassword);
        fill(menu, QStringLiteral("newpwd1"), newPassword);
        fill(menu, QStringLiteral("newpwd2"), again);
        gui::click(menu, QStringLiteral("submitChangepwdBtn"));
    }

    void changeNumber(MainMeun& menu, const QString& newPhone)
    {
        gui::click(menu, QStringLiteral("changMobil"));
        fill(menu, QStringLiteral("newmobile"), newPhone);
        gui::click(menu, QStringLiteral("save_changeBtn"));
    }

    // The text of the next message box not read yet, empty when none came.
    QString nextMessage()
    {
        if (!m_boxes.waitFor(m_read + 1, 10000))
            return {};
        return m_boxes.shown().at(m_read++).text;
    }

    static int openMenus()
    {
        int count = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            count += dynamic_cast<MainMeun*>(window) && window->isVisible();
        return count;
    }

    gui::MessageBoxes m_boxes;
    int m_read = 0;
};

const Subscriber kDemo{QStringLiteral("13800000001"), QStringLiteral("100001")};
const Subscriber kExpired{QStringLiteral("13800000004"), QStringLiteral("100004")};

TEST_F(MenuTest, MenuBelongsToTheMainWindowOpensOnceAndShowsTheAccount)
{
    QPointer<KVUI> window = &openMainWindow(kDemo);
    QPointer<MainMeun> menu = &openMenu(*window);
    EXPECT_EQ(menu->parentWidget(), window.data());
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("设置菜单"));
    EXPECT_EQ(menu->size(), QSize(300, 550));
    EXPECT_TRUE(window->isMenuOpen());
    EXPECT_EQ(gui::control<CTabLayoutUI>(*menu, "MeunTabLayoutUI")->GetCurSel(), 0);
    const BalanceInfo& balance = window->balanceInfo();
    const QList<std::pair<const char*, QString>> shown = {
        {"mainTitle", QStringLiteral("菜单")},
        {"meun_user_text", kDemo.phone},
        {"meun_balance", QStringLiteral("100.00")},
        {"balance_state", QStringLiteral("正常")},
        {"balanceValidate", balance.validate},
        {"packageSetMeal", QStringLiteral("50元包月 【590分钟】")},
        {"month_left_time", QStringLiteral("420分钟")},
        {"packageDate", balance.expTime},
    };
    for (const auto& [name, text] : shown)
        EXPECT_EQ(gui::control(*menu, name)->GetText(), text) << name;
    EXPECT_FALSE(balance.validate.isEmpty());

    // A second click opens no second menu.
    gui::click(*window, QStringLiteral("mainuneuBtn"));
    EXPECT_EQ(openMenus(), 1);

    gui::click(*menu, QStringLiteral("closebtn"));
    EXPECT_FALSE(window->isMenuOpen());
    EXPECT_TRUE(gui::waitUntil([&] { return menu.isNull(); }));
    menu = &openMenu(*window);
    EXPECT_TRUE(m_boxes.shown().isEmpty());

    // The main window's end takes its menu along.
    delete window.data();
    EXPECT_TRUE(menu.isNull());
}

TEST_F(MenuTest, ExpiredAccountShowsItsStateAndNoPackage)
{
    KVUI& window = openMainWindow(kExpired);
    MainMeun& menu = openMenu(window);
    EXPECT_EQ(gui::control(menu, "balance_state")->GetText(), QStringLiteral("已过期"));
    EXPECT_EQ(gui::control(menu, "meun_balance")->GetText(), QStringLiteral("8.00"));
    EXPECT_FALSE(gui::control(menu, "packageInfoLayout")->IsVisible());
}

TEST_F(MenuTest, PasswordChecksRefuseBeforeAnyRequest)
{
    struct Case
    {
        const char* oldPassword;
        const char* newPassword;
        const char* again;
        const char* message;
        const char* focus;
    };
    const Case cases[] = {
        {"", "abcdef", "abcdef", "请输入旧的密码", "oldPwd"},
        {"1234", "abcdef", "abcdef", "旧密码长度不能小于5位", "oldPwd"},
        {"12345", "", "", "请输入新的密码", "newpwd1"},
        {"12345", "abcd", "abcd", "新密码长度不能小于5位", "newpwd1"},
        {"12345", "abcde", "", "请输入确认密码", "newpwd2"},
        {"12345", "abcde", "abcdf", "输入的新密码不一相同，请重新输入", "newpwd1"},
        {"12345", "ab,cde", "ab,cde", "参数错误", "newpwd1"},
        {"12345", "ab=cde", "ab=cde", "参数错误", "newpwd1"},
        {"12345", "ab{cde", "ab{cde", "参数错误", "newpwd1"},
        // Five characters pass the checks; the service finds them wrong.
        {"12345", "abcde", "abcde", "旧密码错误", "submitChangepwdBtn"},
    };
    KVUI& window = openMainWindow(kDemo);
    MainMeun& menu = openMenu(window);
    for (const Case& c : cases) {
        changePassword(menu, c.oldPassword, c.newPassword, c.again);
        EXPECT_EQ(nextMessage(), QString::fromUtf8(c.message)) << c.message;
        EXPECT_EQ(m_boxes.last().owner, nullptr);
        if (QLatin1String(c.focus) != QLatin1String("submitChangepwdBtn")) {
            EXPECT_EQ(QApplication::focusWidget(), gui::control(menu, c.focus)->widget())
                << c.message;
        }
    }
    EXPECT_EQ(window.accountRecord().password, kDemoPassword);
}

TEST_F(MenuTest, ServiceAnswersAreReportedWithTheirTextsAndChangeNothing)
{
    struct Table
    {
        const char* path;
        std::vector<std::pair<const char*, const char*>> answers;
    };
    const Table tables[] = {
        {"/change_pwd",
         {{"-2", "旧密码错误"},
          {"-3", "参数错误"},
          {"-4", "密码修改失败"},
          {"-6", "Sign错误"},
          {"-10", "后台程序错误"},
          {"-1", "未知错误"}}},
        {"/change_phone",
         {{"-2", "密码错误"},
          {"-3", "新手机号错误"},
          {"-4", "新手机号已被注册绑定"},
          {"-5", "账户余额不足，不允许改绑"},
          {"-6", "Sign错误"},
          {"-10", "后台程序错误"},
          {"-1", "未知错误，请联系客服"}}},
        {"/recharge/service/pay.php",
         {{"-3", "充值帐号错误！"},
          {"-4", "提交失败！"},
          {"-5", "充值金额错误！"},
          {"-6", "充值卡号格式错误！"},
          {"-7", "充值密码格式错误！"},
          {"-8", "充值卡号或者密码错误！"},
          {"-1", "提交失败，请核实后再提交！"}}},
    };
    KVUI& window = openMainWindow(kDemo);
    MainMeun& menu = openMenu(window);
    const QString number = freshNumber();
    for (const Table& table : tables) {
        for (const auto& [result, message] : table.answers) {
            ASSERT_TRUE(service->forceResult(table.path, result));
            if (QLatin1String(table.path) == QLatin1String("/change_pwd")) {
                changePassword(menu, kDemoPassword, "abcdef", "abcdef");
            } else if (QLatin1String(table.path) == QLatin1String("/change_phone")) {
                changeNumber(menu, number);
            } else {
                gui::click(menu, QStringLiteral("recharge_fare"));
                gui::click(menu, QStringLiteral("mobileCard"));
                fill(menu, QStringLiteral("rechargeNum"), QStringLiteral("30"));
                fill(menu, QStringLiteral("cardNum"), QStringLiteral("29000000000000009"));
                fill(menu, QStringLiteral("cardpwd"), QStringLiteral("290000000000000009"));
                gui::click(menu, QStringLiteral("submitToRechargeNum"));
            }
            EXPECT_EQ(nextMessage(), QString::fromUtf8(message)) << table.path << " " << result;
        }
        ASSERT_TRUE(service->forceResult(table.path, ""));
    }
    EXPECT_EQ(window.accountRecord().phone, kDemo.phone);
    EXPECT_EQ(window.accountRecord().password, kDemoPassword);
    EXPECT_TRUE(window.isMenuOpen());
}

// A password longer than the 32 characters that are sent: what was sent is
// what the service, the SIP server and the balance request use from now on.
TEST_F(MenuTest, ChangeOfPasswordCountsAtTheSipServerAndIsStoredOnlyWhenRemembered)
{
    const Subscriber subscriber = registerSubscriber();
    writeConfigValue(QStringLiteral("user"), subscriber.phone);
    writeConfigValue(QStringLiteral("pwd"), scramblePassword(kDemoPassword));
    KVUI& window = openMainWindow(subscriber);
    const QString typed = QStringLiteral("Kelvox-").repeated(6); // 42 characters
    const QString sent = typed.left(32);

    changePassword(openMenu(window), kDemoPassword, typed, typed);
    EXPECT_EQ(nextMessage(), QStringLiteral("密码修改成功"));
    EXPECT_FALSE(window.isMenuOpen());
    EXPECT_EQ(window.accountRecord().password, sent);
    EXPECT_EQ(configValue(QStringLiteral("pwd")), scramblePassword(sent));
    EXPECT_TRUE(gui::waitUntil(linphoneIsRegistered, 10000));
    EXPECT_NE(SipAgent(subscriber.phone.toStdString(), sent.toStdString(), service->sipPort())
                  .waitFor("registered"),
              "");
    EXPECT_NE(SipAgent(subscriber.phone.toStdString(), "123456", service->sipPort())
                  .waitFor("registration-failed"),
              "");
    gui::control(window, "RemainderMoney")->SetText(QString());
    gui::click(window, QStringLiteral("RemainderMoney"));
    EXPECT_TRUE(gui::waitForText(window, "RemainderMoney", QStringLiteral("5.00")));

    // Not remembered: the new password is not stored either.
    writeConfigValue(QStringLiteral("pwd"), QString());
    changePassword(openMenu(window), sent, QStringLiteral("second5"), QStringLiteral("second5"));
    EXPECT_EQ(nextMessage(), QStringLiteral("密码修改成功"));
    EXPECT_EQ(configValue(QStringLiteral("pwd")), QString());
    EXPECT_EQ(window.accountRecord().password, QStringLiteral("second5"));

    // The next start logs in with the new password.
    gui::deleteAllWindows();
    LoginWin* login = openLoginWindow(false);
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(gui::showAndWait(*login));
    EXPECT_EQ(gui::control(*login, "user")->GetText(), subscriber.phone);
    gui::typeText(*login, QStringLiteral("password"), QStringLiteral("second5"));
    gui::click(*login, QStringLiteral("login_btn"));
    ASSERT_TRUE(gui::waitUntil([] { return mainWindow && mainWindow->isVisible(); }, 10000));
    EXPECT_EQ(mainWindow->accountRecord().password, QStringLiteral("second5"));
    EXPECT_EQ(m_boxes.shown().size(), m_read);
}

TEST_F(MenuTest, ChangeOfNumberRegistersTheNewNumberAndTheUserTypeFollows)
{
    const Subscriber subscriber = registerSubscriber();
    KVUI& window = openMainWindow(subscriber);
    const QString newPhone = freshNumber();

    MainMeun& menu = openMenu(window);
    changeNumber(menu, QStringLiteral("1390a00"));
    EXPECT_EQ(nextMessage(), QStringLiteral("新手机号错误"));
    changeNumber(menu, QString());
    EXPECT_EQ(nextMessage(), QStringLiteral("请输入新手机号码"));
    EXPECT_EQ(window.accountRecord().phone, subscriber.phone);

    changeNumber(menu, newPhone);
    EXPECT_FALSE(gui::control(menu, "save_changeBtn")->IsEnabled());
    EXPECT_EQ(nextMessage(), QStringLiteral("绑定成功"));
    EXPECT_FALSE(window.isMenuOpen());
    EXPECT_EQ(window.accountRecord().phone, newPhone);
    EXPECT_EQ(configValue(QStringLiteral("user")), newPhone);
    EXPECT_TRUE(gui::waitForText(window, "userNameLayout", newPhone + QStringLiteral("体验用户")));
    EXPECT_TRUE(gui::waitUntil(linphoneIsRegistered, 10000));
    EXPECT_NE(SipAgent(newPhone.toStdString(), "123456", service->sipPort()).waitFor("registered"),
              "");
}

TEST_F(MenuTest, CardAndAmountRulesRefuseBeforeAnyRequest)
{
    struct Case
    {
        const char* kind; // option, or "monthNum.." after "rechargeForMonth"
        const char* amount;
        const char* card; // option of "carts", or empty
        const char* cardNo;
        const char* cardPwd;
        const char* message;
    };
    const Case cases[] = {
        {"rechargeForAccount", nullptr, "mobileCard", "", "", "请输入充值金额!"},
        {"rechargeForAccount", "3O", "mobileCard", "", "", "您输入的充值金额有非法字符!"},
        {"rechargeForMonth", nullptr, "mobileCard", "", "", "请选择充值金额"},
        {"rechargeForAccount", "50", "", "", "", "请选择充值类型!"},
        {"rechargeForAccount", "50", "mobileCard", "", "", "请输入充值卡卡号"},
        {"rechargeForAccount", "50", "mobileCard", "2900000000000001", "",
         "移动卡的卡号长度为17位数，请重新输入!"},
        {"rechargeForAccount", "50", "mobileCard", "29000000000000001", "", "请输入充值卡密码"},
        {"rechargeForAccount", "50", "mobileCard", "29000000000000001", "29000000000000001",
         "移动卡的密码长度为18位数，请重新输入!"},
        {"rechargeForAccount", "50", "unicomCard", "36000000000001", "",
         "联通卡的卡号长度为15位数，请重新输入!"},
        {"rechargeForAccount", "50", "unicomCard", "360000000000001", "360000000000000001",
         "联通卡的密码长度为19位数，请重新输入!"},
        {"rechargeForAccount", "50", "kelvoxCard", "98000000000000000001", "",
         "Kelvox卡的卡号长度为21位数，请重新输入!"},
        {"rechargeForAccount", "50", "kelvoxCard", "980000000000000000001", "98001",
         "Kelvox卡的密码长度为6位数，请重新输入!"},
        {"rechargeForAccount", "50", "kelvoxCard", "980000000000000000001", "9800a1",
         "充值卡密码含有非法字符!"},
    };
    KVUI& window = openMainWindow(kDemo);
    for (const Case& c : cases) {
        MainMeun& menu = openMenu(window);
        gui::click(menu, QStringLiteral("recharge_fare"));
        gui::click(menu, QString::fromLatin1(c.kind));
        if (c.amount)
            fill(menu, QStringLiteral("rechargeNum"), QString::fromLatin1(c.amount));
        if (*c.card)
            gui::click(menu, QString::fromLatin1(c.card));
        if (QLatin1String(c.card) == QLatin1String("kelvoxCard")) {
            EXPECT_EQ(nextMessage(), QStringLiteral("温馨提示：Kelvox卡充值没有赠送金额!!!"));
        }
        fill(menu, QStringLiteral("cardNum"), QString::fromLatin1(c.cardNo));
        fill(menu, QStringLiteral("cardpwd"), QString::fromLatin1(c.cardPwd));
        gui::click(menu, QStringLiteral("submitToRechargeNum"));
        EXPECT_EQ(nextMessage(), QString::fromUtf8(c.message)) << c.message;
        gui::click(menu, QStringLiteral("closebtn"));
    }
}

TEST_F(MenuTest, KelvoxCardTopsUpTheBalanceShownWithoutAClick)
{
    const Subscriber subscriber = registerSubscriber();
    KVUI& window = openMainWindow(subscriber);
    EXPECT_TRUE(gui::waitForText(window, "RemainderMoney", QStringLiteral("5.00")));
    MainMeun& menu = openMenu(window);
    gui::click(menu, QStringLiteral("recharge_fare"));
    gui::click(menu, QStringLiteral("rechargeForMonth"));
    EXPECT_TRUE(gui::control(menu, "COforMonthLayout")->IsVisible());
    EXPECT_FALSE(gui::control(menu, "cartMoneyLayout")->IsVisible());

    // The kelvox card buys no package: back to an account recharge.
    gui::click(menu, QStringLiteral("kelvoxCard"));
    EXPECT_EQ(nextMessage(), QStringLiteral("温馨提示：Kelvox卡充值没有赠送金额!!!"));
    EXPECT_EQ(m_boxes.last().owner, &menu);
    auto* forMonth = gui::control<COptionUI>(menu, "rechargeForMonth");
    EXPECT_FALSE(forMonth->IsEnabled());
    EXPECT_FALSE(forMonth->IsSelected());
    EXPECT_TRUE(gui::control<COptionUI>(menu, "rechargeForAccount")->IsSelected());
    EXPECT_TRUE(gui::control(menu, "cartMoneyLayout")->IsVisible());
    EXPECT_FALSE(gui::control(menu, "COforMonthLayout")->IsVisible());

    gui::click(menu, QStringLiteral("rechargeNum")); // the placeholder goes
    EXPECT_EQ(gui::control(menu, "rechargeNum")->GetText(), QString());
    gui::typeText(menu, QStringLiteral("rechargeNum"), QStringLiteral("30"));
    fill(menu, QStringLiteral("cardNum"), QStringLiteral("980000000000000000001"));
    fill(menu, QStringLiteral("cardpwd"), QStringLiteral("980001"));
    // The request runs on a worker: the menu stays alive, its button waits.
    CControlUI* submit = gui::control(menu, "submitToRechargeNum");
    gui::click(menu, QStringLiteral("submitToRechargeNum"));
    EXPECT_FALSE(submit->IsEnabled());
    EXPECT_EQ(
        nextMessage(),
        QStringLiteral("提交成功正在处理中，请在2分钟以后查询余额！如果查询未到帐，请联系客服"));
    EXPECT_TRUE(submit->IsEnabled());
    EXPECT_TRUE(gui::waitForText(window, "RemainderMoney", QStringLiteral("35.00"), 10000));

    // A card is good for one recharge only.
    gui::click(menu, QStringLiteral("submitToRechargeNum"));
    EXPECT_EQ(nextMessage(), QStringLiteral("提交失败！"));
}

TEST_F(MenuTest, WebPaymentOpensThePayCentreInTheBrowser)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    KVUI& window = openMainWindow(kDemo);
    MainMeun& menu = openMenu(window);
    gui::click(menu, QStringLiteral("recharge_fare"));
    fill(menu, QStringLiteral("rechargeNum"), QStringLiteral("100"));
    gui::click(menu, QStringLiteral("tenpay"));
    EXPECT_FALSE(gui::control(menu, "cardNum")->IsEnabled());
    EXPECT_FALSE(gui::control(menu, "cardpwd")->IsEnabled());
    gui::click(menu, QStringLiteral("submitToRechargeNum"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    EXPECT_EQ(catcher.urls, QStringList{QStringLiteral("http://127.0.0.1:%1/pay/paycenter.php?"
                                                       "recharge_type=2&money=100&phone=%2&"
                                                       "payType=tenpay")
                                            .arg(service->webPort())
                                            .arg(kDemo.phone)});
    EXPECT_TRUE(m_boxes.shown().isEmpty());
}

} // namespace

#include "main_meun_test.moc"
