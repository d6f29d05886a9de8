#pragma once

#include "sound_player.h"

#include <QHash>
#include <QObject>

class QSoundEffect;

// Plays wave files with QSoundEffect, loaded on the first sound.
class SoundPlugin : public QObject, public SoundPlayer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SoundPlayer_iid)
    Q_INTERFACES(SoundPlayer)

public:
    void play(const QString& file) override;

private:
    // One effect per file, kept for the program's life: loading is the slow part.
    QHash<QString, QSoundEffect*> m_effects;
};
