/*
 * Connects the engine's audio-device API to the sound roles. It lists cards, keeps each role's
 * choice in the engine configuration, points the engine and its running calls at a card, and runs
 * one playback or recording check at a time. Each entry point takes sipLock and returns early
 * without sipCore. The helpers that touch the engine take no lock and are only called with it
 * held. The check objects live in two file-level pointers, which releaseChecks closes and clears
 * before each new check and after any failed start.
 */
#include "sound_devices.h"

#include "sip_core.h"

#include <linphone/api/c-audio-device.h>
#include <linphone/api/c-recorder-params.h>
#include <linphone/api/c-recorder.h>
#include <linphone/core.h>
#include <linphone/lpconfig.h>
#include <linphone/player.h>

namespace {

// The choices live in this section of the engine configuration, with one key per role from
// choiceKey.
const char kChoiceSection[] = "audio_choice";

// The checks' engine objects; at most one of them exists at a time.
LinphonePlayer* checkPlayer = nullptr;
LinphoneRecorder* checkRecorder = nullptr;

// Ringer and any other value map to "ringer", so a key is always returned.
const char* choiceKey(SoundRole role)
{
    switch (role) {
    case SoundRole::Microphone:
        return "microphone";
    case SoundRole::Speaker:
        return "speaker";
    case SoundRole::Ringer:
        break;
    }
    return "ringer";
}

// A null from the engine becomes an empty QString, so a card with no id or name compares as empty.
QString fromEngine(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

// The engine's device object for a card id; null when it has no such card.
// The caller unrefs it.
LinphoneAudioDevice* audioDeviceOf(const QString& id)
{
    // The list holds its own references and is freed before returning, so the match takes one more
    // reference to outlive it. The loop stops at the first card with the id.
    LinphoneAudioDevice* found = nullptr;
    bctbx_list_t* devices = linphone_core_get_extended_audio_devices(sipCore);
    for (bctbx_list_t* item = devices; item && !found; item = item->next) {
        auto* device = static_cast<LinphoneAudioDevice*>(item->data);
        if (fromEngine(linphone_audio_device_get_id(device)) == id)
            found = linphone_audio_device_ref(device);
    }
    bctbx_list_free_with_data(devices, bctbx_list_free_func(linphone_audio_device_unref));
    return found;
}

void moveRunningCalls(SoundRole role, LinphoneAudioDevice* device)
{
    // Every call in the engine gets the device, whatever its state. The speaker role sets the
    // output device. The sound itself moves only with linphoneRestartCallSound.
    for (const bctbx_list_t* item = linphone_core_get_calls(sipCore); item; item = item->next) {
        auto* call = static_cast<LinphoneCall*>(item->data);
        if (role == SoundRole::Microphone)
            linphone_call_set_input_audio_device(call, device);
        else
            linphone_call_set_output_audio_device(call, device);
    }
}

// Close comes before unref and each pointer is cleared, so a second call does nothing.
void releaseChecks()
{
    if (checkPlayer) {
        linphone_player_close(checkPlayer);
        linphone_player_unref(checkPlayer);
        checkPlayer = nullptr;
    }
    if (checkRecorder) {
        linphone_recorder_close(checkRecorder);
        linphone_recorder_unref(checkRecorder);
        checkRecorder = nullptr;
    }
}

} // namespace

SoundDeviceList linphoneSoundDevices()
{
    std::lock_guard lock(sipLock);
    SoundDeviceList list;
    if (!sipCore)
        return list;
    // The extended list is a fresh list whose entries carry references. They are dropped after the
    // loop, once their fields have been copied into QStrings.
    bctbx_list_t* devices = linphone_core_get_extended_audio_devices(sipCore);
    for (bctbx_list_t* item = devices; item; item = item->next) {
        const auto* device = static_cast<const LinphoneAudioDevice*>(item->data);
        SoundDevice entry;
        entry.id = fromEngine(linphone_audio_device_get_id(device));
        entry.name = fromEngine(linphone_audio_device_get_device_name(device));
        entry.driver = fromEngine(linphone_audio_device_get_driver_name(device));
        entry.canCapture =
            linphone_audio_device_has_capability(device, LinphoneAudioDeviceCapabilityRecord);
        entry.canPlay =
            linphone_audio_device_has_capability(device, LinphoneAudioDeviceCapabilityPlay);
        list.append(entry);
    }
    bctbx_list_free_with_data(devices, bctbx_list_free_func(linphone_audio_device_unref));
    return list;
}

void linphoneReloadSoundDevices()
{
    std::lock_guard lock(sipLock);
    if (sipCore)
        linphone_core_reload_sound_devices(sipCore);
}

QString linphoneChosenSoundDevice(SoundRole role)
{
    std::lock_guard lock(sipLock);
    if (!sipCore)
        return {};
    // A role never chosen reads as the empty default, which stands for the system default.
    return fromEngine(linphone_config_get_string(linphone_core_get_config(sipCore), kChoiceSection,
                                                 choiceKey(role), ""));
}

void linphoneChooseSoundDevice(SoundRole role, const QString& id)
{
    std::lock_guard lock(sipLock);
    if (!sipCore)
        return;
    LinphoneConfig* config = linphone_core_get_config(sipCore);
    // Synced at once, so the choice is written out and not only held in memory.
    linphone_config_set_string(config, kChoiceSection, choiceKey(role), id.toUtf8().constData());
    linphone_config_sync(config);
}

QString linphoneSoundDeviceInUse(SoundRole role)
{
    std::lock_guard lock(sipLock);
    if (!sipCore)
        return {};
    switch (role) {
    case SoundRole::Microphone:
        return fromEngine(linphone_core_get_capture_device(sipCore));
    case SoundRole::Speaker:
        return fromEngine(linphone_core_get_playback_device(sipCore));
    case SoundRole::Ringer:
        break;
    }
    return fromEngine(linphone_core_get_ringer_device(sipCore));
}

void linphoneUseSoundDevice(SoundRole role, const QString& id)
{
    std::lock_guard lock(sipLock);
    // An id the engine does not list leaves every setting as it was, because the setters are
    // reached only with a device found.
    LinphoneAudioDevice* device = sipCore ? audioDeviceOf(id) : nullptr;
    if (!device)
        return;
    // The UTF-8 copy stays alive for the setters that read its pointer.
    const QByteArray card = id.toUtf8();
    switch (role) {
    case SoundRole::Microphone:
        linphone_core_set_capture_device(sipCore, card.constData());
        moveRunningCalls(role, device);
        break;
    case SoundRole::Speaker:
        linphone_core_set_playback_device(sipCore, card.constData());
        moveRunningCalls(role, device);
        break;
    // Only the core's ringer device changes; running calls keep their devices.
    case SoundRole::Ringer:
        linphone_core_set_ringer_device(sipCore, card.constData());
        break;
    }
    linphone_audio_device_unref(device);
}

// A PulseAudio card cannot change its stream in place: the engine only marks
// the stream for a restart at the next offer and answer, so the call is
// updated. A call in the local conference plays through the conference.
void linphoneRestartCallSound()
{
    std::lock_guard lock(sipLock);
    if (!sipCore)
        return;
    for (const bctbx_list_t* item = linphone_core_get_calls(sipCore); item; item = item->next) {
        auto* call = static_cast<LinphoneCall*>(item->data);
        // Only calls with running streams are updated, and a call in a conference is skipped. Null
        // parameters keep the call's current ones, so only the offer and answer is repeated.
        if (linphone_call_get_state(call) == LinphoneCallStreamsRunning &&
            !linphone_call_get_conference(call)) {
            linphone_call_update(call, nullptr);
        }
    }
}

int linphonePlaySoundCheck(SoundRole role, const QString& file)
{
    // This is read before sipLock is taken here, since linphoneSoundDeviceInUse takes the lock
    // itself.
    const QString card = linphoneSoundDeviceInUse(role);
    std::lock_guard lock(sipLock);
    if (!sipCore)
        return -1;
    releaseChecks();
    // A new local player is made for each check, on the card the role uses now.
    checkPlayer =
        linphone_core_create_local_player(sipCore, card.toUtf8().constData(), nullptr, nullptr);
    // Any failed step releases what was made, which leaves checkPlayer null.
    if (!checkPlayer || linphone_player_open(checkPlayer, file.toUtf8().constData()) != 0 ||
        linphone_player_start(checkPlayer) != 0) {
        releaseChecks();
        return -1;
    }
    // The player keeps playing after return and ends with the next check or with
    // linphoneStopSoundCheck.
    return linphone_player_get_duration(checkPlayer);
}

bool linphoneRecordSoundCheck(const QString& file)
{
    const QString card = linphoneSoundDeviceInUse(SoundRole::Microphone);
    std::lock_guard lock(sipLock);
    if (!sipCore)
        return false;
    releaseChecks();
    // The device is null when the card in use is absent from the extended list; the params are
    // built either way.
    LinphoneAudioDevice* device = audioDeviceOf(card);
    LinphoneRecorderParams* params = linphone_core_create_recorder_params(sipCore);
    linphone_recorder_params_set_audio_device(params, device);
    linphone_recorder_params_set_file_format(params, LinphoneRecorderFileFormatWav);
    checkRecorder = linphone_core_create_recorder(sipCore, params);
    // Only the recorder is kept: the params and the device reference are dropped here, whether or
    // not it was created.
    linphone_recorder_params_unref(params);
    if (device)
        linphone_audio_device_unref(device);
    // Open and start run only after the step before has succeeded, and a failure at any step frees
    // the recorder.
    const bool started = checkRecorder &&
                         linphone_recorder_open(checkRecorder, file.toUtf8().constData()) == 0 &&
                         linphone_recorder_start(checkRecorder) == 0;
    if (!started)
        releaseChecks();
    return started;
}

void linphoneStopSoundCheck()
{
    std::lock_guard lock(sipLock);
    releaseChecks();
}
