#pragma once

#include "child_process.h"

#include <chrono>
#include <filesystem>
#include <string>

// A SIP phone for a test: the SIP tests' agent, registered at the local
// service with one account. Commands and events as the agent defines them
// ("call N", "send N TEXT", "hangup"; "registered", "state NAME REASON",
// "incoming ADDRESS", "message FROM TEXT").
class SipAgent
{
public:
    SipAgent(const std::string& user, const std::string& password, int sipPort,
             bool autoAnswer = false);
    ~SipAgent();

    void command(const std::string& line) { m_process.writeLine(line); }
    // The first event that contains the text; empty when none came in time.
    std::string waitFor(const std::string& text,
                        std::chrono::seconds timeout = std::chrono::seconds(15));

private:
    static std::string makeFolder();

    std::string m_folder;
    ChildProcess m_process;
};
