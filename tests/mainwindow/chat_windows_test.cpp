// The chat windows against a local service of their own (its network
// simulator answers the echo number 900900) and second SIP agents: round
// trips, history, the window table kept in step with the engine's chat
// entries, and the safety of the history file names.
#include "account_windows.h"
#include "ansi_text.h"
#include "gui_test_kit.h"
#include "kv_dialog.h"
#include "kvui.h"
#include "list_ui.h"
#include "local_service.h"
#include "main_window_session.h"
#include "rich_edit_ui.h"
#include "sip_agent.h"
#include "sip_core.h"
#include "sip_operations.h"
#include "sip_text.h"
#include "test_installation.h"
#include "tray_icon.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Shared by every test in this file. ChatEnvironment creates both once and deletes them at the end
// of the run, so all tests talk to one service and one engine registration.
LocalService* service = nullptr;
TestInstallation* installation = nullptr;

class ChatEnvironment : public testing::Environment
{
public:
    // The order of steps matters here. The installation is built from the service's server
    // configuration, so the service must exist first. The engine is then started and registered as
    // 13800000001. Every test relies on that registration being confirmed within 15 seconds.
    void SetUp() override
    {
        service = new LocalService(LocalService::Parts::WithSip);
        installation = new TestInstallation(service->serversConf());
        ASSERT_EQ(linphoneInit(), 0);
        linphoneRegister("13800000001", "123456", true);
        ASSERT_TRUE(gui::waitUntil(linphoneIsRegistered, 15000));
    }
    // Runs in reverse order of SetUp: the engine is stopped before the installation and the
    // service it registered with are deleted.
    void TearDown() override
    {
        linphoneUninit(0);
        delete installation;
        delete service;
    }
};

// Registering at namespace scope makes gtest call SetUp before the first test and TearDown after
// the last. The pointer only exists so that the call runs during static initialisation.
const auto* const environment = testing::AddGlobalTestEnvironment(new ChatEnvironment);

// Keeps only visible KVDialog top-level widgets. A chat that was closed but not yet deleted is
// skipped, which lets tests wait for a window to vanish.
QList<KVDialog*> chatWindows()
{
    QList<KVDialog*> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* chat = qobject_cast<KVDialog*>(widget);
        if (chat && chat->isVisible())
            open.append(chat);
    }
    return open;
}

// Returns the first visible chat whose peer matches exactly, or nullptr when none is open.
KVDialog* chatWith(const QString& peer)
{
    for (KVDialog* chat : chatWindows()) {
        if (chat->peer() == peer)
            return chat;
    }
    return nullptr;
}

// Reads the conversation from the chatContent control, so assertions see what the user sees.
QString pane(KVDialog& chat)
{
    return gui::control(chat, "chatContent")->GetText();
}

// Reads the peer's history file directly, without any window, and decodes it with fromAnsi. A
// missing or unreadable file gives an empty string, so contains() on it is simply false.
QString historyOf(const QString& peer)
{
    QFile history(KVDialog::historyPathOf(peer));
    return history.open(QIODevice::ReadOnly) ? fromAnsi(history.readAll()) : QString();
}

// Holds sipLock while scanning chatEntries. It is true as soon as any entry for this peer still
// has texts the main window has not taken.
bool textPendingFrom(const QString& peer)
{
    std::lock_guard lock(sipLock);
    return std::any_of(chatEntries.cbegin(), chatEntries.cend(), [&](const ChatEntry& entry) {
        return entry.peer == peer && !entry.pendingTexts.isEmpty();
    });
}

// No test leaves a conversation, or a late echo, to the next.
void freeChatEntries()
{
    {
        // Pending and unfiled texts are dropped under the same lock that guards chatEntries,
        // before idle entries are released.
        std::lock_guard lock(sipLock);
        for (ChatEntry& entry : chatEntries)
            entry.pendingTexts.clear();
        unfiledTexts.clear();
    }
    // Runs only after the scope above has released sipLock.
    linphoneReleaseIdleChatEntries({});
}

class ChatWindowsTest : public testing::Test
{
protected:
    // Settings are cleared so no test inherits the previous one's. The wait for six rows in
    // Maillist makes sure the demo book has been fetched before any test checks a window title
    // built from a contact name.
    void SetUp() override
    {
        installation->clearSettings();
        m_window =
            &session::openMainWindow(QStringLiteral("13800000001"), QStringLiteral("100001"));
        // Names come from the book.
        ASSERT_TRUE(gui::waitUntil(
            [&] { return gui::control<CListUI>(*m_window, "Maillist")->GetCount() == 6; }, 10000));
    }

