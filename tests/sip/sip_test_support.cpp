/*
 * Helpers shared by the SIP test programs: a polling wait, a loopback port probe, accounts added
 * through the test server's script, and two kinds of far end run as child processes. FarEnd drives
 * sip_test_agent with command lines and keeps every event line it reads, with a cursor that
 * waitFor moves forward while saw looks at them all. SippFarEnd registers with one sipp run, then
 * plays a scenario with a second run from the same port. SoftphoneFolder points HOME,
 * XDG_RUNTIME_DIR, USER and the current folder into a temporary folder. SoftphoneEngine starts the
 * engine there once per process, and runSoftphoneTests creates the Qt application before gtest
 * runs.
 */
#include "sip_test_support.h"

#include "sip_core.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

QString serverFolder()
{
    return KV_SIP_SERVER_DIR;
}

// Arguments both sipp runs share: one call, loopback address, no keyboard input; callers append
// the rest.
QStringList sippArguments(const QString& scenario, int port)
{
    return {"-sf",     sippScenario(scenario),
            "-p",      QString::number(port),
            "-i",      "127.0.0.1",
            "-m",      "1",
            "-nostdin"};
}

// A file that cannot be opened is skipped without an error.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
    }
}

} // namespace

// Binding to port 0 lets the kernel pick a free port, getsockname reads it back, and the socket is
// closed before the number is returned.
int freeUdpPort()
{
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    return ntohs(address.sin_port);
}

QString sippScenario(const QString& name)
{
    return QString(KV_SIP_SCENARIOS) + "/" + name + ".xml";
}

