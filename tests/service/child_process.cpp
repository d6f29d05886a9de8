/*
 * Runs a program as a child with its stdin and stdout on pipes, so a test can write command lines
 * to it and read back its answer lines with a timeout. The constructor forks and execs, and
 * readLine buffers partial output between calls. wait reaps the child, and terminate escalates
 * from SIGTERM to SIGKILL; the destructor runs terminate before closing the pipes. runProgram
 * collects output until the child closes stdout or stays silent for a minute, then reports whether
 * it exited with 0.
 */
#include "child_process.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const Environment& environment)
{
    int input[2];
    int output[2];
    // O_CLOEXEC keeps these four descriptors out of the exec'd program. dup2 clears the flag on
    // its copies, so only stdin and stdout survive the exec.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    m_pid = fork();
    if (m_pid == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        // Variables are set in the child only, and they override existing ones of the same name.
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // argv[0] is taken as the path, with no PATH search. If execv returns, the child exits
        // with 127 through _exit, which skips the parent's atexit handlers and stream flushing.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes the child's ends, so reading m_output sees end of file once the child
    // exits.
    close(input[0]);
    close(output[1]);
    m_input = input[1];
    m_output = output[0];
}

ChildProcess::~ChildProcess()
{
    terminate();
    close(m_input);
    close(m_output);
}

void ChildProcess::writeLine(const std::string& line)
{
    const std::string text = line + "\n";
    // A program that went away leaves the test to notice its missing answer.
    [[maybe_unused]] const ssize_t written = write(m_input, text.data(), text.size());
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Buffered lines are served before any new read, so one read that holds several lines
        // feeds several calls.
        if (const auto end = m_buffer.find('\n'); end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The timeout covers the whole call. A partial line stays in m_buffer for the next call.
        if (left <= 0ms)
            return std::nullopt;
        pollfd ready{m_output, POLLIN, 0};
        // A timed-out or failed poll loops back to the deadline check rather than returning at
        // once.
        if (poll(&ready, 1, int(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t size = read(m_output, chunk, sizeof chunk);
        // End of file or a read error ends the call with nullopt, so a final line without a
        // newline is never returned.
        if (size <= 0)
            return std::nullopt;
        m_buffer.append(chunk, std::size_t(size));
    }
}

// Checks every 10 ms with WNOHANG until the deadline. A timeout, death by signal and having no
// child all give -1. After reaping, m_pid is -1, so later waits and terminate do nothing.
int ChildProcess::wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_pid > 0) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

void ChildProcess::terminate()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    // SIGKILL is sent only if the child still runs after 5 s; the blocking waitpid then reaps it.
    if (wait(5s) == -1 && m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

bool runProgram(const std::vector<std::string>& arguments, std::string* output)
{
    ChildProcess program(arguments);
    std::string lines;
    // The 60 s applies to each line, not to the whole run.
    while (const auto line = program.readLine(60s))
        lines += *line + "\n";
    if (output)
        *output = lines;
    return program.wait(60s) == 0;
}
