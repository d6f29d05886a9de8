#include "call_quality.h"

#include <algorithm>

namespace {
// R on a perfect line with a waveform codec.
constexpr double kBestRating = 93.2;
// Delay the codec and packetisation add on each side, in ms.
constexpr double kCodecDelayMs = 10;
// Each percent of lost packets costs this much R (with concealment).
constexpr double kLossWeight = 2.5;
// The lowest R of each mark from five bars down to two.
constexpr double kBarFloors[] = {81, 71, 61, 51};

// The delay impairment: mild up to 160 ms of effective one-way delay,
// steep beyond, where talkers start to run into each other.
double delayImpairment(double effectiveDelayMs)
{
    return effectiveDelayMs < 160 ? effectiveDelayMs / 40 : (effectiveDelayMs - 120) / 10;
}
} // namespace

double CallQuality::rating() const
{
    // Jitter counts twice: the jitter buffer holds about that much back.
    const double effectiveDelay = roundTripMs / 2 + 2 * jitterMs + kCodecDelayMs;
    const double rating = kBestRating - delayImpairment(effectiveDelay) - kLossWeight * lossPercent;
    return std::clamp(rating, 0.0, 100.0);
}

int CallQuality::bars() const
{
    const double r = rating();
    int bars = 5;
    for (const double floor : kBarFloors) {
        if (r >= floor)
            return bars;
        --bars;
    }
    return 1;
}
