/*
 * Synthesises telephone tones as 8 kHz 16-bit mono PCM samples in memory and writes them as WAV
 * files. appendTone adds sums of sines and appendSilence adds zeros to one sample vector. writeWav
 * puts the fixed 44-byte header in front of the samples. Each public writer builds its vector from
 * scratch and returns whether the stream was still good after writing.
 */
#include "tone_file.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

namespace {
constexpr int kRate = 8000;
using Samples = std::vector<std::int16_t>;

template <typename T> void put(std::ofstream& out, T value)
{
    // WAV is little-endian, as is every platform we build for.
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// The sum of the sines, each at the amplitude given.
void appendTone(Samples& samples, std::initializer_list<double> frequencies, int milliseconds,
                double amplitude = 8000)
{
    // Samples per call: 1000 ms gives 8000 and 330 ms gives 2640. The phase restarts at 0 on each
    // call.
    const int count = kRate * milliseconds / 1000;
    for (int i = 0; i < count; ++i) {
        double value = 0;
        for (const double frequency : frequencies)
            value += amplitude * std::sin(2 * std::numbers::pi * frequency * i / kRate);
        // Truncated to int16; the callers' amplitudes keep the sum in range, since two tones at
        // 5000 peak at 10000.
        samples.push_back(static_cast<std::int16_t>(value));
    }
}

void appendSilence(Samples& samples, int milliseconds)
{
    samples.insert(samples.end(), std::size_t(kRate * milliseconds / 1000), 0);
}

bool writeWav(const std::string& path, const Samples& samples)
{
    // Two bytes per sample, so one second of tone is 16000 bytes.
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write("RIFF", 4);
    // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
    // data.
    put<std::uint32_t>(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put<std::uint32_t>(out, 16);
    put<std::uint16_t>(out, 1); // PCM
    put<std::uint16_t>(out, 1); // mono
    put<std::uint32_t>(out, kRate);
    // Byte rate and block alignment for 16-bit mono at 2 bytes per sample.
    put<std::uint32_t>(out, kRate * 2);
    put<std::uint16_t>(out, 2);
    put<std::uint16_t>(out, 16);
    out.write("data", 4);
    put<std::uint32_t>(out, dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
    return bool(out);
}

// The row and column frequencies of a key on the telephone keypad.
bool keyFrequencies(char key, std::pair<double, double>& frequencies)
{
    // The keypad is laid out row by row, four keys per row: '5' at index 5 gives row 1 (770 Hz)
    // and column 1 (1336 Hz).
    static const char kKeys[] = "123A456B789C*0#D";
    static const double kRows[] = {697, 770, 852, 941};
    static const double kColumns[] = {1209, 1336, 1477, 1633};
    for (int i = 0; kKeys[i]; ++i) {
        if (kKeys[i] == key) {
            frequencies = {kRows[i / 4], kColumns[i % 4]};
            return true;
        }
    }
    return false;
}
} // namespace

bool writeToneFile(const std::string& path)
{
    Samples samples;
    appendTone(samples, {450}, 1000);
    appendSilence(samples, 500);
    return writeWav(path, samples);
}

bool writeAnnouncementFile(const std::string& path)
{
    Samples samples;
    // 30 rounds of three 330 ms tones plus 1010 ms of silence, exactly 2 seconds each, make 60
    // seconds.
    for (int second = 0; second < 60; second += 2) {
        for (const double frequency : {950.0, 1400.0, 1800.0})
            appendTone(samples, {frequency}, 330);
        appendSilence(samples, 1010);
    }
    return writeWav(path, samples);
}

bool writeKeyToneFile(const std::string& path, const std::string& keys)
{
    Samples samples;
    for (const char key : keys) {
        std::pair<double, double> frequencies;
        // Characters outside the keypad are skipped; if none are left, the file holds no samples.
        if (!keyFrequencies(key, frequencies))
            continue;
        appendTone(samples, {frequencies.first, frequencies.second}, 150, 5000);
        appendSilence(samples, 100);
    }
    return writeWav(path, samples);
}
