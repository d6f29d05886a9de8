// The update check as the login window opens, against a local service that
// publishes a newer version. The updater itself is a stand-in that only
// records that it was started.
#include "gui_test_kit.h"
#include "kvui.h"
#include "local_service.h"
#include "login_win.h"
#include "test_installation.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

LocalService* service = nullptr;
TestInstallation* installation = nullptr;

class UpdateEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        service = new LocalService;
        installation = new TestInstallation(service->serversConf());
        // An empty zip archive is enough: only its announcement matters here.
        QFile package(installation->filePath(QStringLiteral("package.zip")));
        ASSERT_TRUE(package.open(QIODevice::WriteOnly));
        package.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        package.close();
        ASSERT_TRUE(service->publish("1.9", package.fileName().toStdString()));
        QFile updater(installation->filePath(QStringLiteral("update")));
        ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
        updater.write("#!/bin/sh\necho started >update-started\n");
        updater.close();
        updater.setPermissions(updater.permissions() | QFileDevice::ExeOwner);
    }
    void TearDown() override
    {
        delete installation;
        delete service;
    }
};

const auto* const environment = testing::AddGlobalTestEnvironment(new UpdateEnvironment);

// Runs the message loop until the program ends it, or gives up with -1.
int runMessageLoop(int timeoutMs)
{
    QTimer::singleShot(timeoutMs, [] { QCoreApplication::exit(-1); });
    return QApplication::exec();
}

class UpdateCheckTest : public testing::Test
{
protected:
    void SetUp() override { QFile::remove(installation->filePath("update-started")); }

    bool updaterStarted() const
    {
        return gui::waitUntil(
            [] { return QFile::exists(installation->filePath("update-started")); }, 3000);
    }

    gui::MessageBoxes m_boxes;
};

TEST_F(UpdateCheckTest, YesStartsTheUpdaterAndEndsTheProgram)
{
    m_boxes.answerNext(MessageAnswer::Yes);
    QPointer<LoginWin> login = openLoginWindow(false);
    ASSERT_TRUE(m_boxes.waitFor(1));
    const MessageBoxRequest question = m_boxes.last();
    EXPECT_EQ(question.text, QStringLiteral("有最新版本，是否升级!"));
    EXPECT_EQ(question.caption, QStringLiteral("提示"));
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    EXPECT_EQ(question.owner, login.data());
    EXPECT_TRUE(updaterStarted());
    EXPECT_EQ(runMessageLoop(5000), 0);
    delete login.data();
}

TEST_F(UpdateCheckTest, NoKeepsTheLoginWindowOpen)
{
    m_boxes.answerNext(MessageAnswer::No);
    QPointer<LoginWin> login = openLoginWindow(false);
    ASSERT_TRUE(m_boxes.waitFor(1));
    EXPECT_EQ(runMessageLoop(2500), -1);
    EXPECT_FALSE(QFile::exists(installation->filePath("update-started")));
    EXPECT_TRUE(login->isVisible());
    delete login.data();
}

// A login answer that comes while the real update question is open hands
// over at once: the question goes with the login window, taken as No, and
// nothing is left to touch a window that is gone.
TEST(UpdateQuestionTest, LoginAnswerWhileTheQuestionIsOpenClosesIt)
{
    QPointer<LoginWin> login = openLoginWindow(false);
    ASSERT_NE(login, nullptr);
    // Set directly: the question may already block typing.
    gui::control(*login, QStringLiteral("user"))->SetText(QStringLiteral("13800000001"));
    gui::control(*login, QStringLiteral("password"))->SetText(QStringLiteral("123456"));
    // Runs inside the question's own event loop once it is up.
    QPointer<QMessageBox> question;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && !question) {
            question = box;
            EXPECT_EQ(box->text(), QStringLiteral("有最新版本，是否升级!"));
            login->doLogin();
        }
    });
    watch.start(20);
    // Never left hanging should the hand-over not close it.
    QTimer::singleShot(20000, [&] {
        if (question)
            question->reject();
    });

    ASSERT_TRUE(gui::waitUntil([&] { return mainWindow && mainWindow->isVisible(); }, 30000));
    EXPECT_TRUE(gui::waitUntil([&] { return question.isNull(); }, 1000));
    EXPECT_FALSE(login->isVisible());
    EXPECT_FALSE(QFile::exists(installation->filePath("update-started")));
    gui::deleteAllWindows();
}

} // namespace
