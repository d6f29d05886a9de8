/*
 * Implements the audio settings window on top of SoundDeviceKeeper, which holds the card list and
 * each role's choice. InitWindow gathers a combo and a check button per role into m_roles.
 * fillCombos refills every combo from the keeper, and runs again whenever devicesChanged fires. A
 * user's selection goes straight back through chooseDevice. A check is a chain of steps driven by
 * the single-shot m_checkStep timer, each step storing the next one in m_nextStep; while the timer
 * runs, isChecking is true and no new check starts.
 */
#include "audio_settings_dialog.h"

#include "button_ui.h"
#include "combo_ui.h"
#include "settings.h"
#include "sound_device_keeper.h"
#include "sound_devices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Listed first with empty data, so choosing it hands the keeper an empty device id.
const QString kSystemDefault = QStringLiteral("系统默认");

// The sound server's devices by their names; a card the engine opens
// directly, past the server, names its driver too ("default（ALSA）").
QString shownName(const SoundDevice& device)
{
    if (device.driver == QLatin1String("PulseAudio"))
        return device.name;
    return QStringLiteral("%1（%2）").arg(device.name, device.driver);
}

QString checkTone()
{
    // Resolved against the current working directory.
    return QFileInfo(QStringLiteral("sound/test.wav")).absoluteFilePath();
}

QString recordingPath()
{
    // The recording lives in the data folder and is removed again by endCheck or OnFinalMessage.
    return QDir(dataFolderName()).absoluteFilePath(QStringLiteral("audio-check.wav"));
}

} // namespace

AudioSettingsDialog::AudioSettingsDialog(SoundDeviceKeeper& keeper) : m_keeper(&keeper)
{
    // One timer serves every step; starting it again replaces any pending wait.
    m_checkStep.setSingleShot(true);
    connect(&m_checkStep, &QTimer::timeout, this, [this] {
        // The step is taken out before it runs, so a step that schedules the next one (recording,
        // then playback) does not overwrite itself while it executes.
        if (m_nextStep)
            std::exchange(m_nextStep, nullptr)();
    });
    // A card plugged in or removed while the window is open refreshes all combos at once.
    connect(&keeper, &SoundDeviceKeeper::devicesChanged, this, &AudioSettingsDialog::fillCombos);
}

void AudioSettingsDialog::InitWindow()
{
    // Skin names are the role name plus Combo or TestBtn, for example microphoneCombo and
    // microphoneTestBtn.
    const std::pair<SoundRole, const char*> roles[] = {{SoundRole::Microphone, "microphone"},
                                                       {SoundRole::Speaker, "speaker"},
                                                       {SoundRole::Ringer, "ringer"}};
    for (const auto& [role, name] : roles) {
        RoleControls controls{role};
        controls.combo = m_paintManager.FindControl<CComboUI>(QString::fromLatin1(name) +
                                                              QStringLiteral("Combo"));
        controls.check = m_paintManager.FindControl<CButtonUI>(QString::fromLatin1(name) +
                                                               QStringLiteral("TestBtn"));
        m_roles.append(controls);
    }
    m_hint = m_paintManager.FindControl(QStringLiteral("audioTestHint"));
    // Runs after m_roles is filled, since fillCombos walks it.
    fillCombos();
}

void AudioSettingsDialog::Notify(Notification& msg)
{
    const QString name = msg.sender ? msg.sender->GetName() : QString();
    RoleControls* controls = controlsOf(msg.sender);
    // Selections that arrive while fillCombos runs are ignored, so a refill never writes a choice
    // back to the keeper.
    if (msg.type == QLatin1String("itemselect") && controls && !m_filling) {
        choose(*controls);
    } else if (msg.type == QLatin1String("click")) {
        // Any other click from a role's combo or check button starts that role's check.
        if (name == QLatin1String("closebtn") || name == QLatin1String("audioDoneBtn"))
            Close(1);
        else if (controls)
            startCheck(controls->role);
    }
}

AudioSettingsDialog::RoleControls* AudioSettingsDialog::controlsOf(CControlUI* control)
{
    for (RoleControls& controls : m_roles) {
        // A null control never matches, not even a role whose control was not found.
        if (control && (control == controls.combo || control == controls.check))
            return &controls;
    }
    return nullptr;
}

