#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A program started as the desktop starts it: in a folder of its own, with
// the environment given and a session bus of its own, its output (and that of everything it starts)
// in a log file. Each process of the family carries a tag in its environment, so the programs that
// it starts detached are found too. Whatever of the family still runs is killed when the object
// goes, also when the test failed.
class ProcessFamily
{
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    ProcessFamily(const std::string& folder, const std::string& program,
                  const Environment& environment, const std::string& logPath);
    ~ProcessFamily();
    ProcessFamily(const ProcessFamily&) = delete;
    ProcessFamily& operator=(const ProcessFamily&) = delete;

    // Process ids of the members still running.
    std::vector<int> running();
    // True once no member runs any more, false when one still runs at the end.
    bool waitUntilEnded(std::chrono::milliseconds timeout);
    // Exit code of the program started first, once it ended normally.
    std::optional<int> exitCode() const { return m_exitCode; }
    std::string log() const;

private:
    void reapFirst();
    void killAll();

    std::string m_tag;
    std::string m_logPath;
    int m_pid = -1;
    std::optional<int> m_exitCode;
};
