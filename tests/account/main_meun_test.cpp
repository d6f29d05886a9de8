// The account menu and its recharge page against a local calling service of
// their own (accounts are changed and cards used up here): the window's life
// beside the main window, the change of password and of number as the SIP
// server sees them, answers that come after the menu closed, the card and web
// payments, and every answer table.
#include "account_windows.h"
#include "gui_test_kit.h"
#include "http_client.h"
#include "kvui.h"
#include "local_service.h"
#include "login_win.h"
#include "loopback_http_server.h"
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
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>
#include <condition_variable>
#include <gtest/gtest.h>
#include <linphone/core.h>
#include <mutex>

namespace {

// Drives the account menu through its controls and checks message boxes, stored settings, shown
// balances and SIP registration. A global environment starts one local service with SIP. It puts a
// HoldingProxy before the service's API port and one before its web port, writes an installation
// whose servers.conf sends account and pay requests to those proxies, and then starts the SIP
// engine. Each test opens a main window for a preset or newly registered subscriber, opens the
// menu from it and reads boxes one by one through nextMessage. Holding a path on a proxy keeps its
// request out while a test closes the menu.
const QString kDemoPassword = QStringLiteral("123456");

// Passes the windows' requests on to a port of the local service; the answer
// to the path being held waits until the test lets it go, as a slow network
// would keep it.
class HoldingProxy
{
public:
    // The loopback server answers each request through pass, so every answer is the service's own
    // unless waitWhileHeld keeps it back first.
    explicit HoldingProxy(int servicePort)
        : m_servicePort(servicePort),
          m_server([this](const LoopbackHttpServer::Request& request) { return pass(request); })
    {
    }
    // Releasing first wakes any request still held. Without it, the server, which is destroyed
    // before the other members, would be left waiting on that request.
    ~HoldingProxy() { release(); }

    int port() const { return m_server.port(); }

    // Only one path is held at a time. Holding another path replaces it, and that also frees
    // requests parked on the old one, because their wait ends once m_heldPath differs.
    void hold(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        m_heldPath = path;
    }

    // True once a request of the held path has come and waits.
    bool waitForHeldRequest()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_waiting > 0; });
    }

    // Clearing the path ends the wait of every held request, since each one waits only until
    // m_heldPath no longer equals the path it saw.
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_heldPath.clear();
        m_changed.notify_all();
    }

private:
    // Sends the target, path and query unchanged, to the service on 127.0.0.1. It appends each
    // chunk to the body and answers with the service's status and that body.
    std::optional<std::string> pass(const LoopbackHttpServer::Request& request)
    {
        waitWhileHeld(request.target);
        HttpRequest forward;
        forward.url = QStringLiteral("http://127.0.0.1:%1%2")
                          .arg(m_servicePort)
                          .arg(QString::fromStdString(request.target));
        std::string body;
        const HttpResult result = httpFetch(forward, [&body](QByteArrayView chunk, qint64) {
            body.append(chunk.data(), std::size_t(chunk.size()));
            return true;
        });
        return LoopbackHttpServer::response(int(result.status), body);
    }

    // Only a target made of the held path followed by a query matches. Holding "/change_pwd" stops
    // "/change_pwd?phone=..." but lets "/change_pwd" alone or "/change_pwdx?..." pass. The count
    // is raised and announced before waiting, so waitForHeldRequest sees the request.
    void waitWhileHeld(const std::string& target)
    {
        std::unique_lock lock(m_mutex);
        const std::string held = m_heldPath;
        if (held.empty() || !target.starts_with(held + "?"))
            return;
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_heldPath != held; });
        --m_waiting;
    }

    const int m_servicePort;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_heldPath;
    // Number of requests now parked in waitWhileHeld; it is read by waitForHeldRequest under
    // m_mutex.
    int m_waiting = 0;
    LoopbackHttpServer m_server; // last: it stops before the rest goes
};

// Created by MenuEnvironment::SetUp before the first test, shared by all tests and deleted in
// TearDown.
LocalService* service = nullptr;
HoldingProxy* accountProxy = nullptr;
HoldingProxy* payProxy = nullptr;
TestInstallation* installation = nullptr;