    // The order is: chat windows close first, then every window is deleted, and only then are the
    // engine's entries freed. This way the windows are gone before their entries are released.
    void TearDown() override
    {
        for (KVDialog* chat : chatWindows())
            chat->Close(1);
        gui::deleteAllWindows();
        freeChatEntries();
    }

    // What the call poll does every second, until the condition holds.
    bool pollUntil(const std::function<bool()>& condition, int timeoutMs = 15000)
    {
        // Before each check, calls takePendingTexts on the main window if it still exists.
        // m_window is a QPointer and turns null once the window is deleted. This moves texts
        // queued in the engine into their windows while the test waits.
        return gui::waitUntil(
            [&] {
                if (m_window)
                    m_window->takePendingTexts();
                return condition();
            },
            timeoutMs);
    }

    // Opens the chat through the main window, then looks it up among the visible chats. The
    // EXPECTs record a failure but still return, possibly nullptr, so callers ASSERT on the result
    // before using it.
    KVDialog* open(const QString& peer)
    {
        m_window->openCahtDialog(peer);
        KVDialog* chat = chatWith(peer);
        EXPECT_NE(chat, nullptr) << peer.toStdString();
        if (chat) {
            // Waits for the history to load, so later pane checks do not race the load.
            EXPECT_TRUE(gui::waitUntil([&] { return chat->isHistoryLoaded(); }));
        }
        return chat;
    }

    // Fills the input line and clicks the send button, so the same handler runs as for a user's
    // send.
    void send(KVDialog& chat, const QString& text)
    {
        gui::control(chat, "wordEdit")->SetText(text);
        gui::click(chat, "sendChatContentBtn");
    }

    // A QPointer, so a test can see the main window being deleted, as on a user switch.
    QPointer<KVUI> m_window;
    // Records the message boxes shown during a test. Tests read last() and shown(), and can script
    // the answer to the next box.
    gui::MessageBoxes m_boxes;
};

TEST_F(ChatWindowsTest, EchoComesBackAndTheHistoryIsShownAgainOnReopen)
{
    // 900900 is the number the service's simulator echoes. The title uses that number's name from
    // the book, and the first chat window sits at (200, 100).
    KVDialog* chat = open(QStringLiteral("900900"));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(gui::control(*chat, "mainTitle")->GetText(), QStringLiteral("与聊天助手聊天"));
    EXPECT_EQ(chat->pos(), QPoint(200, 100));
    send(*chat, QStringLiteral("你好，回声"));
    EXPECT_EQ(gui::control(*chat, "wordEdit")->GetText(), QString());
    // The user's own line appears at once, before any echo. The echo then makes the text appear
    // twice in the pane.
    EXPECT_TRUE(pane(*chat).startsWith(QStringLiteral("我   ")));
    ASSERT_TRUE(pollUntil([&] { return pane(*chat).count(QStringLiteral("你好，回声")) == 2; }));
    EXPECT_TRUE(pane(*chat).contains(QStringLiteral("\n聊天助手   ")));

    // 400 characters go out; 401 are refused and stay in the input line.
    send(*chat, QString(400, u'长'));
    EXPECT_EQ(gui::control(*chat, "wordEdit")->GetText(), QString());
    // Two copies means both the sent line and its echo are shown.
    ASSERT_TRUE(pollUntil([&] { return pane(*chat).count(QString(400, u'长')) == 2; }));
    send(*chat, QString(401, u'长'));
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("您输入的内容太长！不能大于400个字"));
    // The refusal box has no owner. The text stays in the input line so the user can shorten it.
    EXPECT_EQ(m_boxes.last().owner, nullptr);
    EXPECT_EQ(gui::control(*chat, "wordEdit")->GetText().size(), 401);

    gui::click(*chat, "closeBtn2");
    // isOpenJudgeByphone already returns -1 right after the close click, while the widget may
    // still be visible; hence the wait for chatWith to turn null.
    EXPECT_EQ(m_window->isOpenJudgeByphone(QStringLiteral("900900")), -1);
    ASSERT_TRUE(gui::waitUntil([&] { return !chatWith(QStringLiteral("900900")); }));

    // Reopening loads the history file. Both accepted texts come back with their echoes, and the
    // refused 401-character text is absent because it was never written.
    chat = open(QStringLiteral("900900"));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(pane(*chat).count(QStringLiteral("你好，回声")), 2);
    EXPECT_EQ(pane(*chat).count(QString(400, u'长')), 2);
    EXPECT_FALSE(pane(*chat).contains(QString(401, u'长')));
}

