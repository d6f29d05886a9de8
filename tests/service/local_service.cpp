#include "local_service.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// Runs the service program with the given arguments; its standard output
// goes to the returned pipe end (or is inherited when none is asked for).
int spawn(const std::vector<std::string>& arguments, int* outputPipe)
{
    int fds[2] = {-1, -1};
    if (outputPipe && pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        if (outputPipe) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (outputPipe) {
        close(fds[1]);
        *outputPipe = fds[0];
    }
    return pid;
}
} // namespace

LocalService::LocalService()
{
    char folder[] = "/tmp/kv-service-test.XXXXXX";
    if (!mkdtemp(folder))
        throw std::runtime_error("cannot create a data folder");
    m_dataFolder = folder;
    int output = -1;
    m_pid =
        spawn({KV_SERVICE_PROGRAM, "--data", m_dataFolder, "--api-port", "0", "--web-port", "0"},
              &output);
    // The service prints its ports once both sockets listen.
    FILE* stream = fdopen(output, "r");
    char line[128] = {};
    const bool started = fgets(line, sizeof line, stream) &&
                         std::sscanf(line, "listening api=%d web=%d", &m_apiPort, &m_webPort) == 2;
    fclose(stream);
    if (!started) {
        stop();
        throw std::runtime_error("kelvox-service did not start");
    }
}

LocalService::~LocalService()
{
    stop();
}

void LocalService::stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_dataFolder, ignored);
}

QString LocalService::serversConf() const
{
    const QString api = QStringLiteral("127.0.0.1:%1").arg(m_apiPort);
    const QString web = QStringLiteral("127.0.0.1:%1").arg(m_webPort);
    return QStringLiteral("AccountApiServer=%1\nMessageServer=%1\nWapServer=%2\nWebSite=%2\n"
                          "PayServer=%2\nNumberLocationServer=%2\n")
        .arg(api, web);
}

bool LocalService::publish(const std::string& version, const std::string& zipPath) const
{
    const int pid =
        spawn({KV_SERVICE_PROGRAM, "--data", m_dataFolder, "--publish", version, zipPath}, nullptr);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
