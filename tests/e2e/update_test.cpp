// The whole update as a user goes through it: the installed softphone, on a
// display of its own and pointed at a local service that publishes a newer
// package, offers the update as its login window opens; Yes, typed from
// outside, runs the installed updater, which downloads the package, unpacks
// it over the installation and starts the new softphone.
#include "local_service.h"
#include "process_family.h"
#include "virtual_display.h"
#include "zip_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

const std::string kQuestion = "有最新版本，是否升级!";

// The new softphone only records the folder it was started in.
const QByteArray kNewSoftphone = "#!/bin/sh\n"
                                 "pwd -P >started.tmp && mv started.tmp started\n";
const QByteArray kNotes = "1.9：通话更清晰。\n";

constexpr quint32 kUnixHost = 3 << 8;
constexpr quint32 kProgramMode = 0100755;

std::vector<ZipItem> newPackage()
{
    ZipItem program{.name = "kelvoxphone", .data = kNewSoftphone};
    program.versionMadeBy |= kUnixHost;
    program.externalAttributes = kProgramMode << 16;
    return {program, ZipItem{.name = "docs/whatsnew.txt", .data = kNotes}};
}

// The installation as `cmake --install` lays it out, in a folder of its own.
bool install(const QString& folder, std::string& output)
{
    return runProgram(
        {KV_CMAKE_PROGRAM, "--install", KV_BUILD_DIR, "--prefix", folder.toStdString()}, &output);
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray fileData(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitForFile(const QString& path, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!QFile::exists(path)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// Answers the box with the key of its Yes button, Y of "是(&Y)"; a key typed
// before the box took the focus is lost, so it is typed again.
bool answerYes(VirtualDisplay& display, const std::string& box)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        display.pressKey(box, "y");
        for (int check = 0; check < 10; ++check) {
            if (!display.isShown(box))
                return true;
            std::this_thread::sleep_for(100ms);
        }
    }
    return false;
}

class UpdateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        m_installation = QDir(m_work.path()).canonicalPath() + QStringLiteral("/installation");
        // The softphone allows one instance per user: a user name of its own
        // keeps other softphones on this machine out of the test.
        m_user = "kv-e2e-" + QFileInfo(m_work.path()).fileName().toStdString();
        for (const char* folder : {"home", "runtime"})
            QDir(m_work.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(m_work.filePath("runtime"), QFileDevice::ReadOwner |
                                                              QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner);
    }
    void TearDown() override
    {
        // A softphone that was killed leaves its instance socket behind.
        std::error_code ignored;
        std::filesystem::remove("/tmp/kelvoxphone-" + m_user, ignored);
    }

    ProcessFamily::Environment softphoneEnvironment(const VirtualDisplay& display) const
    {
        const std::string work = m_work.path().toStdString();
        return {{"DISPLAY", display.name()},
                {"QT_QPA_PLATFORM", "xcb"},
                {"HOME", work + "/home"},
                {"XDG_RUNTIME_DIR", work + "/runtime"},
                {"USER", m_user},
                {"APPDATA", ""}};
    }
    QString installed(const QString& name) const { return m_installation + "/" + name; }

    QTemporaryDir m_work;
    QString m_installation;
    std::string m_user;
};

TEST_F(UpdateTest, YesUpdatesTheInstallationAndStartsTheNewSoftphone)
{
    std::string installLog;
    ASSERT_TRUE(install(m_installation, installLog)) << installLog;
    LocalService service;
    ASSERT_TRUE(writeFile(installed("servers.conf"), service.serversConf().toUtf8()));
    const QString package = m_work.filePath(QStringLiteral("package.zip"));
    ASSERT_TRUE(writeZip(package, newPackage()));
    ASSERT_TRUE(service.publish("1.9", package.toStdString()));

    VirtualDisplay display;
    ProcessFamily softphone(m_installation.toStdString(), "./kelvoxphone",
                            softphoneEnvironment(display),
                            m_work.filePath(QStringLiteral("programs.log")).toStdString());

    const auto box = display.waitForWindow("提示", kQuestion, 30s);
    ASSERT_TRUE(box) << "windows:\n" << display.describeWindows() << softphone.log();
    ASSERT_TRUE(answerYes(display, *box)) << softphone.log();

    ASSERT_TRUE(waitForFile(installed("started"), 60s))
        << "windows:\n"
        << display.describeWindows() << softphone.log();
    EXPECT_EQ(fileData(installed("started")).trimmed(), m_installation.toUtf8());
    for (const ZipItem& item : newPackage())
        EXPECT_EQ(fileData(installed(QString::fromUtf8(item.name))), item.data) << item.name.data();
    EXPECT_TRUE(QFileInfo(installed("kelvoxphone")).isExecutable());
    EXPECT_FALSE(QFile::exists(installed("update.zip")));

    // The first softphone ended for the update, the updater after starting
    // the new one, which ended after its mark.
    EXPECT_TRUE(softphone.waitUntilEnded(15s)) << softphone.log();
    EXPECT_EQ(softphone.exitCode(), 0);
}

} // namespace
