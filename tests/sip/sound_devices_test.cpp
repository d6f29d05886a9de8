// The engine's sound cards against a PulseAudio server of the test's own with
// virtual devices, and calls through kamailio to a second engine. Each test
// runs in a process of its own (one engine per process).
#include "sip_core.h"
#include "sip_operations.h"
#include "sip_test_support.h"
#include "sound_device_keeper.h"
#include "sound_devices.h"
#include "virtual_sound_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Ids as the keeper and the engine report them: this prefix before the description
// VirtualSoundServer gives each device. The pactl names used with sinks and sources further down
// are the lower-case forms, such as kvspeaker.
const QString kSpeaker = QStringLiteral("PulseAudio Unknown: KvSpeaker");
const QString kRinger = QStringLiteral("PulseAudio Unknown: KvRinger");
const QString kMicrophone = QStringLiteral("PulseAudio Unknown: KvMic");
const QString kHeadset = QStringLiteral("PulseAudio Unknown: KvHeadset");
const QString kHeadsetMicrophone = QStringLiteral("PulseAudio Unknown: KvHeadsetMic");
// Far above the noise floor of a silent null sink (0), far below a tone.
constexpr double kHeard = 300;

// The engine plays and records inside this test process, so its streams on the server are found by
// this process id.
qint64 ownPid()
{
    return QCoreApplication::applicationPid();
}

// SetUp builds the folder before the sound server, because the server lives in that folder's
// runtime directory, and builds the server before the engine, so the engine starts against it.
class SoundDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::make_unique<SoftphoneFolder>();
        QFile::link(KV_SOUND_DIR, folder->path() + "/sound"); // the ring
        sound = std::make_unique<VirtualSoundServer>();
        ASSERT_TRUE(sound->isRunning()) << "pulseaudio did not start";
        ASSERT_EQ(linphoneInit(), 0);
    }
    void TearDown() override
    {
        // Reverse of the set-up: the keeper goes before the engine it applies choices to, and the
        // sound server only after the engine is shut down.
        keeper.reset();
        linphoneUninit(0);
        sound.reset();
        folder.reset();
    }

    // The keeper is held by the fixture, so TearDown or a test can reset it; the returned
    // reference is valid only until then.
    SoundDeviceKeeper& startKeeper()
    {
        keeper = std::make_unique<SoundDeviceKeeper>();
        keeper->start();
        return *keeper;
    }

    // A call to a far end that answers at once, with its sound running.
    std::unique_ptr<FarEnd> startCall()
    {
        // A fresh account for each call. EXPECT rather than ASSERT, so the far end is still
        // returned to the test when registering or answering fails.
        const SipAccount caller = TestSipServer::addAccount();
        linphoneRegister(caller.number.toUtf8(), caller.password.toUtf8(), true);
        EXPECT_TRUE(waitUntil(linphoneIsRegistered));
        auto farEnd = std::make_unique<FarEnd>(TestSipServer::addAccount(), true);
        linphoneCall(0, farEnd->number().toUtf8());
        // An empty result from waitFor means the far end never reported running streams.
        EXPECT_FALSE(farEnd->waitFor("state LinphoneCallStreamsRunning").isEmpty());
        return farEnd;
    }

    // Polls for up to 10 s. The sink is the lower-case pactl name, such as kvspeaker, not the
    // engine's id.
    bool playsOn(const QString& sink)
    {
        return waitUntil([&] { return sound->sinksPlayedBy(ownPid()).contains(sink); }, 10000);
    }

    std::unique_ptr<SoftphoneFolder> folder;
    std::unique_ptr<VirtualSoundServer> sound;
    std::unique_ptr<SoundDeviceKeeper> keeper;
};

// True only for a device with this id that also serves the role; KvMic is listed, but not as a
// speaker.
bool hasDevice(const SoundDeviceList& devices, const QString& id, SoundRole role)
{
    return std::any_of(devices.cbegin(), devices.cend(), [&](const SoundDevice& device) {
        return device.id == id && device.serves(role);
    });
}