// The service's "servers.conf" with the account and card requests going
// through their proxies.
QString proxiedServersConf()
{
    // Only the AccountApiServer and PayServer lines are rewritten; every other line of the
    // service's configuration stays as it is. Both proxies and the service must already exist.
    QStringList lines = service->serversConf().split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.startsWith(QLatin1String("AccountApiServer=")))
            line = QStringLiteral("AccountApiServer=127.0.0.1:%1").arg(accountProxy->port());
        else if (line.startsWith(QLatin1String("PayServer=")))
            line = QStringLiteral("PayServer=127.0.0.1:%1").arg(payProxy->port());
    }
    return lines.join(QLatin1Char('\n'));
}

class MenuEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The order counts: the proxies need the service's ports, and the installation's
        // configuration needs the proxies' ports.
        service = new LocalService(LocalService::Parts::WithSip);
        accountProxy = new HoldingProxy(service->apiPort());
        payProxy = new HoldingProxy(service->webPort());
        installation = new TestInstallation(proxiedServersConf());
        // The SIP engine starts only once the installation is written; a nonzero result fails the
        // environment.
        ASSERT_EQ(linphoneInit(), 0);
    }
    void TearDown() override
    {
        // The engine stops first, then the objects go in reverse order of creation.
        linphoneUninit(0);
        delete installation;
        delete payProxy;
        delete accountProxy;
        delete service;
    }
};

// Registering during static initialisation makes Google Test run SetUp before the first test and
// TearDown after the last. Google Test also takes ownership of the environment.
const auto* const environment = testing::AddGlobalTestEnvironment(new MenuEnvironment);

// True when the SIP engine registers as phone with password, which it may
// keep only as its digest hash once the server has asked for it.
bool engineRegistersAs(const QString& phone, const QString& password)
{
    // Reads the engine's default account and its credentials under sipLock.
    std::lock_guard lock(sipLock);
    LinphoneProxyConfig* account = linphone_core_get_default_proxy_config(sipCore);
    const LinphoneAddress* identity =
        account ? linphone_proxy_config_get_identity_address(account) : nullptr;
    const char* user = identity ? linphone_address_get_username(identity) : nullptr;
    // No default account, no identity or a different user name all give false.
    if (!user || phone != QLatin1String(user))
        return false;
    const LinphoneAuthInfo* credentials =
        linphone_core_find_auth_info(sipCore, nullptr, user, nullptr);
    if (!credentials)
        return false;
    const char* kept = linphone_auth_info_get_password(credentials);
    const char* hash = linphone_auth_info_get_ha1(credentials);
    const char* realm = linphone_auth_info_get_realm(credentials);
    // Builds the digest HA1 input user:realm:password, using an empty realm when none is kept. For
    // 13800000001, no realm and 123456, that is "13800000001::123456", and its hex MD5 is compared
    // with the kept hash.
    const QByteArray secret = phone.toUtf8() + ':' + (realm ? realm : "") + ':' + password.toUtf8();
    const QByteArray digest = QCryptographicHash::hash(secret, QCryptographicHash::Md5).toHex();
    // Either a kept plain password equal to password or a matching hash is enough.
    return (kept && password == QString::fromUtf8(kept)) || (hash && digest == hash);
}

// Target of QDesktopServices::setUrlHandler: the slot named "open" receives each URL the program
// opens for that scheme and only records it, so no browser starts.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Every URL received, as text, in the order it came.
    QStringList urls;

public slots:
    void open(const QUrl& url) { urls << url.toString(); }
};

struct Subscriber
{
    QString phone;
    // The uid the service gave in its register answer.
    QString uid;
};

class MenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from empty settings and a data folder before the account windows are
        // connected.
        installation->clearSettings();
        makeDataFolder(); // as the login window leaves it
        connectAccountWindows();
    }

    void TearDown() override
    {
        // Deleting every window and unregistering SIP leaves no menu or registration behind for
        // the next test.
        gui::deleteAllWindows();
        linphoneUnregister();
    }

    // A number of this service that no test used yet.
    static QString freshNumber()
    {
        static int next = 0;
        // The counter lives for the whole run, so each call gives a different number. The first
        // call gives 13900000001 and the second 13900000002, the field being padded to four digits
        // with zeros.
        return QStringLiteral("1390000%1").arg(++next, 4, 10, QLatin1Char('0'));
    }

    static Subscriber registerSubscriber()
    {
        const QString phone = freshNumber();
        // Registers through /reg with the scrambled demo password and a signature of the phone.
        // The answer's result must be "0", and its uid becomes the subscriber's. The tests expect
        // such an account to start at 5.00.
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
        // The SIP registration gets the literal 123456, the same text as kDemoPassword.
        linphoneRegister(subscriber.phone.toUtf8().constData(), "123456", true);
        // Waits up to 10000 for the first balance answer, so the menu finds its balance fields
        // filled.
        EXPECT_TRUE(
            gui::waitUntil([] { return !mainWindow->balanceInfo().balance.isEmpty(); }, 10000));
        return *mainWindow;
    }

    static MainMeun& openMenu(KVUI& window)
    {
        gui::click(window, QStringLiteral("mainuneuBtn"));
        // The menu is found by its window name and cast; showAndWait must report it shown before
        // anything is clicked in it.
        auto* menu = dynamic_cast<MainMeun*>(gui::findWindow(QStringLiteral("MainMeun")));
        EXPECT_NE(menu, nullptr);
        EXPECT_TRUE(gui::showAndWait(*menu));
        return *menu;
    }

    static void fill(WindowImplBase& window, const QString& name, const QString& text)
    {
        // The field is cleared directly and typed into only when text is given, so an empty text
        // leaves the field empty.
        gui::control(window, name)->SetText(QString());
        if (!text.isEmpty())
            gui::typeText(window, name, text);
    }

    void changePassword(MainMeun& menu, const QString& oldPassword, const QString& newPassword,
                        const QString& again)
    {
        // The password page is chosen first; the outcome comes as a message box that is read with
        // nextMessage.
        gui::click(menu, QStringLiteral("changePwd"));
        fill(menu, QStringLiteral("oldPwd"), oldPassword);
        fill(menu, QStringLiteral("newpwd1"), newPassword);
        fill(menu, QStringLiteral("newpwd2"), again);
        gui::click(menu, QStringLiteral("submitChangepwdBtn"));
    }

    void changeNumber(MainMeun& menu, const QString& newPhone)
    {
        // changMobil opens the number page and save_changeBtn sends it; the outcome is read with
        // nextMessage.
        gui::click(menu, QStringLiteral("changMobil"));
        fill(menu, QStringLiteral("newmobile"), newPhone);
        gui::click(menu, QStringLiteral("save_changeBtn"));
    }

    // The text of the next message box not read yet, empty when none came.
    QString nextMessage()
    {
        // m_read counts the boxes already read, so waiting for m_read + 1 boxes returns the next
        // one. On timeout m_read stays as it is, so no box is skipped.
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

    // Records every message box shown during the test, in order.
    gui::MessageBoxes m_boxes;
    int m_read = 0;
};

// Preset accounts of the local service. The tests expect kDemo at a normal 100.00 balance with a
// package, and kExpired expired at 8.00.
const Subscriber kDemo{QStringLiteral("13800000001"), QStringLiteral("100001")};
const Subscriber kExpired{QStringLiteral("13800000004"), QStringLiteral("100004")};

TEST_F(MenuTest, MenuBelongsToTheMainWindowOpensOnceAndShowsTheAccount)
{
    QPointer<KVUI> window = &openMainWindow(kDemo);
    QPointer<MainMeun> menu = &openMenu(*window);
    // The menu is a child of the main window, which the end of this test relies on.
    EXPECT_EQ(menu->parentWidget(), window.data());
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("设置菜单"));
    EXPECT_EQ(menu->size(), QSize(300, 550));
    EXPECT_TRUE(window->isMenuOpen());
    // The first tab is current when the menu opens.
    EXPECT_EQ(gui::control<CTabLayoutUI>(*menu, "MeunTabLayoutUI")->GetCurSel(), 0);
    const BalanceInfo& balance = window->balanceInfo();
    // Pairs of control name and expected text; balanceValidate and packageDate must show the main
    // window's own balance answer.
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
    // Keeps the validate row meaningful, since an empty value would match an empty control.
    EXPECT_FALSE(balance.validate.isEmpty());

    // A second click opens no second menu.
    gui::click(*window, QStringLiteral("mainuneuBtn"));
    EXPECT_EQ(openMenus(), 1);

    // isMenuOpen is expected false right at the click, while the menu object goes later, so the
    // QPointer is polled until it is null before reopening.
    gui::click(*menu, QStringLiteral("closebtn"));
    EXPECT_FALSE(window->isMenuOpen());
    EXPECT_TRUE(gui::waitUntil([&] { return menu.isNull(); }));
    menu = &openMenu(*window);
    EXPECT_TRUE(m_boxes.shown().isEmpty());

    // The main window's end takes its menu along.
    delete window.data();
    // Deleting the parent deletes the child menu at once, so no wait is needed.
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
    // Each case gives the three fields, the expected box text and the control expected to hold
    // focus afterwards.
    struct Case
    {
        const char* oldPassword;
        const char* newPassword;
        const char* again;
        const char* message;
        const char* focus;
    };
    // The cases walk the refusals in turn. First comes a missing or under-five-character old
    // password, then the same for the new one, then a missing or differing confirmation, then
    // commas, equals signs and braces in the new password.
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
    // The menu stays open between cases, because a refusal leaves it open.
    for (const Case& c : cases) {
        changePassword(menu, c.oldPassword, c.newPassword, c.again);
        EXPECT_EQ(nextMessage(), QString::fromUtf8(c.message)) << c.message;
        // These boxes have no owner, unlike the kelvoxCard notice, which belongs to the menu.
        EXPECT_EQ(m_boxes.last().owner, nullptr);
        // The last case reaches the service, so its focus is not checked.
        if (QLatin1String(c.focus) != QLatin1String("submitChangepwdBtn")) {
            EXPECT_EQ(QApplication::focusWidget(), gui::control(menu, c.focus)->widget())
                << c.message;
        }
    }
    // No case changed the password the main window keeps.
    EXPECT_EQ(window.accountRecord().password, kDemoPassword);
}

