#pragma once

#include <QList>
#include <QString>

// What a sound device is used for; each has a device of its own.
enum class SoundRole
{
    Microphone, // the engine's capture device
    Speaker,    // the engine's playback device: the voice of a call
    Ringer,     // the engine's ringer device: the ring of an incoming call
};

inline constexpr SoundRole kSoundRoles[] = {SoundRole::Microphone, SoundRole::Speaker,
                                            SoundRole::Ringer};

// A sound card as the engine knows it.
struct SoundDevice
{
    QString id;     // the engine's name of the card ("PulseAudio Unknown: Headset")
    QString name;   // what the user sees ("Headset")
    QString driver; // "PulseAudio", "ALSA"
    bool canCapture = false;
    bool canPlay = false;

    bool serves(SoundRole role) const
    {
        return role == SoundRole::Microphone ? canCapture : canPlay;
    }
    bool operator==(const SoundDevice&) const = default;
};

using SoundDeviceList = QList<SoundDevice>;
