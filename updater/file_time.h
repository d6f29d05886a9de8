#pragma once

#include <QtGlobal>
#include <ctime>

// A moment as zip packages from Windows count it: 100-nanosecond ticks since
// 1601-01-01 UTC. Zero stands for "not known".
struct FileTime
{
    quint64 ticks = 0;

    // The DOS date (high 16 bits) and time (low 16 bits) of a zip entry. The
    // fields are taken as they stand, with no time-zone shift; an impossible
    // date or time gives the unknown time.
    static FileTime fromDosDateTime(quint32 dosDateTime);
    // Seconds since 1970-01-01 UTC.
    static FileTime fromUnixTime(qint64 seconds);

    bool isKnown() const { return ticks != 0; }
    // For utimensat/futimens: UTIME_OMIT when the time is not known.
    timespec toTimespec() const;

    friend bool operator==(const FileTime&, const FileTime&) = default;
};
