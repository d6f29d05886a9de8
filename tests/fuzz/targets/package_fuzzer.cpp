// Feeds arbitrary bytes to the package reader as "update.zip" and unpacks
// whatever it accepts into a scratch installation folder.
#include "fuzz_support.h"
#include "package_reader.h"

#include <cstddef>
#include <cstdint>

namespace {
void unpackAll(PackageArchive* archive)
{
    PackageEntry count;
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
    startInEmptyFolder();
    if (!putFile(QStringLiteral("update.zip"), QByteArrayView(data, qsizetype(size))))
        return 0;

    if (PackageArchive* archive = openPackage({.maxEntries = 64, .maxUnpackedBytes = 1 << 20})) {
        unpackAll(archive);
        closePackage(archive);
    }
    return 0;
}
