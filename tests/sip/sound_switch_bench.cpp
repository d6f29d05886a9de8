// For bench/sound_device_switch: how long the softphone takes to fall back
// when the chosen speaker is unplugged (from the unplug until the engine was
// told the system default), and how long each refresh holds the thread that
// runs the windows (reading the cards again and applying the choices).
//   sound_switch_bench [ROUNDS]   prints the medians
#include "sip_core.h"
#include "sip_test_support.h"
#include "sound_device_keeper.h"
#include "virtual_sound_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kHeadset = QStringLiteral("PulseAudio Unknown: KvHeadset");

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    SoftphoneFolder folder;
    VirtualSoundServer sound;
    if (!sound.isRunning() || linphoneInit() != 0) {
        std::fprintf(stderr, "sound_switch_bench: no sound server or no engine\n");
        return 1;
    }
    std::vector<double> fallback;
    std::vector<double> refresh;
    {
        SoundDeviceKeeper keeper;
        keeper.start();
        for (int round = 0; round < rounds; ++round) {
            const int headset = sound.plugSpeaker("KvHeadset");
            waitUntil([&] { return keeper.deviceInUse(SoundRole::Speaker) == kHeadset; });
            keeper.chooseDevice(SoundRole::Speaker, kHeadset);
            QElapsedTimer clock;
            clock.start();
            sound.unplug(headset);
            waitUntil([&] { return keeper.deviceInUse(SoundRole::Speaker) != kHeadset; });
            fallback.push_back(double(clock.nsecsElapsed()) / 1e6);
            clock.restart();
            keeper.refresh();
            refresh.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    linphoneUninit(0);
    std::printf("rounds %d\n", rounds);
    std::printf("unplug to fallback: median %.1f ms (of which %d ms waiting for the server's "
                "events to settle)\n",
                median(fallback), SoundDeviceKeeper::kSettleMs);
    std::printf("one refresh on the window thread: median %.1f ms\n", median(refresh));
    return 0;
}
