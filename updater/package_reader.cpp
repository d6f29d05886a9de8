/*
 * Unpacks the update archive with minizip into the current folder. openPackage first deletes part
 * files left by an interrupted run. It then walks the whole central directory to check the entry
 * count and total unpacked size before handing out a PackageArchive. That handle tracks minizip's
 * current entry, the entry whose data is open and a cached description of the last entry read, so
 * repeated calls for one index need no new seek. Each file is streamed into a randomly named part
 * file beside its target and checked for size and CRC-32. It then gets its permissions and times,
 * and only then is it renamed over the target.
 */
#include "package_reader.h"

#include "ansi_text.h"
#include "install_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <vector>

namespace {
constexpr int kChunkSize = 16384;
// General-purpose flag bits of a zip entry: bit 0 marks encryption, bit 11 a UTF-8 name.
constexpr uLong kEncryptedFlag = 1u << 0;
constexpr uLong kUtf8NameFlag = 1u << 11;
// The only compression methods writeFile accepts: stored (0) and deflated (8).
constexpr uLong kStored = 0;
constexpr uLong kDeflated = 8;
// Host system values from the high byte of the entry's version field. Only these two make unixMode
// read a Unix mode from the upper 16 bits of the external attributes.
constexpr uLong kUnixHost = 3;
constexpr uLong kMacHost = 19;
constexpr quint32 kUnixTypeMask = 0170000;
constexpr quint32 kUnixSymbolicLink = 0120000;
constexpr quint32 kUnixExecutableBits = 0111;
constexpr quint32 kUnixPermissionBits = 07777;
constexpr mode_t kNewFilePermissions = 0644;
// Each file is unpacked into a part file beside its target first.
const QString kPartPrefix = QStringLiteral(".kvupdate-");
// A zip entry name is at most 65535 bytes.
constexpr std::size_t kNameBufferSize = 65536;
} // namespace

// Owned by the caller from openPackage until closePackage, which closes the minizip file and frees
// it. cachedIndex is -1 when no description is cached. It names the entry whose description and
// raw info sit in cachedEntry and cachedInfo.
struct PackageArchive
{
    PackageArchive(unzFile archiveZip, int count)
        : zip(archiveZip), entryCount(count), folder(QDir::currentPath()),
          nameBuffer(kNameBufferSize)
    {
    }

    unzFile zip;
    int entryCount;
    InstallFolder folder;
    // The entry minizip stands on; INT_MAX after a failed walk.
    int position = 0;
    // The entry whose data is open, -1 for none.
    int openIndex = -1;
    int cachedIndex = -1;
    PackageEntry cachedEntry;
    unz_file_info64 cachedInfo{};
    // One reused buffer sized for the longest possible zip name, so a name is never cut short.
    std::vector<char> nameBuffer;
};

namespace {
// Either bit 30 or the Windows directory bit marks a folder. Every entry gets NormalAttribute, and
// the archive, hidden and system bits are copied through.
quint32 windowsAttributes(uLong external)
{
    const bool directory = (external & (1u << 30)) != 0 || (external & DirectoryAttribute) != 0;
    quint32 attributes = directory ? DirectoryAttribute | NormalAttribute : NormalAttribute;
    for (quint32 bit : {ArchiveAttribute, HiddenAttribute, SystemAttribute}) {
        if (external & bit)
            attributes |= bit;
    }
    return attributes;
}

quint32 unixMode(const unz_file_info64& info)
{
    const uLong host = (info.version >> 8) & 0xFF;
    return host == kUnixHost || host == kMacHost ? quint32(info.external_fa >> 16) : 0;
}

// Builds the value from width bytes at offset, least significant first: bytes 34 12 with width 2
// give 0x1234. The caller must keep offset + width inside the array.
quint32 littleEndian(const QByteArray& bytes, qsizetype offset, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[offset + i]);
    return value;
}

// The extended-timestamp block: a flag byte, then the modification, access
// and creation times that its bits 0, 1 and 2 announce, as 32-bit Unix times.
void applyTimestampBlock(const QByteArray& extra, qsizetype start, qsizetype end,
                         PackageEntry& entry)
{
    const quint8 flags = quint8(extra[start]);
    qsizetype offset = start + 1;
    FileTime* times[] = {&entry.modificationTime, &entry.accessTime, &entry.creationTime};
    for (int bit = 0; bit < 3; ++bit) {
        if (!(flags & (1 << bit)))
            continue;
        // A block shorter than its flags announce keeps the times read so far and ignores the
        // rest.
        if (offset + 4 > end)
            return;
        *times[bit] = FileTime::fromUnixTime(qint32(littleEndian(extra, offset, 4)));
        offset += 4;
    }
}

