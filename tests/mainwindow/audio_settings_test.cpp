// "音频设置" against the engine and a PulseAudio server of the test's own with
// virtual devices: how it is reached, what it lists, and that its checks are
// heard on the chosen devices.
#include "audio_settings_dialog.h"
#include "combo_ui.h"
#include "gui_test_kit.h"
#include "kvui.h"
#include "main_window_session.h"
#include "sip_core.h"
#include "sound_devices.h"
#include "test_installation.h"
#include "tray_icon.h"
#include "virtual_sound_server.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The engine's name for the KvRinger sink, which the ringer combo lists only as "KvRinger"; the
// choice and the device in use are compared against this full form.
const QString kRinger = QStringLiteral("PulseAudio Unknown: KvRinger");
// Far above a silent null sink (0), far below the check tone.
constexpr double kHeard = 300;

// All three are made and freed by the environment below and shared by every test in the program.
TestInstallation* installation = nullptr;
VirtualSoundServer* sound = nullptr;
QTemporaryDir* runtime = nullptr;

// The sound server and the instance pipe live in a runtime folder of this
// test's own; the engine runs for the whole program, as in the softphone.
class AudioEnvironment : public testing::Environment
{
public:
    // The runtime folder must exist and be set in XDG_RUNTIME_DIR and HOME before the sound server
    // and the engine start, so that both use it rather than the user's own; it is opened to the
    // owner only.
    void SetUp() override
    {
        runtime = new QTemporaryDir;
        QFile::setPermissions(runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime->path().toUtf8());
        qputenv("HOME", runtime->path().toUtf8());
        installation = new TestInstallation(TestInstallation::fixtureServersConf());
        sound = new VirtualSoundServer;
        ASSERT_TRUE(sound->isRunning()) << "pulseaudio did not start";
        ASSERT_EQ(linphoneInit(), 0);
    }
    // Undoes SetUp in reverse: windows go while the engine still runs, then the engine, and the
    // sound server before the folder that holds its files.
    void TearDown() override
    {
        gui::deleteAllWindows();
        linphoneUninit(0);
        delete sound;
        delete installation;
        delete runtime;
    }
};

const auto* const environment = testing::AddGlobalTestEnvironment(new AudioEnvironment);

// Null while no audio settings window is open; the tests poll this to see the dialog appear and
// go.
AudioSettingsDialog* audioSettings()
{
    return dynamic_cast<AudioSettingsDialog*>(gui::findWindow("AudioSettingsDialog"));
}

// An empty list if the dialog has no combo by that name.
QStringList itemsOf(AudioSettingsDialog& dialog, const QString& combo)
{
    QStringList items;
    auto* box = gui::control<CComboUI>(dialog, combo);
    for (int i = 0; box && i < box->GetCount(); ++i)
        items.append(box->GetItemText(i));
    return items;
}

class AudioSettingsTest : public testing::Test
{
protected:
    // Each test starts on a fresh main window with every role set back to the system default, so
    // that a device chosen in one test is not seen by the next.
    void SetUp() override
    {
        window = &session::openMainWindow("13800000001", "1");
        for (const SoundRole role : kSoundRoles)
            linphoneChooseSoundDevice(role, QString());
    }
    void TearDown() override { gui::deleteAllWindows(); }

    AudioSettingsDialog& openFromDialPage()
    {
        gui::click(*window, "audioSettingsBtn");
        EXPECT_TRUE(gui::waitUntil([] { return audioSettings() != nullptr; }));
        return *audioSettings();
    }

    KVUI* window = nullptr;
};

TEST_F(AudioSettingsTest, ReachedFromTheTrayMenuAndTheDialPageAsOneWindow)
{
    // The menu answer is set up before the right-click, so the tray menu picks "音频设置" as soon as
    // it pops up.
    gui::chooseNextMenuItem(QStringLiteral("音频设置"));
    emit window->trayIcon()->rightClicked();
    ASSERT_TRUE(gui::waitUntil([] { return audioSettings() != nullptr; }));
    AudioSettingsDialog* fromTray = audioSettings();
    // Opening from the dial page must bring up the same dialog the tray opened, not a second one.
    EXPECT_EQ(&openFromDialPage(), fromTray);
    gui::click(*fromTray, "audioDoneBtn");
    EXPECT_TRUE(gui::waitUntil([] { return audioSettings() == nullptr; }));
}