TEST_F(SoundDevicesTest, ListsTheVirtualDevicesAndKeepsTheChoicesInTheEngineConfiguration)
{
    SoundDeviceKeeper& devices = startKeeper();
    EXPECT_TRUE(hasDevice(devices.devices(), kSpeaker, SoundRole::Speaker));
    EXPECT_TRUE(hasDevice(devices.devices(), kRinger, SoundRole::Ringer));
    EXPECT_TRUE(hasDevice(devices.devices(), kMicrophone, SoundRole::Microphone));
    EXPECT_FALSE(hasDevice(devices.devices(), kMicrophone, SoundRole::Speaker));

    // The speaker is chosen twice; the last choice, KvSpeaker, is the one the engine must be
    // using.
    devices.chooseDevice(SoundRole::Ringer, kRinger);
    devices.chooseDevice(SoundRole::Speaker, kRinger);
    devices.chooseDevice(SoundRole::Speaker, kSpeaker);
    EXPECT_EQ(linphoneSoundDeviceInUse(SoundRole::Ringer), kRinger);
    EXPECT_EQ(linphoneSoundDeviceInUse(SoundRole::Speaker), kSpeaker);

    // The engine is restarted, so the choices can only come back from its stored configuration;
    // the microphone was never chosen and reads back empty.
    keeper.reset();
    linphoneUninit(0);
    ASSERT_EQ(linphoneInit(), 0);
    EXPECT_EQ(linphoneChosenSoundDevice(SoundRole::Ringer), kRinger);
    EXPECT_EQ(linphoneChosenSoundDevice(SoundRole::Speaker), kSpeaker);
    EXPECT_EQ(linphoneChosenSoundDevice(SoundRole::Microphone), QString());
}

TEST_F(SoundDevicesTest, ChosenDeviceThatDisappearsDuringACallFallsBackToTheSystemDefault)
{
    // Plugged before the keeper starts, so the headset is already in its first list of devices.
    const int headset = sound->plugSpeaker("KvHeadset");
    SoundDeviceKeeper& devices = startKeeper();
    // The spy keeps one entry per chosenDeviceLost emission, with its arguments.
    QSignalSpy lost(&devices, &SoundDeviceKeeper::chosenDeviceLost);
    devices.chooseDevice(SoundRole::Speaker, kHeadset);
    devices.chooseDevice(SoundRole::Ringer, kHeadset);
    const auto farEnd = startCall();
    ASSERT_TRUE(playsOn("kvheadset")) << sound->sinksPlayedBy(ownPid()).join(' ').toStdString();

    sound->unplug(headset);
    // Two losses, because both the speaker and the ringer had chosen the headset; the second
    // argument carries the plain name, not the full id.
    ASSERT_TRUE(waitUntil([&] { return lost.size() == 2; }, 10000));
    EXPECT_EQ(lost[0][1].toString(), "KvHeadset");
    // Both roles fall back to the server's default sink, kvspeaker.
    EXPECT_EQ(devices.deviceInUse(SoundRole::Speaker), kSpeaker);
    EXPECT_EQ(devices.deviceInUse(SoundRole::Ringer), kSpeaker);
    EXPECT_TRUE(playsOn("kvspeaker"));
    EXPECT_FALSE(farEnd->saw("state LinphoneCallEnd")) << "the call must go on";
    // The choice stays: the headset is used again once it is back.
    EXPECT_EQ(devices.chosenDevice(SoundRole::Speaker), kHeadset);
    // Plugging the headset back is enough for the kept choice to take effect again, and it brings
    // no further chosenDeviceLost.
    sound->plugSpeaker("KvHeadset");
    EXPECT_TRUE(waitUntil([&] { return devices.deviceInUse(SoundRole::Speaker) == kHeadset; }));
    EXPECT_EQ(lost.size(), 2);
}

TEST_F(SoundDevicesTest, HeadsetPluggedInIsTakenForTheSystemDefaultAlsoDuringACall)
{
    SoundDeviceKeeper& devices = startKeeper();
    QSignalSpy lost(&devices, &SoundDeviceKeeper::chosenDeviceLost);
    const auto farEnd = startCall();
    ASSERT_TRUE(playsOn("kvspeaker")) << sound->sinksPlayedBy(ownPid()).join(' ').toStdString();

    // Nothing is chosen, so the headset sink and a microphone hearing it are plugged and must be
    // taken as soon as they appear, with the call running.
    const int headset = sound->plugSpeaker("KvHeadset");
    const int headsetMicrophone = sound->plugMicrophone("KvHeadsetMic", "KvHeadset");
    ASSERT_TRUE(waitUntil([&] {
        return devices.deviceInUse(SoundRole::Speaker) == kHeadset &&
               devices.deviceInUse(SoundRole::Microphone) == kHeadsetMicrophone;
    }));
    EXPECT_TRUE(playsOn("kvheadset")) << sound->sinksPlayedBy(ownPid()).join(' ').toStdString();
    EXPECT_TRUE(waitUntil(
        [&] { return sound->sourcesRecordedBy(ownPid()).contains("kvheadsetmic"); }, 10000));

    // Unplugging things that were never chosen returns both roles to the defaults without any loss
    // being reported.
    sound->unplug(headsetMicrophone);
    sound->unplug(headset);
    EXPECT_TRUE(waitUntil([&] { return devices.deviceInUse(SoundRole::Speaker) == kSpeaker; }));
    EXPECT_EQ(devices.deviceInUse(SoundRole::Microphone), kMicrophone);
    EXPECT_TRUE(lost.isEmpty()) << "nothing chosen was lost";
    EXPECT_FALSE(farEnd->saw("state LinphoneCallEnd"));
}

