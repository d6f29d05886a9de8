// Every request of the windows against a server that answers badly: nothing
// at all (an empty body), an HTML error page, 1 MiB of garbage, the answer in
// the wrong encoding, or no answer ever. Each window shows the message its
// code path has for an answer that says nothing, or stays silent; its button
// comes back; and no click waits for the network.
#include "account_windows.h"
#include "gui_test_kit.h"
#include "kvui.h"
#include "login_win.h"
#include "loopback_http_server.h"
#include "main_meun.h"
#include "main_window_session.h"
#include "test_installation.h"
#include "worker_task.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <random>

namespace {

enum class Fault
{
    Empty,
    ErrorPage,
    Garbage,
    WrongEncoding,
    Silent
};

std::string garbage()
{
    std::mt19937 random(14);
    std::string bytes(1 << 20, '\0');
    for (char& byte : bytes)
        byte = char(random());
    return bytes;
}

// What a good server would have said, in UTF-16 where UTF-8 or GBK is read.
std::string wrongEncoding()
{
    const QString answer =
        QStringLiteral("{result:0,uid:100001,type:1,balance:100}<location>北京</location>ok:15");
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(answer.utf16()), std::size_t(answer.size()) * 2);
    return bytes;
}

// Every endpoint of the service, answering every request with the fault set.
class FaultyService
{
public:
    FaultyService()
        : m_garbage(garbage()),
          m_server([this](const LoopbackHttpServer::Request&) { return answer(); })
    {
    }

    void setFault(Fault fault) { m_fault = fault; }

    // How many requests have come for this path.
    int requestsFor(const std::string& path) const
    {
        int count = 0;
        for (const auto& request : m_server.requests())
            count += request.target.starts_with(path + "?") ? 1 : 0;
        return count;
    }

    QString serversConf() const
    {
        QString conf;
        for (const char* name : {"AccountApiServer", "MessageServer", "WapServer", "WebSite",
                                 "PayServer", "NumberLocationServer"})
            conf +=
                QStringLiteral("%1=127.0.0.1:%2\n").arg(QLatin1String(name)).arg(m_server.port());
        return conf;
    }

    QString url(const std::string& target) const
    {
        return QString::fromStdString(m_server.url(target));
    }

private:
    std::optional<std::string> answer() const
    {
        switch (m_fault.load()) {
        case Fault::Empty:
            return LoopbackHttpServer::response(200, "");
        case Fault::ErrorPage:
            return LoopbackHttpServer::response(
                502,
                "<html><head><title>502 Bad Gateway</title></head><body><h1>Bad Gateway"
                "</h1><p>upstream: connection refused, code: -1</p></body></html>",
                "Content-Type: text/html\r\n");
        case Fault::Garbage:
            return LoopbackHttpServer::response(200, m_garbage);
        case Fault::WrongEncoding:
            return LoopbackHttpServer::response(200, wrongEncoding());
        case Fault::Silent:
            return std::nullopt;
        }
        return std::nullopt;
    }

    const std::string m_garbage;
    std::atomic<Fault> m_fault{Fault::Empty};
    LoopbackHttpServer m_server;
};

FaultyService* service = nullptr;
TestInstallation* installation = nullptr;

class FaultsEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        service = new FaultyService;
        installation = new TestInstallation(service->serversConf());
        connectAccountWindows();
    }
    void TearDown() override
    {
        delete installation;
        delete service;
    }
};

const auto* const environment = testing::AddGlobalTestEnvironment(new FaultsEnvironment);

// The windows a request needs, opened on demand.
class Windows
{
public:
    ~Windows() { gui::deleteAllWindows(); }

    LoginWin& login()
    {
        if (!m_login) {
            m_login = openLoginWindow(false);
            EXPECT_TRUE(gui::showAndWait(*m_login));
        }
        return *m_login;
    }

    KVUI& main()
    {
        if (!mainWindow)
            session::openMainWindow(QStringLiteral("13800000001"), QStringLiteral("100001"));
        return *mainWindow;
    }

