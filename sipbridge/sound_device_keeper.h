#pragma once

#include "sound_device_policy.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <array>
#include <memory>

class SoundServerWatch;

// Keeps the engine on the sound cards the user chose, or on the system's
// default for "系统默认": applies the choices when made, and again whenever
// the sound server reports a card that came or went, also during a call. Lives
// on the thread that created the engine.
class SoundDeviceKeeper : public QObject
{
    Q_OBJECT

public:
    // A plug brings several server events: one refresh for all, this long
    // after the first.
    static constexpr int kSettleMs = 100;

    explicit SoundDeviceKeeper(QObject* parent = nullptr);
    ~SoundDeviceKeeper() override;

    // Applies the choices (reporting a chosen card that is missing) and
    // starts following the sound server.
    void start();

    SoundDeviceList devices() const { return m_devices; }
    // The user's choice (empty: the system default).
    QString chosenDevice(SoundRole role) const;
    void chooseDevice(SoundRole role, const QString& id);
    // What the user sees of a card, also of one that is gone.
    QString nameOf(const QString& id) const;
    // The card the role uses now.
    QString deviceInUse(SoundRole role) const { return m_applied[index(role)]; }

    // Reads the system's cards again and applies the choices to them.
    void refresh();

signals:
    void devicesChanged();
    // The card chosen for the role went away; the role uses the system default.
    void chosenDeviceLost(SoundRole role, const QString& name);

private:
    static size_t index(SoundRole role) { return size_t(role); }
    void learnDevices();
    void apply();
    // True when the calls' sound must move: their microphone or speaker changed.
    bool applyRole(SoundRole role);

    SoundDevicePolicy m_policy;
    SoundDeviceList m_devices;
    QHash<QString, QString> m_namesSeen; // id -> name, also of cards gone
    std::array<QString, 3> m_applied;
    std::array<bool, 3> m_lostReported{};
    QTimer m_settle;
    std::unique_ptr<SoundServerWatch> m_watch;
};
