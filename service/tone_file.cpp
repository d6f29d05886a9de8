#include "tone_file.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <vector>

namespace {
constexpr int kRate = 8000;
constexpr double kFrequency = 450.0;
constexpr int kOnSamples = kRate;
constexpr int kOffSamples = kRate / 2;

template <typename T> void put(std::ofstream& out, T value)
{
    // WAV is little-endian, as is every platform we build for.
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}
} // namespace

bool writeToneFile(const std::string& path)
{
    std::vector<std::int16_t> samples(kOnSamples + kOffSamples, 0);
    for (int i = 0; i < kOnSamples; ++i)
        samples[i] = static_cast<std::int16_t>(
            8000 * std::sin(2 * std::numbers::pi * kFrequency * i / kRate));
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write("RIFF", 4);
    put<std::uint32_t>(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put<std::uint32_t>(out, 16);
    put<std::uint16_t>(out, 1); // PCM
    put<std::uint16_t>(out, 1); // mono
    put<std::uint32_t>(out, kRate);
    put<std::uint32_t>(out, kRate * 2);
    put<std::uint16_t>(out, 2);
    put<std::uint16_t>(out, 16);
    out.write("data", 4);
    put<std::uint32_t>(out, dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
    return bool(out);
}