// The cards that serve each role, after "系统默认"; a chosen card that is not
// there stays in its list, marked, so the choice is not lost from sight.
void AudioSettingsDialog::fillCombos()
{
    // m_filling stays set for the whole refill, so Notify treats any selection raised meanwhile as
    // not the user's.
    m_filling = true;
    for (const RoleControls& controls : m_roles)
        fillCombo(controls);
    m_filling = false;
}

void AudioSettingsDialog::fillCombo(const RoleControls& controls)
{
    if (!controls.combo || !m_keeper)
        return;
    // Read before the clear, so the keeper's choice, not whatever the combo showed, decides the
    // selection.
    const QString chosen = m_keeper->chosenDevice(controls.role);
    controls.combo->clear();
    controls.combo->addItem(kSystemDefault, QString());
    for (const SoundDevice& device : m_keeper->devices()) {
        if (device.serves(controls.role))
            controls.combo->addItem(shownName(device), device.id);
    }
    // An empty choice finds the system default at index 0. An id not among the cards gets an extra
    // entry at the end, its name followed by （未连接）, and that entry is selected.
    int selected = controls.combo->findData(chosen);
    if (selected < 0) {
        controls.combo->addItem(m_keeper->nameOf(chosen) + QStringLiteral("（未连接）"), chosen);
        selected = controls.combo->count() - 1;
    }
    controls.combo->setCurrentIndex(selected);
}

void AudioSettingsDialog::choose(const RoleControls& controls)
{
    // The combo's data is the device id, which is empty for the system default.
    if (m_keeper)
        m_keeper->chooseDevice(controls.role, controls.combo->currentData().toString());
}

void AudioSettingsDialog::startCheck(SoundRole role)
{
    if (isChecking())
        return;
    enableChecks(false);
    // Speaker and ringer just play the tone on their own card; the microphone records first.
    if (role != SoundRole::Microphone) {
        playBack(checkTone(), role, QStringLiteral("正在播放测试音……"));
        return;
    }
    // The recording needs the data folder, which may not exist yet.
    QDir().mkpath(dataFolderName());
    if (!linphoneRecordSoundCheck(recordingPath())) {
        endCheck(QStringLiteral("无法录音，请检查所选的麦克风。"));
        return;
    }
    showHint(QStringLiteral("正在录音，请对着麦克风说几句话（3秒）……"));
    // After kRecordMs the recording stops and is played back on the speaker, whichever card the
    // ringer uses.
    nextCheckStep(kRecordMs, [this] {
        linphoneStopSoundCheck();
        playBack(recordingPath(), SoundRole::Speaker,
                 QStringLiteral("正在用扬声器播放刚才的录音……"));
    });
}

void AudioSettingsDialog::playBack(const QString& file, SoundRole role, const QString& text)
{
    // A negative length means playback could not start. Otherwise, the next step waits the
    // returned number of milliseconds before stopping playback.
    const int length = linphonePlaySoundCheck(role, file);
    if (length < 0) {
        endCheck(QStringLiteral("无法播放，请检查所选的设备。"));
        return;
    }
    showHint(text);
    nextCheckStep(length, [this] {
        linphoneStopSoundCheck();
        endCheck(QStringLiteral("测试完成。听不到声音时，请换一个设备再试。"));
    });
}

void AudioSettingsDialog::nextCheckStep(int afterMs, std::function<void()> step)
{
    m_nextStep = std::move(step);
    m_checkStep.start(afterMs);
}

void AudioSettingsDialog::endCheck(const QString& text)
{
    // Removed on every ending, even after a tone check that recorded nothing.
    QFile::remove(recordingPath());
    showHint(text);
    enableChecks(true);
}

void AudioSettingsDialog::showHint(const QString& text)
{
    if (m_hint)
        m_hint->SetText(text);
}

void AudioSettingsDialog::enableChecks(bool enabled)
{
    for (const RoleControls& controls : m_roles) {
        if (controls.check)
            controls.check->SetEnabled(enabled);
    }
}

// A check still running ends with the window.
void AudioSettingsDialog::OnFinalMessage()
{
    // Stopping the timer and dropping the pending step keeps a queued step from running after the
    // window is gone.
    if (isChecking()) {
        m_checkStep.stop();
        m_nextStep = nullptr;
        linphoneStopSoundCheck();
        QFile::remove(recordingPath());
    }
    // The window is deleted on every close.
    deleteLater();
}
