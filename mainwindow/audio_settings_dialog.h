#pragma once

#include "sound_device.h"
#include "window_impl_base.h"

#include <QPointer>
#include <QTimer>

class CButtonUI;
class CComboUI;
class CControlUI;
class SoundDeviceKeeper;

// "音频设置": the microphone, speaker and ringer the calls use, each chosen from
// the engine's cards or left to "系统默认", and a check for each: a tone on
// the speaker or ringer, or three seconds recorded from the microphone and
// played back on the speaker. A choice takes effect at once.
class AudioSettingsDialog : public WindowImplBase
{
    Q_OBJECT

public:
    static constexpr int kRecordMs = 3000;

    explicit AudioSettingsDialog(SoundDeviceKeeper& keeper);

    QString GetWindowClassName() const override { return QStringLiteral("AudioSettingsDialog"); }
    QString GetSkinFile() const override { return QStringLiteral("audioSettings.xml"); }
    void InitWindow() override;
    void Notify(Notification& msg) override;
    void OnFinalMessage() override;

    bool isChecking() const { return m_checkStep.isActive(); }

private:
    struct RoleControls
    {
        SoundRole role;
        CComboUI* combo = nullptr;
        CButtonUI* check = nullptr;
    };

    void fillCombos();
    void fillCombo(const RoleControls& controls);
    void choose(const RoleControls& controls);
    void startCheck(SoundRole role);
    void playBack(const QString& file, SoundRole role, const QString& text);
    void nextCheckStep(int afterMs, std::function<void()> step);
    void endCheck(const QString& text);
    void showHint(const QString& text);
    void enableChecks(bool enabled);
    RoleControls* controlsOf(CControlUI* control);

    QPointer<SoundDeviceKeeper> m_keeper;
    QList<RoleControls> m_roles;
    CControlUI* m_hint = nullptr;
    bool m_filling = false;
    QTimer m_checkStep;
    std::function<void()> m_nextStep;
};
