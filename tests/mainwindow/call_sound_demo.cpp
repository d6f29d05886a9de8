// Calls a number of the network for some seconds, sending a sound and
// recording what the far end sends, for bench/echo_round_trip,
// bench/call_quality and the early-media test: the softphone's engine with
// its own sound settings (echo canceller, gains), its sound card replaced by
// the two files ("-" for both keeps the sound card). Starts its own local
// service. At the end it prints what the quality mark would show:
// "quality BARS LOSS% JITTER_MS ROUND_TRIP_MS".
//   call_sound_demo NUMBER SECONDS SENT.wav|- RECEIVED.wav|-
#include "local_service.h"
#include "sip_core.h"
#include "sip_operations.h"
#include "test_installation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <linphone/core.h>
#include <thread>

namespace {
using namespace std::chrono_literals;

bool waitUntilRegistered()
{
    for (int i = 0; i < 100 && !linphoneIsRegistered(); ++i)
        std::this_thread::sleep_for(100ms);
    return linphoneIsRegistered();
}

void useFiles(const QByteArray& sent, const QByteArray& received)
{
    std::lock_guard lock(sipLock);
    linphone_core_set_use_files(sipCore, true);
    linphone_core_set_play_file(sipCore, sent.constData());
    linphone_core_set_record_file(sipCore, received.constData());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: call_sound_demo NUMBER SECONDS SENT.wav|- RECEIVED.wav|-\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const std::chrono::seconds duration(std::atoi(argv[2]));
    const bool soundCard = QByteArray(argv[3]) == "-";
    const QByteArray sent = QFileInfo(argv[3]).absoluteFilePath().toUtf8();
    const QByteArray received = QFileInfo(argv[4]).absoluteFilePath().toUtf8();
    LocalService service(LocalService::Parts::WithSip);
    TestInstallation installation(service.serversConf());
    if (linphoneInit() != 0)
        return 1;
    linphoneRegister("13800000001", "123456", true);
    if (!waitUntilRegistered()) {
        linphoneUninit(0);
        return 1;
    }
    if (!soundCard)
        useFiles(sent, received);
    linphoneCall(0, argv[1]);
    std::this_thread::sleep_for(duration);
    if (CallQuality quality; linphoneCallQuality(0, quality)) {
        std::printf("quality %d %.1f %.1f %.1f\n", quality.bars(), double(quality.lossPercent),
                    double(quality.jitterMs), double(quality.roundTripMs));
    }
    linphoneEndCall(0);
    std::this_thread::sleep_for(1s);
    linphoneUninit(0);
    return 0;
}
