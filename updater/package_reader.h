#pragma once

#include "package_entry.h"

#include <QtGlobal>

// Reads the update package "update.zip" in the working folder (the
// installation folder) and unpacks its entries into that folder.
struct PackageArchive;

enum class PackageResult : quint32
{
    Ok = 0,
    CannotCreateTarget = 0x200,
    ExtractionFailed = 0x400,
    HeaderMismatch = 0x700,
    ExtraFieldUnreadable = 0x800,
    BadArgument = 0x10000,
};

// Bounds that keep a hostile or broken package from filling the disk.
struct PackageLimits
{
    int maxEntries = 100'000;
    qint64 maxUnpackedBytes = qint64(4) << 30;
};

// Null when "update.zip" is missing, no readable zip archive, or beyond the
// limits. The working folder at this moment becomes the extraction root.
PackageArchive* openPackage(const PackageLimits& limits = PackageLimits());

// Describes entry `index`; index -1 gives the entry count in `entry.index`.
PackageResult getPackageEntry(PackageArchive* archive, int index, PackageEntry& entry);

// Writes entry `index` to `targetName`, a path relative to the extraction
// root. A file is written whole or not at all: it is unpacked beside its
// target and takes its place only once its size and CRC-32 are right.
PackageResult extractPackageEntry(PackageArchive* archive, int index, const QString& targetName);

PackageResult closePackage(PackageArchive* archive);
