/*
 * Starts and stops the processes behind LocalService. These are kelvox-service on ports the system
 * picks and, with WithSip, a SIP server run through a script plus the network simulator, all
 * sharing one temporary data folder. The constructor creates the folder, starts the web service
 * and then SIP. Any throw runs stop() before it is rethrown, because the destructor does not run
 * for a half-built object. stop() tears down the simulator first, then the SIP server, the web
 * service and the folder.
 */
#include "local_service.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace std::chrono_literals;

LocalService::LocalService(Parts parts)
{
    // mkdtemp replaces the Xs in place, so the template must be a writable array.
    char folder[] = "/tmp/kv-service-test.XXXXXX";
    if (!mkdtemp(folder))
        throw std::runtime_error("cannot create a data folder");
    m_dataFolder = folder;
    try {
        startWeb();
        if (parts == Parts::WithSip)
            startSip();
    } catch (...) {
        stop();
        throw;
    }
}

LocalService::~LocalService()
{
    stop();
}

void LocalService::startWeb()
{
    m_web = std::make_unique<ChildProcess>(std::vector<std::string>{
        KV_SERVICE_PROGRAM, "--data", m_dataFolder, "--api-port", "0", "--web-port", "0"});
    // The service prints its ports once both sockets listen.
    const auto line = m_web->readLine(10s);
    // Both ports come only from this first line. No line within ten seconds, or fewer than two
    // parsed numbers, aborts the start.
    if (!line || std::sscanf(line->c_str(), "listening api=%d web=%d", &m_apiPort, &m_webPort) != 2)
        throw std::runtime_error("kelvox-service did not start");
}

bool LocalService::launchSipServer(int port)
{
    std::string chosen;
    // This is set before the script runs, so stop() also asks it to stop a server that failed
    // partway.
    m_sipStarted = true;
    if (!runProgram({KV_SIP_SERVER_SCRIPT, "start", "--dir", m_dataFolder + "/sip", "--db",
                     databasePath(), "--port", std::to_string(port)},
                    &chosen))
        return false;
    // The script's output is taken as the chosen port; atoi stops at the first non-digit, so a
    // trailing newline does no harm.
    m_sipPort = std::atoi(chosen.c_str());
    return true;
}

void LocalService::stopSipServer()
{
    runProgram({KV_SIP_SERVER_SCRIPT, "stop", "--dir", m_dataFolder + "/sip"});
}

void LocalService::startSipServer()
{
    // This reuses the port learned at the first start, so the simulator, still pointed at it,
    // reaches the server again.
    if (!launchSipServer(m_sipPort))
        throw std::runtime_error("kamailio did not start again");
}

void LocalService::startSip()
{
    if (!launchSipServer(0))
        throw std::runtime_error("kamailio did not start");
    // The engine keeps files under HOME and XDG_RUNTIME_DIR too.
    const std::string home = m_dataFolder + "/home";
    std::filesystem::create_directories(home);
    m_network = std::make_unique<ChildProcess>(
        std::vector<std::string>{KV_NETSIM_PROGRAM, "--data", m_dataFolder, "--sip",
                                 "127.0.0.1:" + std::to_string(m_sipPort)},
        ChildProcess::Environment{{"HOME", home}, {"XDG_RUNTIME_DIR", home}});
    const auto line = m_network->readLine(20s);
    // An empty optional never equals a string, so a timeout throws too.
    if (line != "registered")
        throw std::runtime_error("the network simulator did not register");
}

void LocalService::stop()
{
    m_network.reset();
    if (m_sipStarted)
        stopSipServer();
    m_sipStarted = false;
    m_web.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_dataFolder, ignored);
}

std::string LocalService::voiceMenuKeys(const std::string& number) const
{
    std::ifstream log(m_dataFolder + "/netsim/voice-menu.log");
    std::string keys;
    std::string called;
    char key = 0;
    // The log is read as pairs of called number and one key character. A missing file gives an
    // empty string.
    while (log >> called >> key) {
        if (called == number)
            keys += key;
    }
    return keys;
}

QString LocalService::serversConf() const
{
    const QString api = QStringLiteral("127.0.0.1:%1").arg(m_apiPort);
    const QString web = QStringLiteral("127.0.0.1:%1").arg(m_webPort);
    QString text = QStringLiteral("AccountApiServer=%1\nMessageServer=%1\nWapServer=%2\n"
                                  "WebSite=%2\nPayServer=%2\nNumberLocationServer=%2\n")
                       .arg(api, web);
    // The SipServer line is added only once a SIP port is known, so a web-only service leaves it
    // out.
    if (m_sipPort > 0)
        text += QStringLiteral("SipServer=127.0.0.1:%1\n").arg(m_sipPort);
    return text;
}

bool LocalService::publish(const std::string& version, const std::string& zipPath) const
{
    return runProgram({KV_SERVICE_PROGRAM, "--data", m_dataFolder, "--publish", version, zipPath});
}

bool LocalService::forceResult(const std::string& path, const std::string& result) const
{
    return runProgram({KV_SERVICE_PROGRAM, "--data", m_dataFolder, "--force-result", path, result});
}
