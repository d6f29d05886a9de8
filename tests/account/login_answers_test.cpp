// The login window against a scripted server: every answer code of login and
// registration, the requests as sent, and one login request at a time.
#include "button_ui.h"
#include "gui_test_kit.h"
#include "login_win.h"
#include "loopback_http_server.h"
#include "password.h"
#include "settings.h"
#include "sign.h"
#include "test_installation.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// Appended to the phone number before makeSign, so the expected request targets can recompute the
// sign the window sends.
const QString kSalt = QString::fromLatin1(kSignSalt);

// The account API and message server: "/reg" answers what the test set, after
// the delay it set; "/msglist" names an update address made of blanks only.
class ScriptedService
{
public:
    // Every request the loopback server receives goes to answer(); m_server is declared last, so
    // the mutex and the scripted answer are constructed before it and destroyed after it.
    ScriptedService()
        : m_server([this](const LoopbackHttpServer::Request& request) { return answer(request); })
    {
    }

    // Sets the body and the wait for later /reg answers, with no wait by default; a request
    // already inside answer() keeps the copy it took.
    void setRegAnswer(const std::string& body, std::chrono::milliseconds delay = {})
    {
        std::lock_guard lock(m_mutex);
        m_regBody = body;
        m_regDelay = delay;
    }

    // The targets of every recorded /reg request in arrival order, query included, so back() is
    // the latest login or registration.
    std::vector<std::string> regTargets() const
    {
        std::vector<std::string> targets;
        for (const auto& request : m_server.requests()) {
            if (request.target.starts_with("/reg?"))
                targets.push_back(request.target);
        }
        return targets;
    }

    int updateChecks() const
    {
        int count = 0;
        for (const auto& request : m_server.requests())
            count += request.target.starts_with("/msglist?") ? 1 : 0;
        return count;
    }

    QString serversConf() const
    {
        return QStringLiteral("AccountApiServer=127.0.0.1:%1\nMessageServer=127.0.0.1:%1\n")
            .arg(m_server.port());
    }

private:
    // Copies body and delay under m_mutex and sleeps only after releasing it, so setRegAnswer is
    // never blocked by a delayed answer.
    std::optional<std::string> answer(const LoopbackHttpServer::Request& request)
    {
        // Matched without the "?", so any target starting with /msglist gets the blank update
        // address; every other target, not only /reg, gets the scripted answer.
        if (request.target.starts_with("/msglist"))
            return LoopbackHttpServer::response(200, "{result:0,update_addr:   }");
        std::string body;
        std::chrono::milliseconds delay;
        {
            std::lock_guard lock(m_mutex);
            body = m_regBody;
            delay = m_regDelay;
        }
        // A nonzero delay keeps the login pending, which the repeated-key case relies on.
        std::this_thread::sleep_for(delay);
        return LoopbackHttpServer::response(200, body);
    }

    std::mutex m_mutex;
    std::string m_regBody;
    std::chrono::milliseconds m_regDelay{};
    LoopbackHttpServer m_server;
};

ScriptedService* service = nullptr;
TestInstallation* installation = nullptr;

class AnswersEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        service = new ScriptedService;
        installation = new TestInstallation(service->serversConf());
    }
    void TearDown() override
    {
        delete installation;
        delete service;
    }
};

// Registered at static initialisation; Google Test owns the environment and runs its SetUp before
// the first test.
const auto* const environment = testing::AddGlobalTestEnvironment(new AnswersEnvironment);

class LoginAnswersTest : public testing::Test
{
protected:
    // Settings are wiped before each window opens, so no value written by an earlier case is there
    // to be read.
    void SetUp() override
    {
        installation->clearSettings();
        m_login = openLoginWindow(false);
        ASSERT_NE(m_login, nullptr);
        ASSERT_TRUE(gui::showAndWait(*m_login));
    }

    // Deleting through data() is harmless when the window is already gone: the QPointer then holds
    // null.
    void TearDown() override { delete m_login.data(); }

    // Empties the field first so typing replaces, rather than extends, the text of the previous
    // case.
    void fill(const QString& name, const QString& text)
    {
        gui::control(*m_login, name)->SetText(QString());
        gui::typeText(*m_login, name, text);
    }

    // Polls instead of reading once: the button comes back only after the answer has arrived.
    bool loginButtonEnabled()
    {
        return gui::waitUntil(
            [&] { return gui::control(*m_login, QStringLiteral("login_btn"))->IsEnabled(); });
    }

    QPointer<LoginWin> m_login;
    gui::MessageBoxes m_boxes;
};

