// The single-instance pipe and the softphone process: second starts, stale
// and foreign socket files, silent clients, and the ways the program ends.
#include "instance_pipe.h"
#include "login_win.h"
#include "paint_manager_ui.h"
#include "sip_core.h"
#include "sip_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The pipe's socket for a USER value, in the folder this environment uses.
QString socketPathFor(const QString& user)
{
    return QFileInfo(QFile::decodeName(instancePipePath())).path() + "/kelvoxphone-" + user;
}

sockaddr_un socketAddress(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(),
                std::min<size_t>(size_t(path.size()), sizeof address.sun_path - 1));
    return address;
}

int connectTo(const QByteArray& path)
{
    const int client = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = socketAddress(path);
    if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(client);
        return -1;
    }
    return client;
}

// A process of the user "nobody" listening on the path; ended with the object.
class ForeignListener
{
public:
    explicit ForeignListener(const QByteArray& path)
    {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            const int server = socket(AF_UNIX, SOCK_STREAM, 0);
            const sockaddr_un address = socketAddress(path);
            const char listening =
                setgid(65534) == 0 && setuid(65534) == 0 &&
                bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                listen(server, 8) == 0;
            [[maybe_unused]] const ssize_t written = write(ready[1], &listening, 1);
            pause();
            _exit(0);
        }
        close(ready[1]);
        m_listening = read(ready[0], &m_listening, 1) == 1 && m_listening;
        close(ready[0]);
    }
    ~ForeignListener()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool listening() const { return m_listening; }

private:
    pid_t m_pid = -1;
    char m_listening = 0;
};

class Softphone
{
public:
    Softphone(const SoftphoneFolder& folder, const QString& user,
              const QStringList& arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("USER", user);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setWorkingDirectory(folder.path());
        m_process.start(KELVOXPHONE, arguments);
        m_process.waitForStarted();
    }
    ~Softphone()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // What it wrote to its standard output and error.
    QByteArray output() { return m_process.readAll(); }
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

TEST_F(InstanceTest, TelephoneLinkHandsItsNumberToTheFirstInstance)
{
    // A first instance started for a link keeps the number for itself.
    setNumberToHandOver(QStringLiteral("900900"));
    ASSERT_TRUE(startInstancePipe());
    setNumberToHandOver(QString());
    EXPECT_EQ(takeHandedNumber(), QStringLiteral("900900"));
    EXPECT_EQ(takeHandedNumber(), QString());

    QWidget window;
    frontWindow = &window;
    int notices = 0;
    setHandedNumberNotice([&] { ++notices; });
    Softphone link(folder, user, {QStringLiteral("tel:+86-138-0000-0002")});
    EXPECT_TRUE(link.endsWithExitCodeZero());
    ASSERT_TRUE(waitUntil([&] { return notices == 1 && window.isVisible(); }));
    EXPECT_EQ(takeHandedNumber(), QStringLiteral("13800000002"));

    // A plain second start carries no number.
    window.hide();
    Softphone plain(folder, user, {QStringLiteral("sip:alice@example.com")});
    EXPECT_TRUE(plain.endsWithExitCodeZero());
    EXPECT_TRUE(waitUntil([&] { return window.isVisible(); }));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(takeHandedNumber(), QString());

    setHandedNumberNotice({});
    stopInstancePipe();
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

TEST_F(InstanceTest, SocketOfAnotherUserIsNeverTakenForTheFirstInstance)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "acting as another user needs root";
    }
    // Without a private runtime folder the socket lies in the shared /tmp.
    qunsetenv("XDG_RUNTIME_DIR");
    const QByteArray path = instancePipePath();
    ASSERT_TRUE(path.startsWith("/tmp/"));
    QFile::remove(QFile::decodeName(path));
    ForeignListener squatter(path);
    ASSERT_TRUE(squatter.listening());

    EXPECT_TRUE(startInstancePipe());
    stopInstancePipe();
}

TEST_F(InstanceTest, ClientThatSaysNothingCannotHoldUpTheExit)
{
    ASSERT_TRUE(startInstancePipe());
    const int silent = connectTo(instancePipePath());
    ASSERT_GE(silent, 0);
    auto stopped = std::async(std::launch::async, stopInstancePipe);
    const bool inTime = stopped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    close(silent); // frees a listener that would wait for it for ever
    stopped.wait();
    EXPECT_TRUE(inTime);
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(instancePipePath())));
}

TEST_F(InstanceTest, EngineStartsOnceAndClosingTheLoginWindowStopsItAndEndsWithZero)
{
    ASSERT_EQ(linphoneInit(), 0);
    LinphoneCore* core = sipCore;
    EXPECT_EQ(linphoneInit(), 0);
    EXPECT_EQ(sipCore, core);

    LoginWin* login = openLoginWindow(false);
    ASSERT_NE(login, nullptr);
    // As the window manager closes it, which is as its close button does.
    QTimer::singleShot(0, login, [login] { login->close(); });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(-1); });
    EXPECT_EQ(CPaintManagerUI::MessageLoop(), 0);
    EXPECT_EQ(sipCore, nullptr);
    EXPECT_FALSE(QFileInfo::exists(socketPathFor(user)));
    delete login;
    linphoneUninit(0);
}

// Without its skins the login window cannot be made: the program ends at once
// with exit code 0 and, like every installed program, writes nothing.
TEST_F(InstanceTest, WithoutItsLoginWindowTheSoftphoneEndsSilently)
{
    ASSERT_TRUE(QFile::remove(folder.path() + "/Skins"));
    Softphone softphone(folder, user);
    EXPECT_TRUE(softphone.endsWithExitCodeZero());
    EXPECT_EQ(softphone.output().toStdString(), "");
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
