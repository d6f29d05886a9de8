// The single-instance pipe and the softphone process: second starts, stale
// socket files, and ending by signal.
#include "instance_pipe.h"
#include "sip_core.h"
#include "sip_test_support.h"
#include "start_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString socketPathFor(const QString& user)
{
    return "/tmp/kelvoxphone-" + user;
}

class Softphone
{
public:
    Softphone(const SoftphoneFolder& folder, const QString& user)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("USER", user);
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(folder.path());
        m_process.start(KELVOXPHONE, {});
        m_process.waitForStarted();
    }
    ~Softphone()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // True when it ended by itself with exit code 0.
    bool endsWithExitCodeZero()
    {
        const bool ended =
            m_process.state() == QProcess::NotRunning || m_process.waitForFinished(20000);
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }

private:
    QProcess m_process;
};

class InstanceTest : public ::testing::Test
{
protected:
    // The user name holds this process's id: a socket file left by an earlier,
    // killed run under the same id would look like a running softphone.
    void SetUp() override
    {
        QFile::remove(socketPathFor(user));
        QFile::remove(socketPathFor(user + "-other"));
    }

    SoftphoneFolder folder;
    const QString user = qEnvironmentVariable("USER");
};

TEST_F(InstanceTest, SecondStartEndsAtOnceAndBringsTheFirstForward)
{
    ASSERT_TRUE(startInstancePipe());
    QWidget window;
    frontWindow = &window;

    Softphone second(folder, user);
    EXPECT_TRUE(second.endsWithExitCodeZero());
    EXPECT_TRUE(waitUntil([&] { return window.isVisible(); }));

    stopInstancePipe();
    stopInstancePipe();
    EXPECT_FALSE(QFileInfo::exists(socketPathFor(user)));
}

TEST_F(InstanceTest, StartsUnderDifferentUsersDoNotMeet)
{
    ASSERT_TRUE(startInstancePipe());
    Softphone other(folder, user + "-other");
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(socketPathFor(user + "-other")); }));
    other.signal(SIGTERM);
    EXPECT_TRUE(other.endsWithExitCodeZero());
    stopInstancePipe();
}

TEST_F(InstanceTest, SocketLeftByACrashedInstanceDoesNotBlockAStart)
{
    const QByteArray path = socketPathFor(user).toUtf8();
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.constData());
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(stale); // the file stays, nobody listens

    ASSERT_TRUE(startInstancePipe());
    Softphone second(folder, user);
    EXPECT_TRUE(second.endsWithExitCodeZero()) << "the new instance must answer";
    stopInstancePipe();
}

TEST_F(InstanceTest, EngineStartsOnceAndTheStartWindowsCloseStopsIt)
{
    ASSERT_EQ(linphoneInit(), 0);
    LinphoneCore* core = sipCore;
    EXPECT_EQ(linphoneInit(), 0);
    EXPECT_EQ(sipCore, core);

    StartWindow window;
    EXPECT_EQ(window.windowTitle(), "登录");
    EXPECT_EQ(window.size(), QSize(300, 550));
    window.show();
    window.close();
    EXPECT_EQ(sipCore, nullptr);
    EXPECT_FALSE(QFileInfo::exists(socketPathFor(user)));
    linphoneUninit(0);
}

class SignalTest : public InstanceTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(SignalTest, EndsTheSoftphoneWithExitCodeZeroAndNothingLeft)
{
    Softphone softphone(folder, user);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(socketPathFor(user)); }));
    softphone.signal(GetParam());
    EXPECT_TRUE(softphone.endsWithExitCodeZero());
    EXPECT_FALSE(QFileInfo::exists(socketPathFor(user)));
    // The engine kept its files beside "sipphonerc", none in the home folder.
    EXPECT_TRUE(QFileInfo::exists(folder.path() + "/linphone.db"));
    EXPECT_FALSE(QFileInfo::exists(folder.homePath() + "/.local/share/linphone"));
}

INSTANTIATE_TEST_SUITE_P(TerminateAndInterrupt, SignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
