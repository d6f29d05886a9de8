// The contact book against a scripted service: answers the local service never
// gives (HTML instead of a book, "ok" without an id, unknown deletion
// answers), the requests as sent, and one fetch of the book at a time.
#include "address_book_dialog.h"
#include "gui_test_kit.h"
#include "kvui.h"
#include "list_ui.h"
#include "loopback_http_server.h"
#include "main_window_session.h"
#include "sign.h"
#include "test_installation.h"

#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// The contact scripts of WapServer: each answers what the test set; the book
// after a delay, so that a second fetch would overlap the first.
class ScriptedContacts
{
public:
    // Hands answer() to the server as its handler. m_server is declared last, so it is constructed
    // after the mutex and map that answer() uses and destroyed before them.
    ScriptedContacts()
        : m_server([this](const LoopbackHttpServer::Request& request) { return answer(request); })
    {
    }

    // Sets the body that one script returns from now on, under the lock that answer() also takes.
    void set(const std::string& script, const std::string& body)
    {
        std::lock_guard lock(m_mutex);
        m_bodies[script] = body;
    }

    // Keeps only the recorded requests whose path starts with "/pcphone/<script>?", so tests can
    // inspect the full query of each call.
    std::vector<std::string> targets(const std::string& script) const
    {
        std::vector<std::string> found;
        for (const auto& request : m_server.requests()) {
            if (request.target.starts_with("/pcphone/" + script + "?"))
                found.push_back(request.target);
        }
        return found;
    }

    // Points both WapServer and AccountApiServer at the one loopback port, so every request the
    // app makes reaches this scripted server.
    QString serversConf() const
    {
        return QStringLiteral("WapServer=127.0.0.1:%1\nAccountApiServer=127.0.0.1:%1\n")
            .arg(m_server.port());
    }

private:
    std::optional<std::string> answer(const LoopbackHttpServer::Request& request)
    {
        const std::string target = request.target;
        // Drops the nine characters of "/pcphone/" and everything from '?'. For example,
        // "/pcphone/getContacts.php?uid=1" gives "getContacts.php".
        const std::string script = target.substr(9, target.find('?') - 9);
        if (script == "getContacts.php")
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        std::lock_guard lock(m_mutex);
        // A script that was never set answers an empty body, because operator[] inserts an empty
        // string.
        return LoopbackHttpServer::response(200, m_bodies[script]);
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_bodies;
    LoopbackHttpServer m_server;
};

ScriptedContacts* service = nullptr;
TestInstallation* installation = nullptr;

class AnswersEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        service = new ScriptedContacts;
        installation = new TestInstallation(service->serversConf());
    }
    void TearDown() override
    {
        delete installation;
        delete service;
    }
};

const auto* const environment = testing::AddGlobalTestEnvironment(new AnswersEnvironment);

class ContactAnswersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        installation->clearSettings();
        // Li, then Wang; an HTML page's lines and records without a number
        // are no contacts.
        service->set("getContacts.php",
                     "<p>error:page:x:y</p>,Li:13800000003:0003:1,NoPhone::1234:3,"
                     "Wang:13800000002:0002:2,Name:9");
        // Opens with an empty phone and uid 100001, then switches to the contact page, which
        // starts the book fetch.
        session::openMainWindow(QString(), QStringLiteral("100001"));
        gui::click(*mainWindow, "tab_heade2");
    }

    void TearDown() override { gui::deleteAllWindows(); }

    CListUI* list() { return gui::control<CListUI>(*mainWindow, "Maillist"); }
    QString rowText(int row, const char* name)
    {
        return mainWindow->paintManager()
            .FindSubControlByName(list()->GetItemAt(row), QString::fromLatin1(name))
            ->GetText();
    }

    // Counts the boxes before the click and waits for one more, so this click's answer is
    // returned, not an earlier box.
    QString answerOf(WindowImplBase& window, const char* button)
    {
        const int before = int(m_boxes.shown().size());
        gui::click(window, button);
        EXPECT_TRUE(m_boxes.waitFor(before + 1, 10000));
        return m_boxes.last().text;
    }

    gui::MessageBoxes m_boxes;
};