TEST_F(ChatWindowsTest, TextOfAnotherSubscriberOpensItsWindowAndTheReplyReachesHim)
{
    // A second SIP agent registers as 13800000002, so its text reaches the app through the real
    // network path.
    SipAgent agent("13800000002", "123456", service->sipPort());
    ASSERT_FALSE(agent.waitFor("registered").empty());
    agent.command("send 13800000001 在吗？");
    // pollUntil is needed because incoming texts wait in the engine until takePendingTexts runs.
    // Only then does the sender's window open.
    ASSERT_TRUE(pollUntil([] { return chatWith(QStringLiteral("13800000002")) != nullptr; }));
    KVDialog* chat = chatWith(QStringLiteral("13800000002"));
    EXPECT_EQ(gui::control(*chat, "mainTitle")->GetText(), QStringLiteral("与张三聊天"));
    ASSERT_TRUE(gui::waitUntil([&] { return chat->isHistoryLoaded(); }));
    EXPECT_EQ(pane(*chat).count(QStringLiteral("在吗？")), 1);
    // The received line is labelled with the sender's name from the book, not with his number.
    EXPECT_TRUE(pane(*chat).startsWith(QStringLiteral("张三   ")));

    send(*chat, QStringLiteral("在，请讲"));
    // waitFor returns the agent's next "message" line, and find checks that the reply's text is in
    // it.
    EXPECT_NE(agent.waitFor("message").find("在，请讲"), std::string::npos);
}

// A text from R that waits in the engine while the user opens a chat with P
// must neither show in P's window nor take P's replies to R.
TEST_F(ChatWindowsTest, TextFromRBeforeOpeningPStaysWithR)
{
    SipAgent r("13800000002", "123456", service->sipPort());
    SipAgent p("13800000003", "123456", service->sipPort());
    ASSERT_FALSE(r.waitFor("registered").empty());
    ASSERT_FALSE(p.waitFor("registered").empty());
    r.command("send 13800000001 来自R");
    // Waits on the engine's entry rather than on a window. Since nothing calls takePendingTexts
    // here, R's text stays pending while P's window is opened.
    ASSERT_TRUE(gui::waitUntil([] { return textPendingFrom("13800000002"); }, 15000));

    KVDialog* chatP = open(QStringLiteral("13800000003"));
    ASSERT_NE(chatP, nullptr);
    // Only now are the pending texts taken, and they must open a window of R's own.
    ASSERT_TRUE(pollUntil([] { return chatWith(QStringLiteral("13800000002")) != nullptr; }));
    KVDialog* chatR = chatWith(QStringLiteral("13800000002"));
    // Different slots mean R's and P's conversations live in separate chatEntries.
    EXPECT_NE(chatR->slot(), chatP->slot());
    ASSERT_TRUE(gui::waitUntil([&] { return chatR->isHistoryLoaded(); }));
    EXPECT_TRUE(pane(*chatR).contains(QStringLiteral("来自R")));
    EXPECT_FALSE(pane(*chatP).contains(QStringLiteral("来自R")));

    send(*chatP, QStringLiteral("给P"));
    EXPECT_NE(p.waitFor("message").find("给P"), std::string::npos);
    // R must get nothing within two seconds; an empty result from waitFor means it timed out.
    EXPECT_TRUE(r.waitFor("message", std::chrono::seconds(2)).empty());
}

TEST_F(ChatWindowsTest, FifteenWindowsCascadeAndASixteenthIsRefused)
{
    // Builds peers 13700000000 to 13700000014: arg pads i to four digits after "1370000", so i =
    // 14 gives "13700000014".
    for (int i = 0; i < KVUI::kChatWindows; ++i)
        m_window->openCahtDialog(QStringLiteral("1370000%1").arg(i, 4, 10, QLatin1Char('0')));
    ASSERT_EQ(chatWindows().size(), KVUI::kChatWindows);
    // Each new window is shifted 20 pixels on both axes from (200, 100). The fifteenth window (i =
    // 14) lands at 200 + 14 × 20 = 480 and 100 + 14 × 20 = 380.
    EXPECT_EQ(chatWith(QStringLiteral("13700000000"))->pos(), QPoint(200, 100));
    EXPECT_EQ(chatWith(QStringLiteral("13700000001"))->pos(), QPoint(220, 120));
    EXPECT_EQ(chatWith(QStringLiteral("13700000014"))->pos(), QPoint(480, 380));

    // An open conversation comes forward instead of opening twice.
    m_window->openCahtDialog(QStringLiteral("13700000003"));
    // An empty peer opens nothing and shows no box.
    m_window->openCahtDialog(QString());
    EXPECT_EQ(chatWindows().size(), KVUI::kChatWindows);
    EXPECT_TRUE(m_boxes.shown().isEmpty());

    // A peer with no window of its own, beyond kChatWindows, is refused with a box, and the window
    // count stays the same.
    m_window->openCahtDialog(QStringLiteral("13799999999"));
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("最多能同时打开15个聊天窗口！"));
    EXPECT_EQ(chatWindows().size(), KVUI::kChatWindows);
}

