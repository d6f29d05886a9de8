/*
 * Picks a card for each role from the cards and defaults of the last update and from the ids that
 * appeared later, newest last; before any update every answer is empty.
 */
#include "sound_device_policy.h"

void SoundDevicePolicy::update(const SoundDeviceList& devices, const SystemSoundDefaults& defaults)
{
    // A new default input drops the plugged capture cards, so the default outranks them. find
    // still searches the previous list here, because m_devices is replaced only below.
    if (m_known && defaults.input != m_defaults.input)
        m_plugged.removeIf([&](const QString& id) { return find(id) && find(id)->canCapture; });
    if (m_known && defaults.output != m_defaults.output)
        m_plugged.removeIf([&](const QString& id) { return find(id) && find(id)->canPlay; });
    for (const SoundDevice& device : devices) {
        // This also checks the previous list: a card counts as plugged only when the last update
        // lacked it.
        if (m_known && !find(device.id))
            m_plugged.append(device.id);
    }
    m_devices = devices;
    m_defaults = defaults;
    m_known = true;
    // Ids of cards that are gone are dropped, so deviceFor can dereference find for every plugged
    // id.
    m_plugged.removeIf([this](const QString& id) { return !find(id); });
}

QString SoundDevicePolicy::deviceFor(SoundRole role, const QString& chosen) const
{
    const SoundDevice* choice = find(chosen);
    if (choice && choice->serves(role))
        return chosen;
    for (auto id = m_plugged.crbegin(); id != m_plugged.crend(); ++id) {
        if (find(*id)->serves(role))
            return *id;
    }
    const QString systemDefault = systemDefaultFor(role);
    if (!systemDefault.isEmpty())
        return systemDefault;
    for (const SoundDevice& device : m_devices) {
        if (device.serves(role))
            return device.id;
    }
    return {};
}

QString SoundDevicePolicy::systemDefaultFor(SoundRole role) const
{
    const QString& name = role == SoundRole::Microphone ? m_defaults.input : m_defaults.output;
    for (const SoundDevice& device : m_devices) {
        if (!name.isEmpty() && device.name == name && device.serves(role))
            return device.id;
    }
    return {};
}

bool SoundDevicePolicy::isPresent(const QString& id) const
{
    return find(id) != nullptr;
}

const SoundDevice* SoundDevicePolicy::find(const QString& id) const
{
    for (const SoundDevice& device : m_devices) {
        if (device.id == id)
            return &device;
    }
    return nullptr;
}