void applyExtendedTimestamp(const QByteArray& extra, PackageEntry& entry)
{
    qsizetype offset = 0;
    // Each extra block is a two-byte ID and a two-byte size followed by that many bytes. The walk
    // stops at the first UT block, whose end is clipped to the field if its size overshoots.
    while (offset + 4 < extra.size()) {
        const qsizetype dataSize = littleEndian(extra, offset + 2, 2);
        if (extra[offset] == 'U' && extra[offset + 1] == 'T') {
            applyTimestampBlock(extra, offset + 4, std::min(extra.size(), offset + 4 + dataSize),
                                entry);
            return;
        }
        offset += 4 + dataSize;
    }
}

PackageEntry describeEntry(int index, const unz_file_info64& info, QByteArray name,
                           const QByteArray& extra)
{
    // A name with an embedded zero byte is cut there.
    const qsizetype zero = name.indexOf('\0');
    if (zero >= 0)
        name.truncate(zero);

    PackageEntry entry;
    entry.index = index;
    entry.name = (info.flag & kUtf8NameFlag) ? QString::fromUtf8(name) : fromAnsi(name);
    entry.attributes = windowsAttributes(info.external_fa);
    entry.modificationTime = FileTime::fromDosDateTime(quint32(info.dosDate));
    // All three times start as the DOS modification time. An extended-timestamp block then
    // replaces those it carries.
    entry.accessTime = entry.modificationTime;
    entry.creationTime = entry.modificationTime;
    entry.compressedSize = qint64(info.compressed_size);
    entry.uncompressedSize = qint64(info.uncompressed_size);
    entry.unixMode = unixMode(info);
    applyExtendedTimestamp(extra, entry);
    return entry;
}

void closeOpenData(PackageArchive* archive)
{
    if (archive->openIndex < 0)
        return;
    unzCloseCurrentFile(archive->zip);
    archive->openIndex = -1;
}

// Moves minizip to entry index, forward by stepping and backward by rewinding to the first entry:
// going to 5 from position 7 rewinds and takes five steps. After a failure, position is INT_MAX,
// so the next call always rewinds first.
bool reach(PackageArchive* archive, int index)
{
    if (index < archive->position) {
        if (unzGoToFirstFile(archive->zip) != UNZ_OK) {
            archive->position = INT_MAX;
            return false;
        }
        archive->position = 0;
    }
    while (archive->position < index) {
        if (unzGoToNextFile(archive->zip) != UNZ_OK) {
            archive->position = INT_MAX;
            return false;
        }
        ++archive->position;
    }
    return true;
}

// Data still open for the same index is not reopened. Callers must close any other entry's data
// first, as getPackageEntry does.
bool openData(PackageArchive* archive, int index)
{
    if (archive->openIndex == index)
        return true;
    if (!reach(archive, index) || unzOpenCurrentFile(archive->zip) != UNZ_OK)
        return false;
    archive->openIndex = index;
    return true;
}

