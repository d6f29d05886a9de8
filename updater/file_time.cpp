/*
 * Converts DOS zip times and Unix seconds to ticks since 1601, and converts those ticks to a
 * timespec for setting file times.
 */
#include "file_time.h"

#include <QDateTime>
#include <sys/stat.h>

namespace {
constexpr qint64 kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr qint64 kUnixEpochSeconds = 11'644'473'600;
} // namespace

FileTime FileTime::fromDosDateTime(quint32 dosDateTime)
{
    const quint32 date = dosDateTime >> 16;
    const quint32 time = dosDateTime & 0xFFFF;
    // Date bits: year since 1980 in 9–15, month in 5–8, day in 0–4; time bits: hour in 11–15,
    // minute in 5–10, seconds/2 in 0–4. 0x52643A08 gives date 0x5264 (year 41 + 1980 = 2021, month
    // 3, day 4) and time 0x3A08 (7:16, 8 × 2 = 16 s).
    const QDate day(int(1980 + (date >> 9)), int((date >> 5) & 0x0F), int(date & 0x1F));
    const QTime clock(int(time >> 11), int((time >> 5) & 0x3F), int((time & 0x1F) * 2));
    if (!day.isValid() || !clock.isValid())
        return {};
    return fromUnixTime(QDateTime(day, clock, Qt::UTC).toSecsSinceEpoch());
}

FileTime FileTime::fromUnixTime(qint64 seconds)
{
    // Times before 1601 give the unknown time. Exactly 1601-01-01 gives zero ticks, which also
    // reads as unknown.
    if (seconds < -kUnixEpochSeconds)
        return {};
    return {quint64(seconds + kUnixEpochSeconds) * quint64(kTicksPerSecond)};
}

timespec FileTime::toTimespec() const
{
    if (!isKnown())
        return {0, UTIME_OMIT};
    const qint64 sinceUnixEpoch = qint64(ticks / kTicksPerSecond) - kUnixEpochSeconds;
    // The remaining ticks are 100 ns each, hence × 100 for nanoseconds.
    return {time_t(sinceUnixEpoch), long(ticks % kTicksPerSecond) * 100};
}