    MainMeun& menu()
    {
        gui::click(main(), QStringLiteral("mainuneuBtn"));
        auto* menu = dynamic_cast<MainMeun*>(gui::findWindow(QStringLiteral("MainMeun")));
        EXPECT_NE(menu, nullptr);
        EXPECT_TRUE(gui::showAndWait(*menu));
        return *menu;
    }

    gui::MessageBoxes boxes;

private:
    QPointer<LoginWin> m_login;
};

void fill(WindowImplBase& window, const char* name, const QString& text)
{
    gui::control(window, QString::fromLatin1(name))->SetText(QString());
    gui::typeText(window, QString::fromLatin1(name), text);
}

// One request of a window: how the user sends it, the control that waits for
// its answer, and what the user reads when the answer says nothing (empty for
// silence; `whenEmpty` when a body-less answer has a message of its own).
struct Request
{
    const char* name;
    std::string path;
    std::function<WindowImplBase&(Windows&)> send;
    const char* button; // null when no control waits
    QString message;
    QString whenEmpty;
};

const Request kRequests[] = {
    {"Login", "/reg",
     [](Windows& w) -> WindowImplBase& {
         LoginWin& login = w.login();
         fill(login, "user", QStringLiteral("13800000001"));
         fill(login, "password", QStringLiteral("123456"));
         gui::click(login, QStringLiteral("login_btn"));
         return login;
     },
     "login_btn", QStringLiteral("未知错误"), QStringLiteral("登录失败")},
    {"Registration",
     "/reg",
     [](Windows& w) -> WindowImplBase& {
         LoginWin& login = w.login();
         gui::click(login, QStringLiteral("registerBtn"));
         fill(login, "user", QStringLiteral("13912345678"));
         fill(login, "password", QStringLiteral("abc123"));
         fill(login, "password2", QStringLiteral("abc123"));
         gui::click(login, QStringLiteral("registerBtn"));
         return login;
     },
     "registerBtn",
     QStringLiteral("未知错误"),
     {}},
    {"UpdateCheck",
     "/msglist",
     [](Windows& w) -> WindowImplBase& { return w.login(); },
     nullptr,
     {},
     {}},
    // The main window asks for the user type, the balance and the book as it opens.
    {"UserType",
     "/user_type",
     [](Windows& w) -> WindowImplBase& { return w.main(); },
     nullptr,
     {},
     {}},
    {"Balance",
     "/search_balance",
     [](Windows& w) -> WindowImplBase& { return w.main(); },
     nullptr,
     {},
     {}},
    {"ContactBook",
     "/pcphone/getContacts.php",
     [](Windows& w) -> WindowImplBase& { return w.main(); },
     nullptr,
     {},
     {}},
    {"DialBack",
     "/call",
     [](Windows& w) -> WindowImplBase& {
         KVUI& main = w.main();
         // Not registered for SIP: the dial-back is offered, and taken.
         w.boxes.answerNext(MessageAnswer::Yes);
         gui::control(main, QStringLiteral("input_phoneText"))
             ->SetText(QStringLiteral("02000000001"));
         gui::click(main, QStringLiteral("CalledBtn"));
         return main;
     },
     "CalledBtn",
     {},
     {}},
    {"ContactSave",
     "/pcphone/addContacte.php",
     [](Windows& w) -> WindowImplBase& {
         gui::click(w.main(), QStringLiteral("tab_heade2"));
         gui::click(w.main(), QStringLiteral("add_mailList_info"));
         auto* dialog = gui::findWindow(QStringLiteral("addressBookDialog"));
         EXPECT_NE(dialog, nullptr);
         fill(*dialog, "ContactesName", QStringLiteral("王五"));
         fill(*dialog, "ContactesPhone", QStringLiteral("13912345678"));
         gui::click(*dialog, QStringLiteral("saveContacetBtn"));
         return *dialog;
     },
     "saveContacetBtn",
     QStringLiteral("添加失败！"),
     {}},
    {"ContactDeletion",
     "/pcphone/deleteContacte.php",
     [](Windows& w) -> WindowImplBase& {
         KVUI& main = w.main();
         gui::click(main, QStringLiteral("tab_heade2"));
         main.contactAdded({QStringLiteral("李四"), QStringLiteral("13800000003"),
                            QStringLiteral("0003"), QStringLiteral("7")});
         w.boxes.answerNext(MessageAnswer::Yes);
         gui::click(main, QStringLiteral("del_mailList_info"));
         return main;
     },
     "del_mailList_info",
     QStringLiteral("未知错误"),
     {}},
    {"PasswordChange",
     "/change_pwd",
     [](Windows& w) -> WindowImplBase& {
         MainMeun& menu = w.menu();
         gui::click(menu, QStringLiteral("changePwd"));
         fill(menu, "oldPwd", QStringLiteral("123456"));
         fill(menu, "newpwd1", QStringLiteral("abcdef"));
         fill(menu, "newpwd2", QStringLiteral("abcdef"));
         gui::click(menu, QStringLiteral("submitChangepwdBtn"));
         return menu;
     },
     "submitChangepwdBtn",
     QStringLiteral("未知错误"),
     {}},
    {"NumberChange",
     "/change_phone",
     [](Windows& w) -> WindowImplBase& {
         MainMeun& menu = w.menu();
         gui::click(menu, QStringLiteral("changMobil"));
         fill(menu, "newmobile", QStringLiteral("13900000077"));
         gui::click(menu, QStringLiteral("save_changeBtn"));
         return menu;
     },
     "save_changeBtn",
     QStringLiteral("未知错误，请联系客服"),
     {}},
    {"CardRecharge",
     "/recharge/service/pay.php",
     [](Windows& w) -> WindowImplBase& {
         MainMeun& menu = w.menu();
         gui::click(menu, QStringLiteral("recharge_fare"));
         gui::click(menu, QStringLiteral("mobileCard"));
         fill(menu, "rechargeNum", QStringLiteral("30"));
         fill(menu, "cardNum", QStringLiteral("29000000000000009"));
         fill(menu, "cardpwd", QStringLiteral("290000000000000009"));
         gui::click(menu, QStringLiteral("submitToRechargeNum"));
         return menu;
     },
     "submitToRechargeNum",
     QStringLiteral("提交失败，请核实后再提交！"),
     {}},
};

