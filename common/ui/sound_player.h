#pragma once

#include <QString>
#include <QtPlugin>

// What the sound plugin offers: Qt Multimedia joins the program with the
// first sound, not at start.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;

    // Starts playing a wave file (absolute path) and returns at once.
    virtual void play(const QString& file) = 0;
};

#define SoundPlayer_iid "org.kelvox.SoundPlayer/1"
Q_DECLARE_INTERFACE(SoundPlayer, SoundPlayer_iid)