TEST_F(ContactAnswersTest, BookRowsComeNewestFirstFromOneFetch)
{
    // Opening the page again while the start-up fetch runs asks nothing more.
    gui::click(*mainWindow, "tab_heade1");
    gui::click(*mainWindow, "tab_heade2");
    // Only Li and Wang from the script become rows.
    ASSERT_TRUE(gui::waitUntil([&] { return list()->GetCount() == 2; }));
    // Waits past the 400 ms answer delay, so a second fetch, had one been sent, would have added
    // rows by now.
    QTest::qWait(600);
    EXPECT_EQ(list()->GetCount(), 2);
    EXPECT_EQ(service->targets("getContacts.php").size(), 1u);
    // Newest first: Wang, listed after Li in the answer, becomes row 0.
    EXPECT_EQ(rowText(0, "user_text"), QStringLiteral("Wang"));
    EXPECT_EQ(rowText(1, "user_text"), QStringLiteral("Li"));
    // The cornetID control shows the record's last field, 1 for Li, not its 0003.
    EXPECT_EQ(rowText(1, "cornetID"), QStringLiteral("1"));
}

TEST_F(ContactAnswersTest, SaveAnswersAndTheRequestAsSent)
{
    ASSERT_TRUE(gui::waitUntil([&] { return list()->GetCount() == 2; }));
    gui::click(*mainWindow, "add_mailList_info");
    auto* dialog = gui::findWindow(QStringLiteral("addressBookDialog"));
    ASSERT_NE(dialog, nullptr);
    gui::typeText(*dialog, "ContactesName", QStringLiteral("王五"));
    gui::typeText(*dialog, "ContactesPhone", QStringLiteral("13912345678"));
    // Each body is answered in turn to the same dialog. "ok:" without a number and "ok:abc" fail.
    // The service's own text is shown as it is. An empty or HTML answer fails. Only "ok:15"
    // succeeds.
    const std::pair<std::string, QString> cases[] = {
        {"ok:", "添加失败！"},
        {"ok:abc", "添加失败！"},
        {"服务器繁忙，请稍后再试", "服务器繁忙，请稍后再试"},
        {"", "添加失败！"}, // no answer
        {"<html><body>502 Bad Gateway</body></html>", "添加失败！"},
        {"ok:15", "添加成功"},
    };
    for (const auto& [body, message] : cases) {
        service->set("addContacte.php", body);
        EXPECT_EQ(answerOf(*dialog, "saveContacetBtn"), message) << body;
        EXPECT_EQ(m_boxes.last().owner, dialog);
    }
    // Only the last save added a row, which is selected on top and carries the id 15.
    EXPECT_EQ(list()->GetCount(), 3);
    EXPECT_EQ(list()->GetCurSel(), 0);
    EXPECT_EQ(rowText(0, "cornetID"), QStringLiteral("15"));
    EXPECT_EQ(rowText(0, "user_text"), QStringLiteral("王五"));
    // The last request carries: uid, the sign of uid plus salt, phone, cornet as the phone's last
    // four digits, action=add, and the name percent-encoded as UTF-8.
    EXPECT_EQ(
        service->targets("addContacte.php").back(),
        "/pcphone/addContacte.php?uid=100001&sign=" +
            makeSign(QStringLiteral("100001") + QString::fromLatin1(kSignSalt)).toStdString() +
            "&phone=13912345678&cornet=5678&action=add&username=%E7%8E%8B%E4%BA%94");
}

TEST_F(ContactAnswersTest, DeletionAnswers)
{
    ASSERT_TRUE(gui::waitUntil([&] { return list()->GetCount() == 2; }));
    // Row 1 is Li, whose id is 1.
    gui::clickRow(list(), 1);
    const std::pair<std::string, QString> cases[] = {
        {"F", "删除失败"}, {"N", "未知错误"}, {"", "未知错误"}, {"Y", "删除成功"}};
    for (const auto& [body, message] : cases) {
        service->set("deleteContacte.php", body);
        // Answers the confirmation with Yes, so the request goes out.
        m_boxes.answerNext(MessageAnswer::Yes);
        gui::click(*mainWindow, "del_mailList_info");
        // Waits until the confirmation box has been followed by the answer's box.
        ASSERT_TRUE(gui::waitUntil([&] { return m_boxes.last().text != "确认删除吗？"; }, 10000));
        EXPECT_EQ(m_boxes.last().text, message) << body;
        // Waits for the delete button to be enabled again before the next case.
        EXPECT_TRUE(gui::waitUntil(
            [&] { return gui::control(*mainWindow, "del_mailList_info")->IsEnabled(); }));
    }
    // Deletion goes by id. Only "Y" removed a row, leaving Wang selected.
    EXPECT_TRUE(service->targets("deleteContacte.php").back().ends_with("&id=1"));
    ASSERT_EQ(list()->GetCount(), 1);
    EXPECT_EQ(list()->GetCurSel(), 0);
    EXPECT_EQ(rowText(0, "user_text"), QStringLiteral("Wang"));
}

} // namespace
