// Registers the softphone's engine at a SIP server and stays registered for
// some seconds, for bench/nat_keepalive (which plays the server and watches
// the keep-alives).
//   registration_demo SIP_PORT SECONDS
#include "sip_core.h"
#include "sip_operations.h"
#include "test_installation.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 3 || std::atoi(argv[1]) <= 0 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: registration_demo SIP_PORT SECONDS\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    TestInstallation installation(QStringLiteral("SipServer=127.0.0.1:%1\n").arg(argv[1]));
    if (linphoneInit() != 0)
        return 1;
    linphoneRegister("13800000001", "123456", true);
    std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[2])));
    const bool registered = linphoneIsRegistered();
    linphoneUninit(0);
    return registered ? 0 : 1;
}
