#pragma once

#include <string>

// WAV files (8 kHz, 16-bit mono) that the simulator plays into its calls.

// A 450 Hz tone, one second on and half a second off: what an answered
// number plays.
bool writeToneFile(const std::string& path);
// Three rising tones and a pause, again and again for a minute (as long as
// the SIP server lets a call wait for its answer): the network's announcement.
bool writeAnnouncementFile(const std::string& path);
// The keys ("0"-"9", "*", "#", "A"-"D") as telephone key tones, each 150 ms
// with 100 ms between them: how the voice menu reads back what it heard.
bool writeKeyToneFile(const std::string& path, const std::string& keys);