// Every received text reaches the user: one with nothing to show takes no
// entry from the windows, and one from a sixteenth peer, which no window can
// take, is kept in that peer's history and announced.
TEST_F(ChatWindowsTest, NoReceivedTextBlocksAWindowOrIsLost)
{
    SipAgent agent("13800000002", "123456", service->sipPort());
    ASSERT_FALSE(agent.waitFor("registered").empty());
    // Fourteen windows leave exactly one free.
    for (int i = 0; i < KVUI::kChatWindows - 1; ++i)
        m_window->openCahtDialog(QStringLiteral("1370000%1").arg(i, 4, 10, QLatin1Char('0')));
    // The agent confirms delivery before takePendingTexts runs, so this text is already in the
    // engine when it is taken. The fifteenth window must still open afterwards without a box.
    agent.command("send 13800000001 " + std::string(kChatTextBytes, 'a'));
    ASSERT_EQ(agent.waitFor("sent "), "sent LinphoneChatMessageStateDelivered");
    m_window->takePendingTexts();
    m_window->openCahtDialog(QStringLiteral("13799999999"));
    EXPECT_TRUE(m_boxes.shown().isEmpty());
    ASSERT_EQ(chatWindows().size(), KVUI::kChatWindows);

    // The timestamp keeps the text unique across runs, since the history file persists between
    // runs and contains() would otherwise match an older text.
    const QString text = QStringLiteral("第十六个 %1").arg(QDateTime::currentMSecsSinceEpoch());
    agent.command("send 13800000001 " + text.toStdString());
    // With all fifteen windows open, the text shows only in the history file, which is read
    // directly. No window opens for the sender, one text counts as unread, and no box appears.
    ASSERT_TRUE(pollUntil([&] { return historyOf(QStringLiteral("13800000002")).contains(text); }));
    EXPECT_EQ(chatWith(QStringLiteral("13800000002")), nullptr);
    EXPECT_EQ(m_window->unreadTexts(), 1);
    EXPECT_TRUE(m_boxes.shown().isEmpty());
}

// The peer of a received text comes from the network: its history stays one
// file in the data folder, a line break stays inside its record, and a text
// that arrives before the history is loaded shows once.
TEST_F(ChatWindowsTest, HistoryOfAStrangePeerStaysInTheDataFolderAndShowsOnce)
{
    // A peer name containing a path separator; historyPathOf must still give a single file under
    // KVPhone/.
    const QString peer = QStringLiteral("../x");
    const QString path = KVDialog::historyPathOf(peer);
    EXPECT_TRUE(path.startsWith(QStringLiteral("KVPhone/")));
    // mid(8) skips the eight characters of "KVPhone/", so any further slash would mean the file
    // lands in a subfolder.
    EXPECT_FALSE(path.mid(8).contains(QLatin1Char('/')));
    EXPECT_EQ(KVDialog::historyPathOf(QStringLiteral("13800000002")),
              QStringLiteral("KVPhone/13800000002.chat"));

    // Both texts go straight to the main window. The first one opens the window before its history
    // has finished loading.
    m_window->receiveDialogMsg(0, peer, QStringLiteral("第一行\n第二行"));
    m_window->receiveDialogMsg(0, peer, QStringLiteral("再来"));
    KVDialog* chat = chatWith(peer);
    ASSERT_NE(chat, nullptr);
    // The window is still loading right after the calls. Once it has loaded, each text must appear
    // once, not once from the file and again from the live delivery.
    EXPECT_FALSE(chat->isHistoryLoaded());
    ASSERT_TRUE(gui::waitUntil([&] { return chat->isHistoryLoaded(); }));
    EXPECT_EQ(pane(*chat).count(QStringLiteral("第一行\n第二行")), 1);
    EXPECT_EQ(pane(*chat).count(QStringLiteral("再来")), 1);
    // No x.chat next to the data folder means the "../" part did not reach the path.
    EXPECT_FALSE(QFile::exists(QStringLiteral("x.chat")));
    QFile history(path);
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    // Two records give two newlines: the line break inside the first text adds no line to the
    // file.
    EXPECT_EQ(history.readAll().count('\n'), 2);

    // Shown back as it was when the window opens again.
    gui::click(*chat, "closebtn");
    ASSERT_TRUE(gui::waitUntil([&] { return !chatWith(peer); }));
    chat = open(peer);
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(pane(*chat).contains(QStringLiteral("第一行\n第二行")));
}

