// Feeds arbitrary bytes to the package reader as "update.zip" and unpacks
// whatever it accepts into a scratch installation folder.
#include "package_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {
// The temporary folder is created on the first call and lives until the process ends, so every
// input reuses the same install path.
QString installFolder()
{
    static QTemporaryDir scratch;
    return scratch.filePath(QStringLiteral("install"));
}

// Clearing and recreating the folder gives each input an empty start, and making it current lets
// openPackage find update.zip there.
void startAfresh()
{
    QDir(installFolder()).removeRecursively();
    QDir().mkpath(installFolder());
    QDir::setCurrent(installFolder());
}

void unpackAll(PackageArchive* archive)
{
    PackageEntry count;
    // Index -1 returns the entry count in index; entries whose header cannot be read are skipped
    // and not extracted.
    getPackageEntry(archive, -1, count);
    for (int i = 0; i < count.index; ++i) {
        PackageEntry entry;
        if (getPackageEntry(archive, i, entry) == PackageResult::Ok)
            extractPackageEntry(archive, i, entry.name);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    startAfresh();
    QFile package(QStringLiteral("update.zip"));
    if (!package.open(QIODevice::WriteOnly))
        return 0;
    package.write(reinterpret_cast<const char*>(data), qint64(size));
    package.close();

    // Limits of 64 entries and 1 MiB unpacked keep each run small.
    if (PackageArchive* archive = openPackage({.maxEntries = 64, .maxUnpackedBytes = 1 << 20})) {
        unpackAll(archive);
        closePackage(archive);
    }
    return 0;
}