// A change of the system's default is followed when nothing is chosen.
TEST_F(SoundDevicesTest, SystemDefaultIsFollowed)
{
    SoundDeviceKeeper& devices = startKeeper();
    EXPECT_TRUE(waitUntil([&] { return devices.deviceInUse(SoundRole::Speaker) == kSpeaker; }));
    // Changing the server's default sink to kvringer must move both the speaker and the ringer,
    // because neither has a choice.
    sound->setDefaults("kvringer", "kvmic");
    EXPECT_TRUE(waitUntil([&] { return devices.deviceInUse(SoundRole::Speaker) == kRinger; }));
    EXPECT_EQ(devices.deviceInUse(SoundRole::Ringer), kRinger);
}

TEST_F(SoundDevicesTest, IncomingCallRingsOnTheChosenRinger)
{
    startKeeper().chooseDevice(SoundRole::Ringer, kRinger);
    const SipAccount softphone = TestSipServer::addAccount();
    linphoneRegister(softphone.number.toUtf8(), softphone.password.toUtf8(), true);
    ASSERT_TRUE(waitUntil(linphoneIsRegistered));
    FarEnd caller(TestSipServer::addAccount());
    SinkRecording ringer("kvringer");
    SinkRecording speaker("kvspeaker");
    caller.command("call " + softphone.number);
    // The incoming call is seen in its slot, read under sipLock, before the ringing is measured.
    ASSERT_TRUE(waitUntil([] {
        std::lock_guard lock(sipLock);
        return callSlots[INCOMING_SLOT] != nullptr;
    }));
    // Lets the ring play for 1.5 s before both sinks are measured; only the chosen ringer may be
    // loud.
    QThread::msleep(1500);
    EXPECT_GT(ringer.stopAndMeasure(), kHeard);
    EXPECT_LT(speaker.stopAndMeasure(), kHeard);
}

TEST_F(SoundDevicesTest, ChecksPlayOnTheCardInUseAndRecordTheMicrophone)
{
    SoundDeviceKeeper& devices = startKeeper();
    devices.chooseDevice(SoundRole::Ringer, kRinger);
    SinkRecording ringer("kvringer");
    SinkRecording speaker("kvspeaker");
    // The returned length is waited out as milliseconds, so a check under a second cannot pass.
    const int length = linphonePlaySoundCheck(SoundRole::Ringer, KV_SOUND_DIR "/test.wav");
    ASSERT_GT(length, 1000);
    QThread::msleep(ulong(length));
    linphoneStopSoundCheck();
    EXPECT_GT(ringer.stopAndMeasure(), kHeard);
    EXPECT_LT(speaker.stopAndMeasure(), kHeard);

    // KvMic hears KvSpeaker: what the speaker check plays is recorded.
    const QString recording = folder->path() + "/check.wav";
    // KvMic's master is kvspeaker.monitor, so the file playing on kvspeaker is what the microphone
    // check records.
    ASSERT_TRUE(linphoneRecordSoundCheck(recording));
    QProcess player;
    player.start("paplay", {"-d", "kvspeaker", KV_SOUND_DIR "/test.wav"});
    ASSERT_TRUE(player.waitForFinished(10000));
    linphoneStopSoundCheck();
    // fileLoudness skips the 44-byte wave header before taking the root mean square.
    EXPECT_GT(VirtualSoundServer::fileLoudness(recording), kHeard);
}

} // namespace

// One application object for the whole run; applicationPid and the signal spies depend on it.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
