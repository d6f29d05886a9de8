#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A program a test starts: its standard input and output are pipes to the
// test, its standard error goes to the test's. Ended (SIGTERM, then SIGKILL)
// when the object goes, also when the test failed.
class ChildProcess
{
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    explicit ChildProcess(const std::vector<std::string>& arguments,
                          const Environment& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void writeLine(const std::string& line);
    // The next line of output; nothing when none came in time or the output ended.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Waits for the program to end by itself; its exit status, or -1.
    int wait(std::chrono::milliseconds timeout);
    void terminate();

private:
    int m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_buffer;
};

// Runs a program to its end; true when it exits with 0. Its output is returned
// in `output` when given.
bool runProgram(const std::vector<std::string>& arguments, std::string* output = nullptr);