TEST_F(MenuTest, ServiceAnswersAreReportedWithTheirTextsAndChangeNothing)
{
    struct Table
    {
        const char* path;
        std::vector<std::pair<const char*, const char*>> answers;
    };
    // For each request path, the result codes the service is forced to give and the text the menu
    // must show for each.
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
    // One new number serves every number change here, since none of them succeeds.
    const QString number = freshNumber();
    for (const Table& table : tables) {
        for (const auto& [result, message] : table.answers) {
            // The service gives this result for the path until the empty result at the end of the
            // table restores its normal answers.
            ASSERT_TRUE(service->forceResult(table.path, result));
            if (QLatin1String(table.path) == QLatin1String("/change_pwd")) {
                changePassword(menu, kDemoPassword, "abcdef", "abcdef");
            } else if (QLatin1String(table.path) == QLatin1String("/change_phone")) {
                changeNumber(menu, number);
            } else {
                // A 17-digit card number and an 18-digit password are the lengths the mobileCard
                // rules accept, so the request is really sent.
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
    // None of the failed answers changed the account or closed the menu.
    EXPECT_EQ(window.accountRecord().phone, kDemo.phone);
    EXPECT_EQ(window.accountRecord().password, kDemoPassword);
    EXPECT_TRUE(window.isMenuOpen());
}

// A password longer than the 32 characters that are sent: what was sent is
// what the service, the SIP server and the balance request use from now on.
TEST_F(MenuTest, ChangeOfPasswordCountsAtTheSipServerAndIsStoredOnlyWhenRemembered)
{
    const Subscriber subscriber = registerSubscriber();
    // Storing user and pwd makes the password count as remembered, so a change must rewrite pwd.
    writeConfigValue(QStringLiteral("user"), subscriber.phone);
    writeConfigValue(QStringLiteral("pwd"), scramblePassword(kDemoPassword));
    KVUI& window = openMainWindow(subscriber);
    const QString typed = QStringLiteral("Kelvox-").repeated(6); // 42 characters
    // Only the first 32 characters must go to the service.
    const QString sent = typed.left(32);

    changePassword(openMenu(window), kDemoPassword, typed, typed);
    EXPECT_EQ(nextMessage(), QStringLiteral("密码修改成功"));
    // A successful change is expected to close the menu.
    EXPECT_FALSE(window.isMenuOpen());
    EXPECT_EQ(window.accountRecord().password, sent);
    EXPECT_EQ(configValue(QStringLiteral("pwd")), scramblePassword(sent));
    EXPECT_TRUE(gui::waitUntil(linphoneIsRegistered, 10000));
    // A separate SIP agent registers with the sent password, and the old one is refused, so the
    // server holds the change.
    EXPECT_NE(SipAgent(subscriber.phone.toStdString(), sent.toStdString(), service->sipPort())
                  .waitFor("registered"),
              "");
    EXPECT_NE(SipAgent(subscriber.phone.toStdString(), "123456", service->sipPort())
                  .waitFor("registration-failed"),
              "");
    // Clearing the balance and clicking it asks for the balance again. The fresh account's 5.00
    // shows only if that request with the new password succeeds.
    gui::control(window, "RemainderMoney")->SetText(QString());
    gui::click(window, QStringLiteral("RemainderMoney"));
    EXPECT_TRUE(gui::waitForText(window, "RemainderMoney", QStringLiteral("5.00")));

    // Not remembered: the new password is not stored either.
    writeConfigValue(QStringLiteral("pwd"), QString());
    // The old password is now the 32 characters that were sent.
    changePassword(openMenu(window), sent, QStringLiteral("second5"), QStringLiteral("second5"));
    EXPECT_EQ(nextMessage(), QStringLiteral("密码修改成功"));
    EXPECT_EQ(configValue(QStringLiteral("pwd")), QString());
    EXPECT_EQ(window.accountRecord().password, QStringLiteral("second5"));

    // The next start logs in with the new password.
    gui::deleteAllWindows();
    // The login window takes the number from the stored user, so only the password is typed.
    LoginWin* login = openLoginWindow(false);
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(gui::showAndWait(*login));
    EXPECT_EQ(gui::control(*login, "user")->GetText(), subscriber.phone);
    gui::typeText(*login, QStringLiteral("password"), QStringLiteral("second5"));
    gui::click(*login, QStringLiteral("login_btn"));
    ASSERT_TRUE(gui::waitUntil([] { return mainWindow && mainWindow->isVisible(); }, 10000));
    EXPECT_EQ(mainWindow->accountRecord().password, QStringLiteral("second5"));
    // Every box shown was read, so the login raised none.
    EXPECT_EQ(m_boxes.shown().size(), m_read);
}

TEST_F(MenuTest, ChangeOfNumberRegistersTheNewNumberAndTheUserTypeFollows)
{
    const Subscriber subscriber = registerSubscriber();
    KVUI& window = openMainWindow(subscriber);
    const QString newPhone = freshNumber();

    MainMeun& menu = openMenu(window);
    // A number containing a letter, and then an empty number, are each refused with a box, and the
    // account keeps its number.
    changeNumber(menu, QStringLiteral("1390a00"));
    EXPECT_EQ(nextMessage(), QStringLiteral("新手机号错误"));
    changeNumber(menu, QString());
    EXPECT_EQ(nextMessage(), QStringLiteral("请输入新手机号码"));
    EXPECT_EQ(window.accountRecord().phone, subscriber.phone);

    changeNumber(menu, newPhone);
    // Right after the click, the save button is off while the request is out.
    EXPECT_FALSE(gui::control(menu, "save_changeBtn")->IsEnabled());
    EXPECT_EQ(nextMessage(), QStringLiteral("绑定成功"));
    EXPECT_FALSE(window.isMenuOpen());
    EXPECT_EQ(window.accountRecord().phone, newPhone);
    EXPECT_EQ(configValue(QStringLiteral("user")), newPhone);
    // The main window's name area shows the new number followed by the user type text.
    EXPECT_TRUE(gui::waitForText(window, "userNameLayout", newPhone + QStringLiteral("体验用户")));
    EXPECT_TRUE(gui::waitUntil(linphoneIsRegistered, 10000));
    // A separate agent registers with the new number and the unchanged password.
    EXPECT_NE(SipAgent(newPhone.toStdString(), "123456", service->sipPort()).waitFor("registered"),
              "");
}

// The menu closed while a request was out: the service made the change, so
// the program makes it too, in memory, in "config.conf" and at the SIP
// server, and reports it; meanwhile no other change can be sent.
TEST_F(MenuTest, AnswersThatComeAfterTheMenuClosedStillCount)
{
    const Subscriber subscriber = registerSubscriber();
    writeConfigValue(QStringLiteral("user"), subscriber.phone);
    writeConfigValue(QStringLiteral("pwd"), scramblePassword(kDemoPassword));
    KVUI& window = openMainWindow(subscriber);
    ASSERT_TRUE(gui::waitUntil(linphoneIsRegistered, 10000));
    // Before any change, the engine holds the original number and password.
    EXPECT_TRUE(engineRegistersAs(subscriber.phone, kDemoPassword));
    const QString newPhone = freshNumber();
    const QString newPassword = QStringLiteral("later5");
    // Waits until the proxy holds the request, then closes the menu and waits for its deletion, so
    // the answer arrives with no menu of its own. A failing ASSERT inside ends only the lambda.
    const auto closeWhileHeld = [&](HoldingProxy& proxy, MainMeun& menu) {
        ASSERT_TRUE(proxy.waitForHeldRequest());
        QPointer<MainMeun> closing = &menu;
        gui::click(menu, QStringLiteral("closebtn"));
        ASSERT_TRUE(gui::waitUntil([&] { return closing.isNull(); }));
    };

    accountProxy->hold("/change_phone");
    MainMeun& numberMenu = openMenu(window);
    changeNumber(numberMenu, newPhone);
    closeWhileHeld(*accountProxy, numberMenu);
    // A menu opened meanwhile keeps both submit buttons off while the number change is still out.
    MainMeun& meanwhile = openMenu(window);
    EXPECT_FALSE(gui::control(meanwhile, "save_changeBtn")->IsEnabled());
    EXPECT_FALSE(gui::control(meanwhile, "submitChangepwdBtn")->IsEnabled());
    accountProxy->release();
    // The answer is reported although its menu is gone, and the menu opened meanwhile is expected
    // to close with it.
    EXPECT_EQ(nextMessage(), QStringLiteral("绑定成功"));
    EXPECT_FALSE(window.isMenuOpen());
    EXPECT_EQ(window.accountRecord().phone, newPhone);
    EXPECT_EQ(configValue(QStringLiteral("user")), newPhone);
    // By the time the box is read, the engine uses the new number and keeps the password.
    EXPECT_TRUE(engineRegistersAs(newPhone, kDemoPassword));
    EXPECT_TRUE(gui::waitUntil(linphoneIsRegistered, 10000));

    accountProxy->hold("/change_pwd");
    MainMeun& passwordMenu = openMenu(window);
    // With no request out, the password button is on again.
    EXPECT_TRUE(gui::control(passwordMenu, "submitChangepwdBtn")->IsEnabled());
    // The old password is still kDemoPassword, because the number change kept it.
    changePassword(passwordMenu, kDemoPassword, newPassword, newPassword);
    closeWhileHeld(*accountProxy, passwordMenu);
    accountProxy->release();
    EXPECT_EQ(nextMessage(), QStringLiteral("密码修改成功"));
    EXPECT_EQ(window.accountRecord().password, newPassword);
    EXPECT_EQ(configValue(QStringLiteral("pwd")), scramblePassword(newPassword));
    EXPECT_TRUE(engineRegistersAs(newPhone, newPassword));
    EXPECT_TRUE(gui::waitUntil(linphoneIsRegistered, 10000));

    // The card is taken while no menu is open: reported, and the balance
    // asked for by itself.
    payProxy->hold("/recharge/service/pay.php");
    MainMeun& cardMenu = openMenu(window);
    gui::click(cardMenu, QStringLiteral("recharge_fare"));
    // Choosing kelvoxCard shows its notice first; it is read here so that later boxes line up.
    gui::click(cardMenu, QStringLiteral("kelvoxCard"));
    EXPECT_EQ(nextMessage(), QStringLiteral("温馨提示：Kelvox卡充值没有赠送金额!!!"));
    fill(cardMenu, QStringLiteral("rechargeNum"), QStringLiteral("50"));
    // A 21-digit card number and a 6-digit password are the lengths the kelvoxCard rules accept.
    fill(cardMenu, QStringLiteral("cardNum"), QStringLiteral("980000000000000000002"));
    fill(cardMenu, QStringLiteral("cardpwd"), QStringLiteral("980002"));
    gui::click(cardMenu, QStringLiteral("submitToRechargeNum"));
    closeWhileHeld(*payProxy, cardMenu);
    // Released only after the menu is deleted. The box and the balance, rising from the fresh
    // account's 5.00 by the 50 entered, then come with no menu open.
    payProxy->release();
    EXPECT_EQ(
        nextMessage(),
        QStringLiteral("提交成功正在处理中，请在2分钟以后查询余额！如果查询未到帐，请联系客服"));
    // The balance request signs with the new password: it counts.
    EXPECT_TRUE(gui::waitForText(window, "RemainderMoney", QStringLiteral("55.00"), 10000));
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
    // Each case gets a fresh menu that is closed after its box. The cases run from a missing
    // amount to a bad password character, and "3O" holds a letter O.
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
        // A null amount leaves the field untouched.
        if (c.amount)
            fill(menu, QStringLiteral("rechargeNum"), QString::fromLatin1(c.amount));
        // An empty card leaves no card type chosen.
        if (*c.card)
            gui::click(menu, QString::fromLatin1(c.card));
        // Choosing kelvoxCard always shows its notice first; it is read so that the next box read
        // is the refusal.
        if (QLatin1String(c.card) == QLatin1String("kelvoxCard")) {
            EXPECT_EQ(nextMessage(), QStringLiteral("温馨提示：Kelvox卡充值没有赠送金额!!!"));
        }
        fill(menu, QStringLiteral("cardNum"), QString::fromLatin1(c.cardNo));
        fill(menu, QStringLiteral("cardpwd"), QString::fromLatin1(c.cardPwd));
        gui::click(menu, QStringLiteral("submitToRechargeNum"));
        EXPECT_EQ(nextMessage(), QString::fromUtf8(c.message)) << c.message;
        // Closing after each case gives the next case a new menu with blank fields.
        gui::click(menu, QStringLiteral("closebtn"));
    }
}

TEST_F(MenuTest, KelvoxCardTopsUpTheBalanceShownWithoutAClick)
{
    const Subscriber subscriber = registerSubscriber();
    KVUI& window = openMainWindow(subscriber);
    // A fresh account starts at 5.00.
    EXPECT_TRUE(gui::waitForText(window, "RemainderMoney", QStringLiteral("5.00")));
    MainMeun& menu = openMenu(window);
    gui::click(menu, QStringLiteral("recharge_fare"));
    gui::click(menu, QStringLiteral("rechargeForMonth"));
    // The month option shows the month layout in place of the amount layout.
    EXPECT_TRUE(gui::control(menu, "COforMonthLayout")->IsVisible());
    EXPECT_FALSE(gui::control(menu, "cartMoneyLayout")->IsVisible());

    // The kelvox card buys no package: back to an account recharge.
    gui::click(menu, QStringLiteral("kelvoxCard"));
    EXPECT_EQ(nextMessage(), QStringLiteral("温馨提示：Kelvox卡充值没有赠送金额!!!"));
    // This notice belongs to the menu, unlike the password refusals.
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
    // The button is on again once the answer's box has been shown.
    EXPECT_TRUE(submit->IsEnabled());
    // The shown balance is expected to reach 5.00 plus the 30 entered, with no click on it.
    EXPECT_TRUE(gui::waitForText(window, "RemainderMoney", QStringLiteral("35.00"), 10000));

    // A card is good for one recharge only.
    gui::click(menu, QStringLiteral("submitToRechargeNum"));
    // A second use of the same card gets the same text as the forced -4 answer of pay.php.
    EXPECT_EQ(nextMessage(), QStringLiteral("提交失败！"));
}

TEST_F(MenuTest, WebPaymentOpensThePayCentreInTheBrowser)
{
    UrlCatcher catcher;
    // Every http URL the program opens goes to catcher.open instead of a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    KVUI& window = openMainWindow(kDemo);
    MainMeun& menu = openMenu(window);
    gui::click(menu, QStringLiteral("recharge_fare"));
    fill(menu, QStringLiteral("rechargeNum"), QStringLiteral("100"));
    gui::click(menu, QStringLiteral("tenpay"));
    // Choosing tenpay turns both card fields off.
    EXPECT_FALSE(gui::control(menu, "cardNum")->IsEnabled());
    EXPECT_FALSE(gui::control(menu, "cardpwd")->IsEnabled());
    gui::click(menu, QStringLiteral("submitToRechargeNum"));
    // The handler is removed right after the click, so the URL must have been opened during that
    // click.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    // The URL goes to the service's web port and carries recharge_type=2, the amount and phone,
    // and the payment option chosen.
    EXPECT_EQ(catcher.urls, QStringList{QStringLiteral("http://127.0.0.1:%1/pay/paycenter.php?"
                                                       "recharge_type=2&money=100&phone=%2&"
                                                       "payType=tenpay")
                                            .arg(service->webPort())
                                            .arg(kDemo.phone)});
    // A web payment raises no message box.
    EXPECT_TRUE(m_boxes.shown().isEmpty());
}

} // namespace

#include "main_meun_test.moc"
