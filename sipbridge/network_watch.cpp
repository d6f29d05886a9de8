#include "network_watch.h"

#include <array>
#include <cerrno>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Temporary IPv6 addresses come and go by themselves (privacy extensions) and
// tentative ones are not usable yet: neither changes the path.
bool changesThePath(const nlmsghdr* message)
{
    if (message->nlmsg_type != RTM_NEWADDR && message->nlmsg_type != RTM_DELADDR)
        return false;
    const auto* address = static_cast<const ifaddrmsg*>(NLMSG_DATA(message));
    return (address->ifa_flags & (IFA_F_TEMPORARY | IFA_F_TENTATIVE)) == 0;
}

} // namespace

NetworkWatch::~NetworkWatch()
{
    stop();
}

bool NetworkWatch::start()
{
    stop();
    m_socket = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (m_socket < 0)
        return false;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        stop();
        return false;
    }
    m_pending = false;
    return true;
}

void NetworkWatch::stop()
{
    if (m_socket >= 0)
        close(m_socket);
    m_socket = -1;
}

bool NetworkWatch::changeSettled()
{
    const auto now = std::chrono::steady_clock::now();
    if (readChanges()) {
        m_pending = true;
        m_lastChange = now;
    }
    if (!m_pending || now - m_lastChange < kSettleTime)
        return false;
    m_pending = false;
    return true;
}

// Reads every message waiting; true when one of them changes the path. A
// lost message (the socket's buffer ran over) counts as a change too.
bool NetworkWatch::readChanges()
{
    bool changed = false;
    std::array<char, 8192> buffer;
    while (m_socket >= 0) {
        const ssize_t size = recv(m_socket, buffer.data(), buffer.size(), 0);
        if (size < 0 && errno == ENOBUFS) {
            changed = true;
            continue;
        }
        if (size <= 0)
            break;
        int left = int(size);
        for (auto* message = reinterpret_cast<const nlmsghdr*>(buffer.data());
             NLMSG_OK(message, left); message = NLMSG_NEXT(message, left))
            changed = changed || changesThePath(message);
    }
    return changed;
}