TEST_F(LoginAnswersTest, EachLoginAnswerShowsItsTextAndEnablesTheButtonAgain)
{
    // A body without result, such as {uid:5}, gives 未知错误, while an empty body gives 登录失败, as -1
    // does.
    const std::pair<std::string, QString> cases[] = {
        {"{result:-3}", "手机号码错误"}, {"{result:-2}", "密码错误"},
        {"{result:-1}", "登录失败"},     {"{result:-6}", "未知错误"},
        {"{uid:5}", "未知错误"},         {"", "登录失败"}, // an empty answer
    };
    fill(QStringLiteral("user"), QStringLiteral("13800000001"));
    fill(QStringLiteral("password"), QStringLiteral("123456"));
    // Counts the boxes so far, so waitFor(++shown) waits for this case's box and not an earlier
    // one.
    int shown = 0;
    for (const auto& [body, message] : cases) {
        SCOPED_TRACE(body);
        service->setRegAnswer(body);
        gui::click(*m_login, QStringLiteral("login_btn"));
        ASSERT_TRUE(m_boxes.waitFor(++shown));
        EXPECT_EQ(m_boxes.last().text, message);
        EXPECT_TRUE(loginButtonEnabled());
    }
    // The request as sent: keys in their order, the password scrambled and
    // the phone number signed.
    const QString expected =
        QStringLiteral("/reg?phone=13800000001&pwd=%1&agent_id=-1&sign=%2&pv=pc&v=1.8")
            .arg(scramblePassword(QStringLiteral("123456")),
                 makeSign(QStringLiteral("13800000001") + kSalt));
    // The fields never change between cases, so the last recorded /reg target stands for all six.
    ASSERT_FALSE(service->regTargets().empty());
    EXPECT_EQ(QString::fromStdString(service->regTargets().back()), expected);
    // A failed login keeps what step 11 wrote.
    EXPECT_EQ(configValue(QStringLiteral("user")), QStringLiteral("13800000001"));
}

TEST_F(LoginAnswersTest, EachRegistrationAnswerShowsItsText)
{
    const std::pair<std::string, QString> cases[] = {
        {"{result:-1}", "注册失败"},      {"{result:-2}", "密码错误"},
        {"{result:-3}", "手机号码错误"},  {"{result:-6}", "签名错误"},
        {"{result:-10}", "后台程序错误"}, {"{result:-13}", "后台程序错误"},
        {"{result:-99}", "未知错误"},     {"", "未知错误"},
    };
    // The stored agent id must reach the request: agent_id=77 comes after sign here, while the
    // login request puts agent_id=-1 before it.
    writeConfigValue(QStringLiteral("agent_id"), QStringLiteral("77"));
    // This first click only switches to registration mode; the clicks in the loop submit.
    gui::click(*m_login, QStringLiteral("registerBtn"));
    fill(QStringLiteral("user"), QStringLiteral("13912345678"));
    fill(QStringLiteral("password"), QStringLiteral("abc123"));
    fill(QStringLiteral("password2"), QStringLiteral("abc123"));
    int shown = 0;
    for (const auto& [body, message] : cases) {
        SCOPED_TRACE(body);
        service->setRegAnswer(body);
        gui::click(*m_login, QStringLiteral("registerBtn"));
        ASSERT_TRUE(m_boxes.waitFor(++shown));
        EXPECT_EQ(m_boxes.last().text, message);
        EXPECT_TRUE(gui::waitUntil(
            [&] { return gui::control(*m_login, QStringLiteral("registerBtn"))->IsEnabled(); }));
    }
    const QString expected =
        QStringLiteral("/reg?phone=13912345678&pwd=%1&sign=%2&agent_id=77&pv=pc&v=1.8")
            .arg(scramblePassword(QStringLiteral("abc123")),
                 makeSign(QStringLiteral("13912345678") + kSalt));
    EXPECT_EQ(QString::fromStdString(service->regTargets().back()), expected);
}

TEST_F(LoginAnswersTest, WhileALoginRunsNeitherEnterNorReturnStartsAnother)
{
    // 600 ms keeps the first login pending while the further key presses arrive.
    service->setRegAnswer("{result:-2}", std::chrono::milliseconds(600));
    const std::size_t before = service->regTargets().size();
    fill(QStringLiteral("user"), QStringLiteral("13800000001"));
    fill(QStringLiteral("password"), QStringLiteral("123456"));
    gui::pressKey(*m_login, QStringLiteral("password"), Qt::Key_Return);
    gui::pressKey(*m_login, QStringLiteral("password"), Qt::Key_Return);
    gui::pressKey(*m_login, QStringLiteral("user"), Qt::Key_Enter);
    gui::pressKey(*m_login, QString(), Qt::Key_Return);
    ASSERT_TRUE(m_boxes.waitFor(1));
    EXPECT_TRUE(loginButtonEnabled());
    EXPECT_EQ(m_boxes.shown().size(), 1);
    // Four key presses give one request and one box: presses during a pending login start nothing.
    EXPECT_EQ(service->regTargets().size(), before + 1);
}

TEST_F(LoginAnswersTest, AnUpdateAddressOfBlanksIsNoUpdate)
{
    const int before = service->updateChecks();
    // A second window makes one more update check; its blank address must bring no box within the
    // 300 ms wait below.
    QPointer<LoginWin> another = openLoginWindow(false);
    ASSERT_TRUE(gui::waitUntil([&] { return service->updateChecks() > before; }));
    QTest::qWait(300);
    EXPECT_TRUE(m_boxes.shown().isEmpty());
    delete another.data();
    // The stored version stays 1.8, the same v every request carries.
    EXPECT_EQ(configValue(QStringLiteral("version")), QStringLiteral("1.8"));
}

} // namespace
