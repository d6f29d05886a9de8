#pragma once

#include <string>

// Writes a WAV file (8 kHz, 16-bit mono) of a 450 Hz tone, one second on
// and half a second off, which the simulator plays to the calls it answers.
bool writeToneFile(const std::string& path);
