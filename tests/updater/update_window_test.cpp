/*
 * Drives the real update window against a loopback message server, a temporary install folder and
 * a recorder of message boxes. SetUp builds the folder with a fake softphone script and starts the
 * server. Each test then calls openWindow and lets runProgramLoop end the run, and checks the
 * boxes, controls and files it leaves. The server answers from the fixture's fields when each
 * request comes in, so a test sets m_versionAnswer, m_package or m_silentVersionServer before
 * openWindow. Which softphone was started shows only in the file its script writes.
 */
#include "gui_test_kit.h"
#include "loopback_http_server.h"
#include "paint_manager_ui.h"
#include "progress_ui.h"
#include "update_window.h"
#include "zip_writer.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Kept apart from the exit code 0 that every finished run here is expected to give, so a run still
// going is told from one that ended.
constexpr int kNotEnded = -100;
const QString kStartedFile = "started.txt";

// Runs the event loop as the program's entry does: its exit code, or
// kNotEnded when nothing ended it within the time.
int runProgramLoop(int timeoutMs)
{
    QTimer timeout;
    timeout.setSingleShot(true);
    // Whichever comes first ends exec: the window's own exit with its code, or this timer with
    // kNotEnded. The timer is local, so it cannot fire into a later loop.
    QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(kNotEnded); });
    timeout.start(timeoutMs);
    return QCoreApplication::exec();
}

// Stands in for the user's browser.
class Browser : public QObject
{
    Q_OBJECT

public:
    // Sends QDesktopServices::openUrl for http URLs to the slot named "open" instead of a browser.
    // That slot is looked up by name, so it must stay a slot of a Q_OBJECT, which needs the moc
    // include at the end of the file. The destructor removes the handler so it never points at a
    // destroyed object.
    Browser() { QDesktopServices::setUrlHandler("http", this, "open"); }
    ~Browser() override { QDesktopServices::unsetUrlHandler("http"); }

    QStringList opened;

public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    // Trimming drops the newline that echo writes. A missing file gives an empty array, so
    // waitUntil keeps polling until the started script has written it.
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// A softphone that only notes which one of them was started.
QByteArray fakeSoftphone(const QByteArray& which)
{
    // Writes into started.txt relative to the folder current when it runs, which SetUp makes the
    // install folder. For example, "old" gives "#!/bin/sh\necho old > started.txt\n".
    return "#!/bin/sh\necho " + which + " > " + kStartedFile.toUtf8() + "\n";
}

// The window runs in "install" of a temporary folder, with the skins of the
// sources, the old fake softphone, and a message server on loopback.
class UpdateWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        const QString install = m_temp.filePath("install");
        ASSERT_TRUE(QDir().mkpath(install + "/KVPhone"));
        // The skins are linked rather than copied from KV_SKINS_DIR, so the window finds them
        // under "Skins" in the install folder.
        ASSERT_TRUE(QFile::link(KV_SKINS_DIR, install + "/Skins"));
        QFile softphone(install + "/kelvoxphone");
        ASSERT_TRUE(softphone.open(QIODevice::WriteOnly));
        softphone.write(fakeSoftphone("old"));
        softphone.close();
        // Without the owner's execute bit the script could not be started.
        softphone.setPermissions(softphone.permissions() | QFile::ExeOwner);
        // The window works relative to the current folder, so it is switched to the install
        // folder. The old one is saved for TearDown.
        m_previousFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(install));

        m_server = std::make_unique<LoopbackHttpServer>(
            [this](const LoopbackHttpServer::Request& request) { return answer(request); });
    }
    void TearDown() override
    {
        // The server first: it lets go of a worker waiting for an answer.
        m_server.reset();
        m_window.reset();
        // Restored before m_temp is destroyed with the fixture and removes the folder that was
        // current.
        QDir::setCurrent(m_previousFolder);
    }

    std::optional<std::string> answer(const LoopbackHttpServer::Request& request) const
    {
        if (request.target.starts_with("/msglist")) {
            // No answer at all keeps the worker waiting for the version reply, which holds the
            // window in its working state for the close-rules test.
            if (m_silentVersionServer)
                return std::nullopt;
            return LoopbackHttpServer::response(200, m_versionAnswer);
        }
        if (request.target == "/update.zip")
            return LoopbackHttpServer::response(200, m_package);
        // Every other target is a 404, for example "/gone.zip" in the failed-download test.
        return LoopbackHttpServer::response(404, "<html>404 Not Found</html>");
    }

    void offerPackageAt(const std::string& target)
    {
        // Replaces the default answer, which has result 0 and no address and so stands for "no
        // newer version".
        m_versionAnswer = R"({"update_addr":")" + m_server->url(target) + R"("})";
    }

    update& openWindow()
    {
        UpgradeOptions options;
        options.endpoints =
            Endpoints::fromText(QString("MessageServer=127.0.0.1:%1\nWebSite=www.example.test\n")
                                    .arg(m_server->port()));
        m_window = std::make_unique<update>(options);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only return from functions
        // returning void.
        EXPECT_TRUE(m_window->Create(nullptr, "Kelvox电话升级", 0, 0, 300, 550));
        EXPECT_TRUE(gui::showAndWait(*m_window));
        return *m_window;
    }

    // Keeps the window from finishing by itself, for the close rules.
    void stopDoneTimer()
    {
        // The timer is registered on the "showtext" control, so it is killed through that control.
        m_window->paintManager().KillTimer(gui::control(*m_window, "showtext"));
    }

    QTemporaryDir m_temp;
    QString m_previousFolder;
    std::string m_versionAnswer = R"({"result":"0"})";
    std::string m_package;
    bool m_silentVersionServer = false;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<update> m_window;
    // Takes the place of shown message boxes. Tests read them through shown() and last() and
    // choose the answer to the next one with answerNext.
    gui::MessageBoxes m_boxes;
};

