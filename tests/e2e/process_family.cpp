/*
 * Starts a program under dbus-run-session in a given folder, with stdin from /dev/null and stdout
 * and stderr going to a log file. The processes it starts are tracked by a
 * KV_PROCESS_FAMILY=logPath entry added to the environment, and they are found as long as they
 * keep that entry. Members are found by scanning /proc for processes whose environment holds that
 * exact entry and that are not zombies, so detached processes are found too. running first reaps
 * the forked child without blocking, so its exit code is kept, and waitUntilEnded polls running.
 * The destructor sends SIGKILL to members until none is found or 10 s pass, then waits for the
 * forked child.
 */
#include "process_family.h"

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace std::chrono_literals;

namespace {

// The tag's value is the log path, so families with different logs carry different tags.
const std::string kTagName = "KV_PROCESS_FAMILY";

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty, which the callers treat as not tagged and not
    // running.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The environment a child gets: the test's own, with the given names set.
std::vector<std::string> childEnvironment(const ProcessFamily::Environment& changes)
{
    // The map keeps each name once, lets the changes override inherited values and yields the
    // variables sorted by name. Entries without '=' are dropped.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : changes)
        variables[name] = value;
    std::vector<std::string> result;
    for (const auto& [name, value] : variables)
        result.push_back(name + "=" + value);
    return result;
}

// A process that ended but was not waited for yet, or that went away while
// it was looked at, no longer runs.
bool isRunning(const std::string& processFolder)
{
    // The stat line reads 'pid (name) state ...'. Searching from the last ')' copes with names
    // that contain parentheses, and the state letter sits two characters after it. 'Z' is a
    // zombie; an unreadable or short line also counts as not running.
    const std::string stat = fileText(processFolder + "/stat");
    const auto nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] != 'Z';
}

bool carriesTag(const std::string& processFolder, const std::string& tag)
{
    const std::string environment = fileText(processFolder + "/environ");
    std::size_t start = 0;
    while (start < environment.size()) {
        // The environ file holds NUL-separated entries. Each one is compared whole, so an entry
        // that merely starts with the tag does not match.
        std::size_t end = environment.find('\0', start);
        if (end == std::string::npos)
            end = environment.size();
        if (environment.compare(start, end - start, tag) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

ProcessFamily::ProcessFamily(const std::string& folder, const std::string& program,
                             const Environment& environment, const std::string& logPath)
    : m_tag(kTagName + "=" + logPath), m_logPath(logPath)
{
    Environment changes = environment;
    changes.emplace_back(kTagName, logPath);
    const std::vector<std::string> variables = childEnvironment(changes);
    // envp points into variables, so variables must outlive the execve call. Both are built before
    // fork, leaving the child only dup2, chdir, execve and _exit.
    std::vector<char*> envp;
    for (const std::string& variable : variables)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    // A session bus of its own, as a desktop session gives: without one, the
    // bus that a program's start may autolaunch would outlive the family.
    char* const argv[] = {const_cast<char*>("/usr/bin/dbus-run-session"), const_cast<char*>("--"),
                          const_cast<char*>(program.c_str()), nullptr};

    // Both descriptors are close-on-exec. The copies that dup2 makes in the child are not, so only
    // the standard streams reach the program.
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (log < 0 || input < 0)
        throw std::runtime_error("cannot open the log file");
    m_pid = fork();
    if (m_pid == 0) {
        dup2(input, STDIN_FILENO);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        // If the folder cannot be entered or execve fails, the child exits with 127. _exit skips
        // the destructors and the buffer flushing inherited from the parent.
        if (chdir(folder.c_str()) == 0)
            execve(argv[0], argv, envp.data());
        _exit(127);
    }
    // The parent closes its copies at once; only the child keeps the log and /dev/null open.
    close(log);
    close(input);
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
}

ProcessFamily::~ProcessFamily()
{
    killAll();
}

std::vector<int> ProcessFamily::running()
{
    // Reaping here records the exit code of the forked child and lets its zombie go once it has
    // ended.
    reapFirst();
    std::vector<int> members;
    DIR* processes = opendir("/proc");
    if (!processes)
        return members;
    while (const dirent* entry = readdir(processes)) {
        const std::string name = entry->d_name;
        // Only all-digit names in /proc are processes, so '.', '..' and the other entries are
        // skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string folder = "/proc/" + name;
        // A process may end between the two reads. Its files then read empty, and it is left out.
        if (carriesTag(folder, m_tag) && isRunning(folder))
            members.push_back(std::stoi(name));
    }
    closedir(processes);
    return members;
}

bool ProcessFamily::waitUntilEnded(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls every 50 ms. The loop checks at least once, so a zero timeout reports the current
    // state.
    while (!running().empty()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::string ProcessFamily::log() const
{
    return fileText(m_logPath);
}

void ProcessFamily::reapFirst()
{
    int status = 0;
    // WNOHANG returns at once while the child still runs. Setting m_pid to -1 prevents waiting on
    // that pid again after it may have been reused.
    if (m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        // Only a normal exit sets m_exitCode; a child ended by a signal leaves it empty.
        if (WIFEXITED(status))
            m_exitCode = WEXITSTATUS(status);
    }
}

void ProcessFamily::killAll()
{
    // Members may start others while they are being killed: repeat until
    // none is left.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Each pass kills every member found, then rescans after 20 ms. After 10 s it gives up even if
    // members remain.
    for (std::vector<int> members = running(); !members.empty(); members = running()) {
        for (int pid : members)
            kill(pid, SIGKILL);
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(20ms);
    }
    // A blocking wait collects the forked child in case running has not reaped it yet.
    if (m_pid > 0)
        waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}