std::string faultName(Fault fault)
{
    static const char* const names[] = {"Empty", "ErrorPage", "Garbage", "WrongEncoding", "Silent"};
    return names[int(fault)];
}

class BadAnswersTest : public testing::TestWithParam<std::tuple<Request, Fault>>
{
protected:
    void SetUp() override { installation->clearSettings(); }
};

// Messages the request's own checks ask before sending (the dial-back
// question, the deletion's confirmation) are not answers.
int answerBoxes(const gui::MessageBoxes& boxes)
{
    int count = 0;
    for (const MessageBoxRequest& box : boxes.shown())
        count += box.buttons == MessageButtons::Ok ? 1 : 0;
    return count;
}

TEST_P(BadAnswersTest, TheWindowSaysWhatItsPathDefinesAndStaysResponsive)
{
    const auto& [request, fault] = GetParam();
    service->setFault(fault);
    const int before = service->requestsFor(request.path);
    Windows windows;
    QElapsedTimer clock;
    clock.start();
    WindowImplBase& window = request.send(windows);
    // Far below any time-out of a request: the window never waited for it.
    EXPECT_LT(clock.elapsed(), 15000);
    ASSERT_TRUE(gui::waitUntil([&] { return service->requestsFor(request.path) > before; }));

    if (fault == Fault::Silent) {
        // The answer is still out, and the window goes on.
        QTest::qWait(200);
        EXPECT_EQ(answerBoxes(windows.boxes), 0);
        EXPECT_TRUE(window.isVisible());
        if (request.button) {
            EXPECT_FALSE(gui::control(window, QString::fromLatin1(request.button))->IsEnabled());
        }
        return;
    }
    const QString expected =
        fault == Fault::Empty && !request.whenEmpty.isEmpty() ? request.whenEmpty : request.message;
    if (expected.isEmpty()) {
        QTest::qWait(500);
        EXPECT_EQ(answerBoxes(windows.boxes), 0);
    } else {
        ASSERT_TRUE(gui::waitUntil([&] { return answerBoxes(windows.boxes) > 0; }, 10000));
        EXPECT_EQ(windows.boxes.last().text, expected);
        EXPECT_EQ(answerBoxes(windows.boxes), 1);
    }
    if (request.button) {
        EXPECT_TRUE(gui::waitUntil([&] {
            return gui::control(window, QString::fromLatin1(request.button))->IsEnabled();
        }));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRequest, BadAnswersTest,
                         testing::Combine(testing::ValuesIn(kRequests),
                                          testing::Values(Fault::Empty, Fault::ErrorPage,
                                                          Fault::Garbage, Fault::WrongEncoding,
                                                          Fault::Silent)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    faultName(std::get<1>(info.param));
                         });

// The number's location is looked up on the main window's worker; an answer
// without a location shows nothing.
TEST(BadLocationAnswersTest, GiveNoLocation)
{
    for (Fault fault : {Fault::Empty, Fault::ErrorPage, Fault::Garbage, Fault::WrongEncoding}) {
        service->setFault(fault);
        WorkerTask task;
        task.action = QStringLiteral("get_mobile_address");
        task.url = service->url("/smartresult-xml/search.s?type=mobile&q=13800000002");
        EXPECT_EQ(ThreaadFun(task).answer, QString()) << faultName(fault);
    }
}

// The location is the text between "<location>" and the first "</location>"
// after it (the answer is GBK: "\xB1\xB1\xBE\xA9" is 北京); an element that
// is not closed gives no location.
TEST(LocationAnswersTest, GiveTheElementsTextOrNothing)
{
    struct Case
    {
        const char* answer;
        QString location;
    };
    const Case cases[] = {
        {"<location>\xB1\xB1\xBE\xA9</location>", QStringLiteral("北京")},
        {"<?xml version=\"1.0\" encoding=\"gbk\"?><smartresult><product type=\"mobile\">"
         "<phonenum>13800000002</phonenum><location>\xB1\xB1\xBE\xA9</location></product>"
         "</smartresult>",
         QStringLiteral("北京")},
        {"<location>\xB1\xB1\xBE\xA9<location></location>", QStringLiteral("北京<location>")},
        {"<location>\xB1\xB1\xBE\xA9</product></smartresult>", QString()},
        {"<location></location>", QString()},
        {"<phonenum>13800000002</phonenum>", QString()},
    };
    std::mutex mutex;
    std::string answer;
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
        std::lock_guard lock(mutex);
        return std::optional(LoopbackHttpServer::response(200, answer));
    });
    for (const Case& c : cases) {
        {
            std::lock_guard lock(mutex);
            answer = c.answer;
        }
        WorkerTask task;
        task.action = QStringLiteral("get_mobile_address");
        task.url = QString::fromStdString(server.url("/smartresult-xml/search.s?q=13800000002"));
        EXPECT_EQ(ThreaadFun(task).answer, c.location) << c.answer;
    }
}

// A server that takes the request and never answers: the request gives up
// at its time-out and the window shows what it shows for no answer.
TEST(SilentServerTest, TheLoginGivesUpAtTheTimeOut)
{
    service->setFault(Fault::Silent);
    Windows windows;
    kRequests[0].send(windows);
    ASSERT_TRUE(gui::waitUntil([&] { return answerBoxes(windows.boxes) > 0; }, 90000));
    EXPECT_EQ(windows.boxes.last().text, QStringLiteral("登录失败"));
    EXPECT_TRUE(gui::control(windows.login(), QStringLiteral("login_btn"))->IsEnabled());
}

} // namespace
