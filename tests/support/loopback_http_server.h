#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A bare HTTP server on 127.0.0.1 that answers each request with the raw bytes
// its handler returns, written in pieces of a chosen size. A handler that
// returns nothing leaves the connection open and silent until the server stops.
class LoopbackHttpServer
{
public:
    struct Request
    {
        std::string target;  // path and query as sent
        std::string head;    // the whole request head
    };
    using Handler = std::function<std::optional<std::string>(const Request&)>;

    explicit LoopbackHttpServer(Handler handler, std::size_t writeSize = 1024);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& target) const;
    std::vector<Request> requests() const;

    // A complete answer with the given status, body and headers.
    static std::string response(int status, const std::string& body,
                                const std::string& extraHeaders = {});

private:
    void serve();
    void answer(int client);

    Handler m_handler;
    std::size_t m_writeSize;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::vector<int> m_silentClients;
    std::thread m_thread;
};
