#pragma once

#include "sound_device.h"

// The engine's sound cards, as the windows ask for them. Called from the
// thread that created the engine, each under sipLock (taken here). Nothing
// happens before the engine runs.

// The cards the engine knows, in its own order.
SoundDeviceList linphoneSoundDevices();
// Has the engine read the system's cards again (a card came or went).
void linphoneReloadSoundDevices();

// The card the user chose for the role, kept in the engine's configuration;
// empty for "the system default".
QString linphoneChosenSoundDevice(SoundRole role);
void linphoneChooseSoundDevice(SoundRole role, const QString& id);

// The card the engine uses for the role now.
QString linphoneSoundDeviceInUse(SoundRole role);
// Makes the engine use the card for the role, for the next calls and for the
// calls running; their sound moves with linphoneRestartCallSound.
void linphoneUseSoundDevice(SoundRole role, const QString& id);
// Restarts the sound of the running calls on the cards they were given.
void linphoneRestartCallSound();

// Device checks for the audio settings. One runs at a time: starting one
// ends the one before.
// Plays a wave file on the card in use for the role (speaker or ringer);
// returns its length in milliseconds, or -1 when it cannot be played.
int linphonePlaySoundCheck(SoundRole role, const QString& file);
// Records from the microphone in use into a wave file; false when the
// recording could not start.
bool linphoneRecordSoundCheck(const QString& file);
// Ends the check that runs (the recording is complete once this returns).
void linphoneStopSoundCheck();
