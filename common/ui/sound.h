#pragma once

#include <QString>

// Starts playing a wave file and returns at once; no waiting, no loop. The
// path is relative to the installation folder ("sound/msg.wav"). Without an
// audio device, or for a missing file, nothing is heard and nothing fails.
void playSound(const QString& path);
