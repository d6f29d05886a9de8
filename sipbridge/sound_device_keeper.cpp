#include "sound_device_keeper.h"

#include "sound_devices.h"
#include "sound_server_watch.h"

SoundDeviceKeeper::SoundDeviceKeeper(QObject* parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &SoundDeviceKeeper::refresh);
}

// The engine may have started long before: its cards are read again.
void SoundDeviceKeeper::start()
{
    refresh();
    m_watch = std::make_unique<SoundServerWatch>([this] {
        QMetaObject::invokeMethod(
            this, [this] { m_settle.start(); }, Qt::QueuedConnection);
    });
}

// The watch goes first: its thread must not report to a keeper half gone.
SoundDeviceKeeper::~SoundDeviceKeeper()
{
    m_watch.reset();
}

QString SoundDeviceKeeper::chosenDevice(SoundRole role) const
{
    return linphoneChosenSoundDevice(role);
}

QString SoundDeviceKeeper::nameOf(const QString& id) const
{
    // The engine's id ends with the name: "PulseAudio Unknown: Headset".
    return m_namesSeen.value(id, id.section(QStringLiteral(": "), -1));
}

void SoundDeviceKeeper::chooseDevice(SoundRole role, const QString& id)
{
    linphoneChooseSoundDevice(role, id);
    m_lostReported[index(role)] = false;
    if (applyRole(role))
        linphoneRestartCallSound();
}

void SoundDeviceKeeper::refresh()
{
    linphoneReloadSoundDevices();
    learnDevices();
    apply();
    emit devicesChanged();
}

void SoundDeviceKeeper::learnDevices()
{
    m_devices = linphoneSoundDevices();
    for (const SoundDevice& device : m_devices)
        m_namesSeen.insert(device.id, device.name);
    m_policy.update(m_devices, m_watch ? m_watch->defaults() : SystemSoundDefaults{});
}

// A headset brings a microphone and a speaker at once: the calls restart
// their sound once for both.
void SoundDeviceKeeper::apply()
{
    bool callSoundMoved = false;
    for (const SoundRole role : kSoundRoles) {
        if (applyRole(role))
            callSoundMoved = true;
    }
    if (callSoundMoved)
        linphoneRestartCallSound();
}

bool SoundDeviceKeeper::applyRole(SoundRole role)
{
    const QString chosen = chosenDevice(role);
    const bool lost = !chosen.isEmpty() && !m_policy.isPresent(chosen);
    if (lost && !m_lostReported[index(role)])
        emit chosenDeviceLost(role, nameOf(chosen));
    m_lostReported[index(role)] = lost;
    // Compared with what was applied, not with what the engine reports: after
    // a reload the engine names its fallback card while a call's sound may
    // still be on the way there.
    const QString target = m_policy.deviceFor(role, chosen);
    if (target.isEmpty() || target == m_applied[index(role)])
        return false;
    linphoneUseSoundDevice(role, target);
    m_applied[index(role)] = target;
    return role != SoundRole::Ringer;
}
