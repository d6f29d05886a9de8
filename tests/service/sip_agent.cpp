/*
 * Runs one SIP agent process per object. Each has its own temporary folder, which also serves as
 * its HOME and XDG_RUNTIME_DIR. The folder is created in the initializer list before the process
 * starts, which works because m_folder is declared before m_process. The destructor asks the agent
 * to quit, waits up to five seconds, then terminates it and removes the folder.
 */
#include "sip_agent.h"

#include <cstdlib>
#include <stdexcept>

SipAgent::SipAgent(const std::string& user, const std::string& password, int sipPort,
                   bool autoAnswer)
    : m_folder(makeFolder()),
      m_process(
          [&] {
              std::vector<std::string> arguments{KV_SIP_AGENT_PROGRAM,
                                                 "--user",
                                                 user,
                                                 "--password",
                                                 password,
                                                 "--server",
                                                 "127.0.0.1:" + std::to_string(sipPort),
                                                 "--dir",
                                                 m_folder};
              if (autoAnswer)
                  arguments.push_back("--answer");
              return arguments;
          }(),
          {{"HOME", m_folder}, {"XDG_RUNTIME_DIR", m_folder}})
{
}

SipAgent::~SipAgent()
{
    m_process.writeLine("quit");
    m_process.wait(std::chrono::seconds(5));
    m_process.terminate();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string SipAgent::makeFolder()
{
    char folder[] = "/tmp/kv-sip-agent.XXXXXX";
    if (!mkdtemp(folder))
        throw std::runtime_error("cannot create the agent's folder");
    return folder;
}

std::string SipAgent::waitFor(const std::string& text, std::chrono::seconds timeout)
{
    // One deadline covers every line read, so unrelated events do not extend the wait. A closed or
    // silent output ends the wait at once with an empty string.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const auto line = m_process.readLine(left);
        if (!line)
            return {};
        if (line->find(text) != std::string::npos)
            return *line;
    }
    return {};
}