TEST_F(UpdateWindowTest, NoNewerVersionStartsTheSoftphoneAndEnds)
{
    update& window = openWindow();
    EXPECT_EQ(gui::control(window, "mainTitle")->GetText(), "Kelvox网络电话升级");
    // With the default version answer the window ends by itself. The 10 s only bounds a hang.
    EXPECT_EQ(runProgramLoop(10000), 0);

    ASSERT_EQ(m_boxes.shown().size(), 1);
    EXPECT_EQ(m_boxes.last().text, "已经是最新版本！");
    EXPECT_EQ(m_boxes.last().caption, "提示");
    EXPECT_EQ(m_boxes.last().owner, &window);
    // The softphone runs as its own process and may write its file after the loop has ended, hence
    // the polling.
    EXPECT_TRUE(gui::waitUntil([] { return fileContent(kStartedFile) == "old"; }));
}

TEST_F(UpdateWindowTest, UpdateUnpacksAndStartsTheNewSoftphone)
{
    const QString package = m_temp.filePath("package.zip");
    // The Unix mode 0755 sits in the high 16 bits of the external attributes, and host 3 in
    // versionMadeBy marks it as a Unix mode, so the unpacked script can run. The second entry
    // tests a file inside a folder.
    ASSERT_TRUE(writeZip(package, {{.name = "kelvoxphone",
                                    .data = fakeSoftphone("new"),
                                    .externalAttributes = 0100755u << 16,
                                    .versionMadeBy = 3 << 8 | 30},
                                   {.name = "sound/msg.wav", .data = QByteArray(20000, 'w')}}));
    QFile packageFile(package);
    ASSERT_TRUE(packageFile.open(QIODevice::ReadOnly));
    // The bytes are served at "/update.zip", the address offerPackageAt puts in the version
    // answer.
    m_package = packageFile.readAll().toStdString();
    offerPackageAt("/update.zip");

    update& window = openWindow();
    EXPECT_EQ(runProgramLoop(10000), 0);

    // A successful update shows no box at all.
    EXPECT_TRUE(m_boxes.shown().isEmpty());
    EXPECT_EQ(gui::control(window, "showtext")->GetText(), "升级完成");
    EXPECT_EQ(gui::control<CProgressUI>(window, "download_progress")->GetValue(), 100);
    EXPECT_EQ(QFileInfo("sound/msg.wav").size(), 20000);
    // The downloaded package is removed once it is unpacked.
    EXPECT_FALSE(QFileInfo::exists("update.zip"));
    EXPECT_TRUE(gui::waitUntil([] { return fileContent(kStartedFile) == "new"; }));
}

TEST_F(UpdateWindowTest, FailedDownloadOpensTheWebSiteAndStartsTheSoftphone)
{
    Browser browser;
    // The 404 makes the download fail, which gives the fallback box and a visit to the site.
    offerPackageAt("/gone.zip");
    openWindow();
    EXPECT_EQ(runProgramLoop(10000), 0);

    ASSERT_EQ(m_boxes.shown().size(), 1);
    EXPECT_EQ(m_boxes.last().text, "自动升级失败，请登录www.example.test下载最新版本安装即可");
    EXPECT_EQ(browser.opened, QStringList{"http://www.example.test/"});
    EXPECT_TRUE(gui::waitUntil([] { return fileContent(kStartedFile) == "old"; }));
}