// Out of sight, the main window counts what came in on its tray icon until a
// chat window is looked at.
TEST_F(ChatWindowsTest, TextsWhileTheMainWindowIsHiddenAreCountedOnTheTray)
{
    // Saved before hiding, so the test can check that the tip returns exactly to it.
    const QString tip = m_window->trayIcon()->tip();
    m_window->ShowWindow(false);
    m_window->receiveDialogMsg(0, QStringLiteral("13800000002"), QStringLiteral("一"));
    m_window->receiveDialogMsg(0, QStringLiteral("13800000002"), QStringLiteral("二"));
    // After two texts arrive while the window is hidden, the tip gains one line with the count 2.
    EXPECT_EQ(m_window->trayIcon()->tip(), tip + QStringLiteral("\n未读消息：2"));
    KVDialog* chat = chatWith(QStringLiteral("13800000002"));
    ASSERT_NE(chat, nullptr);
    // Activating the chat window counts as looking at it. The unread count then drops to zero,
    // which is waited for because it does not happen within the call, and the tip returns to what
    // it was.
    chat->activateWindow();
    ASSERT_TRUE(gui::waitUntil([&] { return m_window->unreadTexts() == 0; }));
    EXPECT_EQ(m_window->trayIcon()->tip(), tip);
}

TEST_F(ChatWindowsTest, SwitchOfUserClosesTheChatWindows)
{
    // Connects the account windows, so the user-switch button runs its full path.
    connectAccountWindows();
    KVDialog* chat = open(QStringLiteral("900900"));
    ASSERT_NE(chat, nullptr);
    // The slot is kept so the engine's entry can be checked directly after the switch.
    const unsigned slot = chat->slot();
    gui::click(*m_window, "changUserBtn");
    ASSERT_TRUE(gui::waitUntil([] { return chatWindows().isEmpty(); }));
    // The switch deletes the main window itself, so the QPointer turns null.
    EXPECT_TRUE(m_window.isNull());
    // Under sipLock, the entry that served the chat must be freed: no peer and no room left.
    std::lock_guard lock(sipLock);
    EXPECT_TRUE(chatEntries[slot].peer.isEmpty());
    EXPECT_EQ(chatEntries[slot].room, nullptr);
    // Registers again as in ChatEnvironment, so later tests find the engine in the same state.
    linphoneRegister("13800000001", "123456", true);
}

// The chat window's own message box on the real path: modal, no owner.
TEST(ChatWindowRealBox, OverlongTextIsRefusedByAModalBox)
{
    // Not a fixture test. It creates the global mainWindow itself without gui::MessageBoxes, so
    // the real QMessageBox path runs.
    installation->clearSettings();
    mainWindow = new KVUI;
    ASSERT_TRUE(mainWindow->Create(nullptr, QStringLiteral("Kelvox网络电话"), 0, 0, 300, 550));
    mainWindow->openCahtDialog(QStringLiteral("13700000099"));
    KVDialog* chat = chatWith(QStringLiteral("13700000099"));
    ASSERT_NE(chat, nullptr);
    // The chat is shown so the box opens over a real window.
    ASSERT_TRUE(gui::showAndWait(*chat));
    QString seenText;
    bool seenModal = false;
    // Starts as chat, not nullptr, so the final check passes only if a box with no parent was
    // actually seen.
    QWidget* seenParent = chat;
    QTimer poll;
    // The modal box runs its own event loop inside the click. A 50 ms timer, firing inside that
    // loop, records the box and accepts it, which lets the click return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seenText = box->text();
            seenModal = box->isModal();
            seenParent = box->parentWidget();
            box->accept();
        }
    });
    poll.start(50);
    gui::control(*chat, "wordEdit")->SetText(QString(401, u'a'));
    gui::click(*chat, "sendChatContentBtn");
    EXPECT_EQ(seenText, QStringLiteral("您输入的内容太长！不能大于400个字"));
    EXPECT_TRUE(seenModal);
    EXPECT_EQ(seenParent, nullptr);
    // Cleaned up by hand, since this test has no fixture TearDown.
    chat->Close(1);
    gui::deleteAllWindows();
    freeChatEntries();
}

} // namespace
