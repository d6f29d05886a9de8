#pragma once

#include "sound_device.h"

#include <QStringList>

// The names (as SoundDevice::name) of the system's default input and output,
// as the sound server says; empty when unknown.
struct SystemSoundDefaults
{
    QString input;
    QString output;

    bool operator==(const SystemSoundDefaults&) const = default;
};

// Which card each role uses. A card the user chose is used while it is there;
// without one ("the system default"), or while the chosen card is missing,
// the role takes the card plugged in last while the program runs (a headset
// put on to be used), else the system's default, else the engine's first
// card that serves the role. A change of the system's default outranks the
// cards plugged in before it.
class SoundDevicePolicy
{
public:
    // The cards and defaults now; what appeared since the last call counts as
    // plugged in. The first call only learns what is there.
    void update(const SoundDeviceList& devices, const SystemSoundDefaults& defaults);

    // The card for a role whose choice is chosen (empty: the system default);
    // empty when no card serves the role.
    QString deviceFor(SoundRole role, const QString& chosen) const;
    bool isPresent(const QString& id) const;

private:
    const SoundDevice* find(const QString& id) const;
    QString systemDefaultFor(SoundRole role) const;

    bool m_known = false;
    SoundDeviceList m_devices;
    SystemSoundDefaults m_defaults;
    QStringList m_plugged; // ids, the newest last
};