TEST_F(UpdateWindowTest, WhileWorkingCloseIsRefusedAndCancelAsks)
{
    // The version request never gets an answer, so every close below comes while the window is
    // still working.
    m_silentVersionServer = true;
    update& window = openWindow();
    gui::click(window, "closebtn");
    gui::click(window, "closeBtn2");
    // Each of the three ways to close, two buttons and the window close, is refused with the same
    // box.
    window.close(); // as the window manager closes it (Alt+F4)
    ASSERT_EQ(m_boxes.shown().size(), 3);
    for (const MessageBoxRequest& box : m_boxes.shown())
        EXPECT_EQ(box.text, "程序正在升级中，不能关闭此窗口");
    EXPECT_TRUE(window.isVisible());

    // The next cancel box is answered No, so the run must go on: the loop is still running after
    // 300 ms and no cancel is recorded.
    m_boxes.answerNext(MessageAnswer::No);
    gui::click(window, "cancel_update");
    EXPECT_EQ(m_boxes.last().text, "软件在升级中，确定要取消升级吗？");
    EXPECT_EQ(m_boxes.last().buttons, MessageButtons::YesNo);
    EXPECT_EQ(runProgramLoop(300), kNotEnded);
    EXPECT_FALSE(window.cancelRequested());

    // Answered Yes, the cancel ends the program with 0 without starting any softphone.
    m_boxes.answerNext(MessageAnswer::Yes);
    gui::click(window, "cancel_update");
    EXPECT_EQ(runProgramLoop(5000), 0);
    EXPECT_TRUE(window.cancelRequested());
    EXPECT_FALSE(QFileInfo::exists(kStartedFile));
}

TEST_F(UpdateWindowTest, EmptyVersionAnswerKeepsTheWindowUntilCancelled)
{
    m_versionAnswer = "";
    update& window = openWindow();
    EXPECT_TRUE(gui::waitForText(window, "showtext", "升级失败...."));
    // The failure box is waited for before the loop runs, and the failure leaves the window open.
    ASSERT_TRUE(m_boxes.waitFor(1));
    EXPECT_EQ(m_boxes.last().text, "升级失败");

    // The one-second check runs and finds nothing to do.
    EXPECT_EQ(runProgramLoop(1500), kNotEnded);
    // Even after the failure, close stays refused; only cancel ends this run.
    gui::click(window, "closebtn");
    EXPECT_EQ(m_boxes.last().text, "程序正在升级中，不能关闭此窗口");
    EXPECT_TRUE(window.isVisible());

    m_boxes.answerNext(MessageAnswer::Yes);
    gui::click(window, "cancel_update");
    EXPECT_EQ(runProgramLoop(5000), 0);
    EXPECT_FALSE(QFileInfo::exists(kStartedFile));
}

TEST_F(UpdateWindowTest, CloseOnceDoneEndsWithoutStartingTheSoftphone)
{
    update& window = openWindow();
    // Without the done timer only the close button can end this run, so the test can show that
    // closing a finished upgrade does not start the softphone.
    stopDoneTimer();
    ASSERT_TRUE(gui::waitUntil([&] { return window.isUpgradeDone(); }));
    gui::click(window, "closebtn");
    EXPECT_EQ(runProgramLoop(5000), 0);
    EXPECT_EQ(m_boxes.shown().size(), 1); // only "已经是最新版本！"
    EXPECT_FALSE(QFileInfo::exists(kStartedFile));
}

TEST_F(UpdateWindowTest, MaximizeAndRestoreSwapTheirButtons)
{
    update& window = openWindow();
    stopDoneTimer();
    // The two buttons swap visibility each time the window changes between maximized and restored.
    gui::click(window, "maxbtn");
    EXPECT_TRUE(gui::waitUntil([&] { return window.isMaximized(); }));
    EXPECT_FALSE(gui::control(window, "maxbtn")->IsVisible());
    EXPECT_TRUE(gui::control(window, "restorebtn")->IsVisible());

    gui::click(window, "restorebtn");
    EXPECT_TRUE(gui::waitUntil([&] { return !window.isMaximized(); }));
    EXPECT_TRUE(gui::control(window, "maxbtn")->IsVisible());
    EXPECT_FALSE(gui::control(window, "restorebtn")->IsVisible());
}
} // namespace

#include "update_window_test.moc"