TEST_F(AudioSettingsTest, ListsTheVirtualDevicesAndAChoiceTakesEffectAtOnce)
{
    AudioSettingsDialog& dialog = openFromDialPage();
    const QStringList speakers = itemsOf(dialog, "speakerCombo");
    EXPECT_EQ(speakers.first(), QStringLiteral("系统默认"));
    EXPECT_TRUE(speakers.contains("KvSpeaker") && speakers.contains("KvRinger"));
    EXPECT_FALSE(speakers.contains("KvMic"));
    EXPECT_TRUE(itemsOf(dialog, "microphoneCombo").contains("KvMic"));
    EXPECT_EQ(itemsOf(dialog, "ringerCombo"), speakers);
    EXPECT_EQ(gui::control<CComboUI>(dialog, "ringerCombo")->GetText(), QStringLiteral("系统默认"));

    gui::selectComboItem(dialog, "ringerCombo", "KvRinger");
    // Choosing in the combo sets the engine's choice and the device actually in use at once, with
    // no apply step.
    EXPECT_EQ(linphoneChosenSoundDevice(SoundRole::Ringer), kRinger);
    EXPECT_EQ(linphoneSoundDeviceInUse(SoundRole::Ringer), kRinger);
    gui::selectComboItem(dialog, "ringerCombo", QStringLiteral("系统默认"));
    // Going back to "系统默认" stores an empty device name.
    EXPECT_EQ(linphoneChosenSoundDevice(SoundRole::Ringer), QString());
}

TEST_F(AudioSettingsTest, ChosenDeviceThatIsGoneStaysInItsListMarked)
{
    // A device the server does not have is still chosen, so the combo shows it with the "not
    // connected" mark instead of falling back.
    linphoneChooseSoundDevice(SoundRole::Speaker, "PulseAudio Unknown: KvGone");
    AudioSettingsDialog& dialog = openFromDialPage();
    EXPECT_EQ(gui::control<CComboUI>(dialog, "speakerCombo")->GetText(),
              QStringLiteral("KvGone（未连接）"));
}

// KvMic hears KvSpeaker; with KvRinger as the speaker, what the check plays
// back is told apart from what it recorded.
TEST_F(AudioSettingsTest, ChecksAreHeardOnTheChosenDevices)
{
    AudioSettingsDialog& dialog = openFromDialPage();
    gui::selectComboItem(dialog, "speakerCombo", "KvRinger");
    {
        SinkRecording speaker("kvringer");
        gui::click(dialog, "speakerTestBtn");
        // While one check runs the other check buttons are disabled.
        EXPECT_FALSE(gui::control(dialog, "ringerTestBtn")->IsEnabled());
        ASSERT_TRUE(gui::waitUntil([&] { return !dialog.isChecking(); }, 10000));
        EXPECT_GT(speaker.stopAndMeasure(), kHeard);
    }

    gui::click(dialog, "microphoneTestBtn");
    EXPECT_TRUE(gui::control(dialog, "audioTestHint")->GetText().startsWith("正在录音"));
    // paplay returns only once the file has played into kvspeaker, so the microphone check has
    // recorded it before the recording of kvringer below starts; what that recording hears is the
    // check's playback alone.
    QProcess::execute("paplay", {"-d", "kvspeaker", "sound/test.wav"});
    SinkRecording playback("kvringer");
    ASSERT_TRUE(gui::waitUntil([&] { return !dialog.isChecking(); }, 15000));
    EXPECT_GT(playback.stopAndMeasure(), kHeard);
    EXPECT_TRUE(gui::control(dialog, "audioTestHint")->GetText().startsWith("测试完成"));
    EXPECT_TRUE(gui::control(dialog, "microphoneTestBtn")->IsEnabled());
}

} // namespace
