/*
 * Serves HTTP on a loopback port chosen by the kernel, from one background thread that handles one
 * connection at a time. For each connection it reads the request head, records it under the mutex
 * for requests(), asks the handler for the reply, sends it in m_writeSize pieces and closes. A
 * handler that returns nothing leaves the socket open until the destructor, which stops the loop,
 * joins the thread and only then closes the held sockets.
 */
#include "loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

LoopbackHttpServer::LoopbackHttpServer(Handler handler, std::size_t writeSize)
    : m_handler(std::move(handler)), m_writeSize(writeSize)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port stays 0 in the address, so bind takes a free one, and getsockname reads the chosen
    // port back into the same address.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on loopback");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // serve polls with a 50 ms timeout, so the flag is noticed within about that long and join
    // returns.
    m_stopping = true;
    m_thread.join();
    ::close(m_listener);
    for (int client : m_silentClients)
        ::close(client);
}

std::string LoopbackHttpServer::url(const std::string& target) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + target;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::string LoopbackHttpServer::response(int status, const std::string& body,
                                         const std::string& extraHeaders)
{
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" +
           body;
}

void LoopbackHttpServer::serve()
{
    while (!m_stopping) {
        pollfd listener{m_listener, POLLIN, 0};
        if (::poll(&listener, 1, 50) <= 0)
            continue;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            answer(client);
    }
}

void LoopbackHttpServer::answer(int client)
{
    std::string head;
    char buffer[4096];
    // Reads until the blank line ends the head or the peer stops sending; a request body is never
    // read.
    while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    // The target lies between the first and second spaces. With no space at all, npos + 1 wraps to
    // 0 and the target becomes the whole head.
    const std::size_t targetStart = head.find(' ') + 1;
    Request request{head.substr(targetStart, head.find(' ', targetStart) - targetStart), head};
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }

    const std::optional<std::string> reply = m_handler(request);
    if (!reply) {
        // Touched only on this thread and in the destructor after join, so it needs no lock.
        m_silentClients.push_back(client);
        return;
    }
    // A 2500-byte reply with pieces of 1024 goes out as 1024, 1024 and 452 bytes; MSG_NOSIGNAL
    // turns a closed peer into an error instead of SIGPIPE.
    for (std::size_t sent = 0; sent < reply->size(); sent += m_writeSize) {
        const std::string piece = reply->substr(sent, m_writeSize);
        if (::send(client, piece.data(), piece.size(), MSG_NOSIGNAL) < 0)
            break;
    }
    ::close(client);
}
