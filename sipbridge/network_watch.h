#pragma once

#include <chrono>

// Notices when the machine's network path changes: an address appears or goes
// (another network joined, a cable pulled, a VPN up or down), told by the
// kernel's routing socket. Changes come in bursts; one settled burst is one
// change. Polled from the pump thread; never blocks.
class NetworkWatch
{
public:
    NetworkWatch() = default;
    ~NetworkWatch();
    NetworkWatch(const NetworkWatch&) = delete;
    NetworkWatch& operator=(const NetworkWatch&) = delete;

    // False when the kernel refuses the socket: the watch then sees nothing.
    bool start();
    void stop();
    // True once per burst of changes, when the burst has been quiet for a moment.
    bool changeSettled();

    static constexpr std::chrono::milliseconds kSettleTime{200};

private:
    bool readChanges();

    int m_socket = -1;
    bool m_pending = false;
    std::chrono::steady_clock::time_point m_lastChange;
};