// The condition is checked before any sleep, so one that already holds returns at once. Each 10 ms
// round also runs pending Qt events when an application exists, so queued signals are delivered
// while waiting.
bool waitUntil(const std::function<bool()>& condition, int guardMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Surrounding whitespace is trimmed, so a trailing newline in the file is fine; a missing or
// non-numeric file gives 0.
int TestSipServer::port()
{
    QFile file(serverFolder() + "/port");
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

// "139" plus random digits up to the length: the default 11 adds eight. The password is "pw-" plus
// the last six digits, e.g. 13912345678 gives pw-345678. If the script fails, a test failure is
// recorded but the account is still returned.
SipAccount TestSipServer::addAccount(int digits)
{
    QString number = "139";
    while (number.size() < digits) {
        number += QString::number(QRandomGenerator::global()->bounded(10));
    }
    const SipAccount account{number, "pw-" + number.right(6)};
    const int result = QProcess::execute(
        QString(KV_SIP_SERVER_SCRIPT),
        {"add-user", serverFolder() + "/sip.sqlite", account.number, account.password});
    if (result != 0) {
        ADD_FAILURE() << "could not add account " << account.number.toStdString();
    }
    return account;
}

// HOME points into the far end's own folder so its files stay there. Its stderr goes to the test's
// output, while stdout is read as events. The constructor waits for "registered", which consumes
// that event; a timeout is not reported here.
FarEnd::FarEnd(const SipAccount& account, bool autoAnswer) : m_account(account)
{
    QStringList arguments{"--user",     account.number,
                          "--password", account.password,
                          "--server",   QString("127.0.0.1:%1").arg(TestSipServer::port()),
                          "--dir",      m_folder.path()};
    if (autoAnswer) {
        arguments << "--answer";
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_folder.path());
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QString(KV_SIP_AGENT), arguments);
    m_process.waitForStarted();
    waitFor("registered");
}

// The agent gets five seconds to quit before it is killed.
FarEnd::~FarEnd()
{
    command("quit");
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void FarEnd::command(const QString& line)
{
    m_process.write(line.toUtf8() + '\n');
    m_process.waitForBytesWritten();
}

void FarEnd::readEvents()
{
    while (m_process.canReadLine()) {
        m_events << QString::fromUtf8(m_process.readLine()).trimmed();
    }
}

// Each round waits up to 10 ms for output, then scans from the cursor. Lines passed over are
// consumed as well, so a later waitFor never finds an event skipped earlier; saw still does. On
// timeout the result is empty.
QString FarEnd::waitFor(const QString& prefix, int guardMs)
{
    QString found;
    waitUntil(
        [&] {
            m_process.waitForReadyRead(10);
            readEvents();
            for (; m_consumed < m_events.size(); ++m_consumed) {
                if (m_events[m_consumed].startsWith(prefix)) {
                    found = m_events[m_consumed++];
                    return true;
                }
            }
            return false;
        },
        guardMs);
    return found;
}

bool FarEnd::saw(const QString& prefix)
{
    readEvents();
    for (const QString& event : m_events) {
        if (event.startsWith(prefix)) {
            return true;
        }
    }
    return false;
}

// The runtime folder is owner-only. USER carries the process id, so each test process is a
// distinct user. APPDATA is unset so the engine takes the "sipphonerc" written here in the current
// folder.
SoftphoneFolder::SoftphoneFolder()
{
    QDir().mkpath(homePath());
    QDir().mkpath(m_folder.filePath("runtime"));
    QFile::setPermissions(m_folder.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", homePath().toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_folder.filePath("runtime").toUtf8());
    qputenv("USER", QString("kvtest-%1").arg(QCoreApplication::applicationPid()).toUtf8());
    qunsetenv("APPDATA");
    // The softphone opens its login window from the skins; its update check
    // goes to a port where nobody listens.
    QFile::link(KV_SKINS_DIR, m_folder.filePath("Skins"));
    writeFile(m_folder.filePath("servers.conf"),
              QString("SipServer=127.0.0.1:%1\nMessageServer=127.0.0.1:1\n")
                  .arg(TestSipServer::port())
                  .toUtf8());
    // No sound card here: the engine falls back to files; its echo canceller
    // has nothing to do.
    writeFile(m_folder.filePath("sipphonerc"), "[sound]\nechocancellation=0\n");
    QDir::setCurrent(m_folder.path());
}

QString FarEnd::transcript()
{
    readEvents();
    return m_events.join(" | ");
}

// Both sipp runs use the same local port, so the registration's contact port is where the scenario
// listens. The registration gets up to 20 s, and its outcome is not checked.
SippFarEnd::SippFarEnd(const SipAccount& account, const QString& scenario) : m_account(account)
{
    const int port = freeUdpPort();
    const QString server = QString("127.0.0.1:%1").arg(TestSipServer::port());
    QProcess registration;
    registration.setWorkingDirectory(m_folder.path());
    registration.start("sipp", sippArguments("register", port)
                                   << "-s" << account.number << "-au" << account.number << "-ap"
                                   << account.password << server);
    registration.waitForFinished(20000);
    m_process.setWorkingDirectory(m_folder.path());
    m_process.start("sipp", sippArguments(scenario, port));
    m_process.waitForStarted();
}

SippFarEnd::~SippFarEnd()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

// Waits up to 20 s; true only for a normal exit with code 0.
bool SippFarEnd::finished()
{
    const bool ended =
        m_process.state() == QProcess::NotRunning || m_process.waitForFinished(20000);
    return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

// The folder and its environment must exist before the engine starts, because the engine reads its
// files from the current folder.
void SoftphoneEngine::SetUp()
{
    m_folder = std::make_unique<SoftphoneFolder>();
    ASSERT_EQ(linphoneInit(), 0);
}

// Teardown runs in reverse order: the engine stops before its folder is removed.
void SoftphoneEngine::TearDown()
{
    linphoneUninit(0);
    m_folder.reset();
}

// The application exists before any test runs, so waitUntil can pump its events; gtest takes
// ownership of the environment.
int runSoftphoneTests(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new SoftphoneEngine);
    return RUN_ALL_TESTS();
}