// Reads the central-directory information and the local header of an entry;
// leaves its data open.
PackageResult describe(PackageArchive* archive, int index)
{
    // Cleared first, so a failed describe never leaves a cache that claims to match some index.
    archive->cachedIndex = -1;
    unz_file_info64 info{};
    std::vector<char>& name = archive->nameBuffer;
    if (!reach(archive, index) ||
        unzGetCurrentFileInfo64(archive->zip, &info, name.data(), uLong(name.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK ||
        !openData(archive, index))
        return PackageResult::HeaderMismatch;

    // Called without a buffer, minizip returns the size of the local extra field, or a negative
    // value on error.
    const int extraSize = unzGetLocalExtrafield(archive->zip, nullptr, 0);
    if (extraSize < 0)
        return PackageResult::ExtraFieldUnreadable;
    QByteArray extra(extraSize, '\0');
    if (extraSize > 0 &&
        unzGetLocalExtrafield(archive->zip, extra.data(), unsigned(extraSize)) != extraSize)
        return PackageResult::ExtraFieldUnreadable;

    const QByteArray rawName(name.data(),
                             qsizetype(std::min<uLong>(info.size_filename, uLong(name.size()))));
    archive->cachedEntry = describeEntry(index, info, rawName, extra);
    archive->cachedInfo = info;
    archive->cachedIndex = index;
    return PackageResult::Ok;
}

// Every entry of the central directory must be readable, and all of them
// together must fit the limits, before anything is written.
bool withinLimits(unzFile zip, const PackageLimits& limits, int& entryCount)
{
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK || global.number_entry == 0 ||
        global.number_entry > ZPOS64_T(limits.maxEntries))
        return false;
    entryCount = int(global.number_entry);

    qint64 unpacked = 0;
    for (int i = 0; i < entryCount; ++i) {
        unz_file_info64 info{};
        if ((i > 0 && unzGoToNextFile(zip) != UNZ_OK) ||
            unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        // Subtracting from the limit instead of adding to the total keeps the sum from
        // overflowing. With a 4 GiB limit and 3 GiB already counted, any entry over 1 GiB fails.
        if (info.uncompressed_size > ZPOS64_T(limits.maxUnpackedBytes - unpacked))
            return false;
        unpacked += qint64(info.uncompressed_size);
    }
    // Leaves minizip on entry 0, matching the position a new PackageArchive starts with.
    return unzGoToFirstFile(zip) == UNZ_OK;
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(size));
        // A write interrupted by a signal is retried. A zero-byte write counts as failure, so the
        // loop cannot spin forever.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// A fresh file beside the target; the kernel applies the umask to its mode.
int createPartFile(const QString& folder, mode_t mode, QByteArray& path)
{
    // Each name is the prefix plus a random 64-bit number in base 36. O_EXCL turns a clash into
    // EEXIST, which is retried up to 16 times; any other error is returned at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = QFile::encodeName(folder + QLatin1Char('/') + kPartPrefix +
                                 QString::number(QRandomGenerator::global()->generate64(), 36));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Streams the open entry data into the file; true when the entry came whole.
bool copyEntryData(PackageArchive* archive, const PackageEntry& entry, int fd)
{
    std::vector<char> chunk(kChunkSize);
    qint64 total = 0;
    for (;;) {
        const int read = unzReadCurrentFile(archive->zip, chunk.data(), unsigned(chunk.size()));
        if (read < 0)
            return false;
        if (read == 0)
            break;
        total += read;
        // Stopping as soon as the total passes the declared size keeps disk use within the sizes
        // openPackage already checked.
        if (total > entry.uncompressedSize || !writeAll(fd, chunk.data(), read))
            return false;
    }
    // Closing the data checks the CRC-32 once everything was read.
    const bool crcMatches = unzCloseCurrentFile(archive->zip) == UNZ_OK;
    archive->openIndex = -1;
    // Both checks must pass: a stream that ends short of the declared size fails even with a
    // matching CRC.
    return crcMatches && total == entry.uncompressedSize;
}

// The permission bits of the file an entry replaces; a new file gets 0644.
mode_t installedPermissions(const QByteArray& target)
{
    struct stat info = {};
    // Only the rwx bits of an existing regular file are kept. A missing or non-regular target gets
    // 0644.
    return ::stat(target.constData(), &info) == 0 && S_ISREG(info.st_mode) ? info.st_mode & 0777
                                                                           : kNewFilePermissions;
}

// Entries made on a Unix system carry permission bits; others carry none.
bool carriesPermissions(const PackageEntry& entry)
{
    return (entry.unixMode & kUnixPermissionBits) != 0;
}

// A part file gets the entry's own kind of bits (the umask applies), or stays
// private until applyPermissions gives it those of the file it replaces.
mode_t creationMode(const PackageEntry& entry)
{
    if (!carriesPermissions(entry))
        return 0600;
    // Before the umask, executable entries get 0777 and the others 0666; with umask 022 these
    // become 0755 and 0644.
    return (entry.unixMode & kUnixExecutableBits) ? 0777 : 0666;
}

// An entry without permission bits must not leave a program unable to run.
bool applyPermissions(int fd, const PackageEntry& entry, const QByteArray& target)
{
    // An entry without permission bits takes the replaced file's mode, so a program it updates
    // stays executable.
    return carriesPermissions(entry) || ::fchmod(fd, installedPermissions(target)) == 0;
}

PackageResult writeFile(PackageArchive* archive, const PackageEntry& entry, const QString& folder,
                        const QString& fileName)
{
    const uLong method = archive->cachedInfo.compression_method;
    // An entry that is neither stored nor deflated, or is encrypted, fails before any part file is
    // made.
    if ((method != kStored && method != kDeflated) || (archive->cachedInfo.flag & kEncryptedFlag))
        return PackageResult::ExtractionFailed;

    QByteArray partPath;
    const int fd = createPartFile(folder, creationMode(entry), partPath);
    if (fd < 0)
        return PackageResult::CannotCreateTarget;

    const QByteArray target = QFile::encodeName(folder + QLatin1Char('/') + fileName);
    bool whole = openData(archive, entry.index) && copyEntryData(archive, entry, fd) &&
                 applyPermissions(fd, entry, target);
    // Times are applied only to a complete file, and their result does not affect success.
    if (whole) {
        const timespec times[2] = {entry.accessTime.toTimespec(),
                                   entry.modificationTime.toTimespec()};
        ::futimens(fd, times);
    }
    // close can report a deferred write error, so its result counts as well.
    whole = (::close(fd) == 0) && whole;
    if (!whole) {
        ::unlink(partPath.constData());
        return PackageResult::ExtractionFailed;
    }
    // The part file sits in the target's folder, so rename swaps the target in one step and the
    // installed file is either the old one or the new one.
    if (::rename(partPath.constData(), target.constData()) != 0) {
        ::unlink(partPath.constData());
        return PackageResult::CannotCreateTarget;
    }
    return PackageResult::Ok;
}

// Part files of a run that was interrupted (killed, or the machine went down)
// anywhere in the installation; links to folders are not followed.
void removeLeftoverParts()
{
    // Matches the prefix in every folder below the current one, hidden files included.
    QDirIterator parts(QDir::currentPath(), {kPartPrefix + QLatin1Char('*')},
                       QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (parts.hasNext())
        QFile::remove(parts.next());
}

bool namesDirectory(const PackageEntry& entry, const QString& targetName)
{
    // A trailing separator marks a folder even without the directory attribute.
    return (entry.attributes & DirectoryAttribute) || targetName.endsWith(QLatin1Char('/')) ||
           targetName.endsWith(QLatin1Char('\\'));
}
} // namespace

PackageArchive* openPackage(const PackageLimits& limits)
{
    removeLeftoverParts();
    unzFile zip = unzOpen64("update.zip");
    if (!zip)
        return nullptr;
    int entryCount = 0;
    if (!withinLimits(zip, limits, entryCount)) {
        unzClose(zip);
        return nullptr;
    }
    return new PackageArchive(zip, entryCount);
}

PackageResult getPackageEntry(PackageArchive* archive, int index, PackageEntry& entry)
{
    // Index -1 is accepted only here, as the count query.
    if (!archive || index < -1 || index >= archive->entryCount)
        return PackageResult::BadArgument;
    closeOpenData(archive);
    if (index == -1) {
        entry = PackageEntry();
        entry.index = archive->entryCount;
        return PackageResult::Ok;
    }
    // Asking again for the cached entry skips the seek and the header read.
    if (index != archive->cachedIndex) {
        const PackageResult result = describe(archive, index);
        if (result != PackageResult::Ok)
            return result;
    }
    entry = archive->cachedEntry;
    return PackageResult::Ok;
}

PackageResult extractPackageEntry(PackageArchive* archive, int index, const QString& targetName)
{
    if (!archive || index < 0 || index >= archive->entryCount)
        return PackageResult::BadArgument;
    PackageEntry entry;
    const PackageResult described = getPackageEntry(archive, index, entry);
    if (described != PackageResult::Ok)
        return described;

    // Names that point outside the installation, and symbolic links, are
    // never written.
    std::optional<QStringList> parts = InstallFolder::splitEntryName(targetName);
    if (!parts || (entry.unixMode & kUnixTypeMask) == kUnixSymbolicLink)
        return PackageResult::CannotCreateTarget;
    // A folder entry only creates its folders; an empty path from makeDirectories counts as
    // failure.
    if (namesDirectory(entry, targetName))
        return archive->folder.makeDirectories(*parts).isEmpty() ? PackageResult::CannotCreateTarget
                                                                 : PackageResult::Ok;
    if (parts->isEmpty())
        return PackageResult::CannotCreateTarget;
    // The last part is the file name; the parts before it become folders under the extraction
    // root.
    const QString fileName = parts->takeLast();
    const QString folder = archive->folder.makeDirectories(*parts);
    if (folder.isEmpty())
        return PackageResult::CannotCreateTarget;
    return writeFile(archive, entry, folder, fileName);
}

PackageResult closePackage(PackageArchive* archive)
{
    if (!archive)
        return PackageResult::BadArgument;
    closeOpenData(archive);
    unzClose(archive->zip);
    delete archive;
    return PackageResult::Ok;
}
