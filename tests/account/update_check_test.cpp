// The update check as the login window opens, against a local service that
// publishes a newer version. The updater itself is a stand-in that only
// records that it was started.
#include "gui_test_kit.h"
#include "local_service.h"
#include "login_win.h"
#include "test_installation.h"

#include <QApplication>
#include <QFile>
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

} // namespace
