/*
 * Unit tests for the package reader, which opens "update.zip" from the current folder and unpacks
 * its entries relative to that folder. The fixture makes a fresh temporary folder whose "install"
 * subfolder is the working folder, with "outside" beside it. Each test builds a package with
 * writeZip, and the archive is closed after the test. Tests read entry details with
 * getPackageEntry and unpack with extractPackageEntry, then check files on disk, their contents,
 * permissions and times. Parameterised suites cover entry names that must be refused and damaged
 * entries that must leave the installed file untouched.
 */
#include "package_reader.h"
#include "zip_writer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// Every test unpacks inside "install" of its own temporary folder, the
// working folder meanwhile; "outside" is where no entry may ever reach.
class PackageReaderTest : public testing::Test
{
protected:
    // Each assertion aborts SetUp, so a test never runs outside its own install folder; the
    // previous working folder is kept for TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        ASSERT_TRUE(QDir(m_temp.path()).mkpath("install"));
        ASSERT_TRUE(QDir(m_temp.path()).mkpath("outside"));
        m_previousFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_temp.filePath("install")));
    }
    void TearDown() override
    {
        // m_archive is still null when a test opened nothing or opening failed; closePackage
        // answers a null archive with BadArgument, as IndexesAreChecked shows.
        closePackage(m_archive);
        QDir::setCurrent(m_previousFolder);
    }

    // Writes the items as update.zip in the working folder and opens it with the given limits; the
    // archive is stored so TearDown closes it, and a failed open is recorded without stopping the
    // test.
    PackageArchive* open(const std::vector<ZipItem>& items,
                         const PackageLimits& limits = PackageLimits())
    {
        EXPECT_TRUE(writeZip("update.zip", items));
        m_archive = openPackage(limits);
        EXPECT_NE(m_archive, nullptr);
        return m_archive;
    }
    // After recording a failed read this returns a default PackageEntry; index -1 yields the entry
    // count in index.
    PackageEntry entry(int index)
    {
        PackageEntry result;
        EXPECT_EQ(getPackageEntry(m_archive, index, result), PackageResult::Ok);
        return result;
    }
    PackageResult extract(int index)
    {
        // Unpacks each entry under its own decoded name, so the target path is whatever the reader
        // reports for that entry.
        return extractPackageEntry(m_archive, index, entry(index).name);
    }
    QString outside() const { return m_temp.filePath("outside"); }
    // Files in the installation other than the package itself.
    QStringList installedFiles() const
    {
        // Lists only the top level of the working folder, hidden entries included, so leftover
        // temporary files show up; nested files appear only as their top folder.
        QStringList files;
        QDir install(QDir::currentPath());
        for (const QFileInfo& info :
             install.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (info.fileName() != "update.zip")
                files << info.fileName();
        }
        return files;
    }

    QTemporaryDir m_temp;
    QString m_previousFolder;
    PackageArchive* m_archive = nullptr;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A missing file reads as "<missing>" so that a comparison with expected content fails instead
    // of matching an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray sampleContent()
{
    QByteArray content;
    // 5000 numbered, nearly identical lines, repetitive enough that deflate shrinks them, which
    // UnpacksFilesFoldersAndCounts checks through the compressed and uncompressed sizes.
    for (int i = 0; i < 5000; ++i)
        content += "line " + QByteArray::number(i) + " of a file that deflates well\n";
    return content;
}

TEST_F(PackageReaderTest, UnpacksFilesFoldersAndCounts)
{
    const QByteArray content = sampleContent();
    // Covers a stored entry, a deflated entry in nested folders that do not exist yet, a folder
    // marked by trailing slash and directory attribute, a backslash separator and an entry with no
    // data.
    open({{.name = "stored.txt", .data = content, .method = 0},
          {.name = "sub/dir/deflated.txt", .data = content},
          {.name = "docs/", .externalAttributes = DirectoryAttribute},
          {.name = "win\\style.txt", .data = "backslash"},
          {.name = "empty.txt"}});

    // Index -1 asks for the entry count, returned in index with an empty name.
    EXPECT_EQ(entry(-1).index, 5);
    EXPECT_TRUE(entry(-1).name.isEmpty());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(extract(i), PackageResult::Ok) << i;

    EXPECT_EQ(readAll("stored.txt"), content);
    EXPECT_EQ(readAll("sub/dir/deflated.txt"), content);
    EXPECT_TRUE(QFileInfo("docs").isDir());
    // The backslash in the entry name becomes a folder separator, so the file lands in win/.
    EXPECT_EQ(readAll("win/style.txt"), "backslash");
    EXPECT_EQ(QFileInfo("empty.txt").size(), 0);
    EXPECT_EQ(entry(1).compressedSize < entry(1).uncompressedSize, true);
    EXPECT_EQ(entry(0).uncompressedSize, content.size());
    // No hidden .kvupdate-* files remain in the install folder after all extractions.
    EXPECT_TRUE(QDir(".").entryList({".kvupdate-*"}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST_F(PackageReaderTest, IndexesAreChecked)
{
    open({{.name = "a.txt", .data = "a"}, {.name = "b.txt", .data = "b"}});
    PackageEntry result;
    // Valid entry indexes run from 0 to count-1; getPackageEntry also accepts -1 for the count,
    // extractPackageEntry does not, and every call rejects a null archive.
    EXPECT_EQ(getPackageEntry(m_archive, 2, result), PackageResult::BadArgument);
    EXPECT_EQ(getPackageEntry(m_archive, -2, result), PackageResult::BadArgument);
    EXPECT_EQ(extractPackageEntry(m_archive, -1, "x"), PackageResult::BadArgument);
    EXPECT_EQ(extractPackageEntry(m_archive, 2, "x"), PackageResult::BadArgument);
    EXPECT_EQ(getPackageEntry(nullptr, 0, result), PackageResult::BadArgument);
    EXPECT_EQ(extractPackageEntry(nullptr, 0, "x"), PackageResult::BadArgument);
    EXPECT_EQ(closePackage(nullptr), PackageResult::BadArgument);

    // Going back, again and to another target name all work.
    EXPECT_EQ(extract(1), PackageResult::Ok);
    EXPECT_EQ(extract(0), PackageResult::Ok);
    EXPECT_EQ(extract(1), PackageResult::Ok);
    // The target name need not match the entry name, and folders missing from it are created.
    EXPECT_EQ(extractPackageEntry(m_archive, 0, "copy/a.txt"), PackageResult::Ok);
    EXPECT_EQ(readAll("b.txt"), "b");
    EXPECT_EQ(readAll("copy/a.txt"), "a");
}

TEST_F(PackageReaderTest, ReplacesAnInstalledFileAndKeepsProgramsExecutable)
{
    // The installed file is longer than its replacement, so a leftover tail would show in the
    // content check.
    QFile old("kelvoxphone");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old program, longer than the new one");
    old.close();

    // The Unix mode sits in the upper 16 bits of the external attributes, and host 3 in the upper
    // byte of versionMadeBy marks each entry as made on Unix.
    open({{.name = "kelvoxphone",
           .data = "#!/bin/sh\n",
           .externalAttributes = 0100755u << 16,
           .versionMadeBy = 3 << 8 | 30},
          {.name = "readme.txt",
           .data = "text",
           .externalAttributes = 0100644u << 16,
           .versionMadeBy = 3 << 8 | 30}});
    ASSERT_EQ(extract(0), PackageResult::Ok);
    ASSERT_EQ(extract(1), PackageResult::Ok);

    EXPECT_EQ(readAll("kelvoxphone"), "#!/bin/sh\n");
    EXPECT_TRUE(QFileInfo("kelvoxphone").isExecutable());
    EXPECT_FALSE(QFileInfo("readme.txt").isExecutable());
    // unixMode reports the full mode from the external attributes, file type bits included.
    EXPECT_EQ(entry(0).unixMode, 0100755u);
}

mode_t permissionsOf(const char* path)
{
    struct stat info = {};
    // Keeps permission and special bits only, dropping the file type; a failed stat gives 0.
    return ::stat(path, &info) == 0 ? info.st_mode & 07777 : 0;
}

// A package made on another system carries no Unix permission bits: what it
// replaces keeps its own, so the programs still run; a new file gets 0644.
TEST_F(PackageReaderTest, EntriesWithoutPermissionBitsKeepTheInstalledOnes)
{
    // Creates empty installed files with distinct modes so the checks can tell kept bits from a
    // default.
    for (const auto& [name, mode] : {std::pair{"kelvoxphone", 0755}, std::pair{"update", 0700}}) {
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.close();
        ASSERT_EQ(::chmod(name, mode_t(mode)), 0);
    }
    // These entries carry no Unix mode bits; the third goes into a folder that does not exist yet.
    open({{.name = "kelvoxphone", .data = "#!/bin/sh\n"},
          {.name = "update", .data = "#!/bin/sh\n", .method = 0},
          {.name = "Skins/new.xml", .data = "<ui/>"}});
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(extract(i), PackageResult::Ok) << i;

    // Without Unix bits the entry reports a mode of 0.
    EXPECT_EQ(entry(0).unixMode, 0u);
    EXPECT_EQ(readAll("kelvoxphone"), "#!/bin/sh\n");
    EXPECT_EQ(permissionsOf("kelvoxphone"), 0755u);
    EXPECT_EQ(permissionsOf("update"), 0700u);
    EXPECT_EQ(permissionsOf("Skins/new.xml"), 0644u);
}

struct RefusedName
{
    const char* name;
    const char* escapedFile; // where a careless reader would write, from "install"
};

// Lets gtest print the refused name in test output instead of the raw bytes of the struct.
void PrintTo(const RefusedName& refused, std::ostream* out)
{
    *out << refused.name;
}

class RefusedNameTest : public PackageReaderTest, public testing::WithParamInterface<RefusedName>
{
};

TEST_P(RefusedNameTest, WritesNothingAndGoesOn)
{
    // The harmless entry after the refused one checks that a refusal does not stop work on the
    // archive.
    open({{.name = GetParam().name, .data = "evil"}, {.name = "good.txt", .data = "good"}});
    EXPECT_EQ(extract(0), PackageResult::CannotCreateTarget);
    EXPECT_EQ(extract(1), PackageResult::Ok);
    // escapedFile is relative to install, the working folder, so each case checks the exact place
    // a naive join would reach.
    EXPECT_FALSE(QFileInfo::exists(GetParam().escapedFile));
    // Only good.txt appears, so the refused entry left no file or folder at the top level.
    EXPECT_EQ(installedFiles(), QStringList{"good.txt"});
}

// Parent references, even ones that end back inside the folder, their backslash forms,
// drive-letter names and a root-relative backslash name are all refused.
INSTANTIATE_TEST_SUITE_P(
    Names, RefusedNameTest,
    testing::Values(RefusedName{"../outside/evil.txt", "../outside/evil.txt"},
                    RefusedName{"..\\outside\\evil.txt", "../outside/evil.txt"},
                    RefusedName{"a/../b/x.txt", "b/x.txt"},
                    RefusedName{"sub/../../outside/evil.txt", "../outside/evil.txt"},
                    RefusedName{"sub/..", "sub"}, RefusedName{"C:\\x.txt", "C:/x.txt"},
                    RefusedName{"C:x.txt", "C:x.txt"}, RefusedName{"\\x.txt", "/x.txt"}));

TEST_F(PackageReaderTest, RefusesAbsoluteNames)
{
    // An absolute path into outside, in the local file-name encoding.
    const QByteArray target = QFile::encodeName(outside() + "/abs.txt");
    // The second entry is a folder, marked by the trailing slash and the directory attribute 0x10.
    open({{.name = target, .data = "evil"}, {.name = target + "/", .externalAttributes = 0x10}});
    EXPECT_EQ(extract(0), PackageResult::CannotCreateTarget);
    EXPECT_EQ(extract(1), PackageResult::CannotCreateTarget);
    EXPECT_TRUE(QDir(outside()).isEmpty());
}

TEST_F(PackageReaderTest, NeverWritesThroughSymbolicLinks)
{
    // linked points outside the installation, while lib is a relative link to lib64 inside it.
    ASSERT_TRUE(QFile::link(outside(), "linked"));
    ASSERT_TRUE(QDir().mkdir("lib64"));
    ASSERT_TRUE(QFile::link("lib64", "lib"));
    // The third entry has the Unix symbolic-link file type, with the link target as its data.
    open({{.name = "linked/evil.txt", .data = "evil"},
          {.name = "linked/deeper/evil.txt", .data = "evil"},
          {.name = "link-entry",
           .data = "/etc/passwd",
           .externalAttributes = 0120777u << 16,
           .versionMadeBy = 3 << 8 | 30},
          {.name = "lib/inside.txt", .data = "inside"}});

    EXPECT_EQ(extract(0), PackageResult::CannotCreateTarget);
    EXPECT_EQ(extract(1), PackageResult::CannotCreateTarget);
    EXPECT_EQ(extract(2), PackageResult::CannotCreateTarget);
    // Neither a file nor a folder was created through linked.
    EXPECT_TRUE(QDir(outside()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists("link-entry"));
    // A link that stays inside the installation is followed.
    EXPECT_EQ(extract(3), PackageResult::Ok);
    EXPECT_EQ(readAll("lib64/inside.txt"), "inside");
}

TEST_F(PackageReaderTest, TimesComeFromDosFieldsOrTheTimestampBlock)
{
    // The test runs in a zone east of UTC, so a local-time reading would show.
    const QByteArray otherBlocks = extraBlock("\xfe\xca", "hello") + extraBlock("ux", "\x01\x04");
    open({{.name = "dos.txt", .data = "d"},
          {.name = "ut.txt",
           .data = "u",
           .localExtra = otherBlocks + timestampBlock(1600000000, 1600000100, 1500000000)},
          {.name = "cut.txt",
           .data = "c",
           .localExtra = extraBlock("UT", QByteArray("\x03\x00\xf1\x53", 4))}});

    // The expected DOS time is built in UTC, so the reader must take the DOS fields as UTC, not
    // local time.
    const qint64 dosSeconds =
        QDateTime(QDate(2021, 3, 4), QTime(7, 16, 16), Qt::UTC).toSecsSinceEpoch();
    const PackageEntry dos = entry(0);
    EXPECT_EQ(dos.modificationTime, FileTime::fromUnixTime(dosSeconds));
    // Without a timestamp block, access and creation times repeat the modification time.
    EXPECT_EQ(dos.accessTime, dos.modificationTime);
    EXPECT_EQ(dos.creationTime, dos.modificationTime);

    // The three times follow the order of the timestampBlock arguments: modification, access,
    // creation.
    const PackageEntry ut = entry(1);
    EXPECT_EQ(ut.modificationTime, FileTime::fromUnixTime(1600000000));
    EXPECT_EQ(ut.accessTime, FileTime::fromUnixTime(1600000100));
    EXPECT_EQ(ut.creationTime, FileTime::fromUnixTime(1500000000));

    // A block too short for its announced times keeps the DOS times.
    EXPECT_EQ(entry(2).modificationTime, FileTime::fromUnixTime(dosSeconds));

    ASSERT_EQ(extract(0), PackageResult::Ok);
    ASSERT_EQ(extract(1), PackageResult::Ok);
    struct stat info
    {
    };
    // Extraction stamps each file with the reported modification and access times.
    ASSERT_EQ(::stat("dos.txt", &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, dosSeconds);
    ASSERT_EQ(::stat("ut.txt", &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1600000000);
    EXPECT_EQ(info.st_atim.tv_sec, 1600000100);
}

TEST_F(PackageReaderTest, AttributesFollowTheExternalBits)
{
    // Pairs of raw external attributes and the attributes the reader must report for them,
    // including values with bits in the upper half.
    const std::pair<quint32, quint32> cases[] = {
        {0x00, 0x80}, {0x01, 0x80}, {0x02, 0x82},       {0x04, 0x84},       {0x20, 0xA0},
        {0x27, 0xA6}, {0x10, 0x90}, {0x40000000, 0x90}, {0x81A40000, 0x80},
    };
    std::vector<ZipItem> items;
    // Each entry is named after its external attributes in hex.
    for (const auto& [external, attributes] : cases)
        items.push_back({.name = "f" + QByteArray::number(external, 16),
                         .data = "x",
                         .externalAttributes = external});
    open(items);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(entry(i).attributes, cases[i].second) << std::hex << cases[i].first;
}

TEST_F(PackageReaderTest, NamesAreDecodedByTheirFlag)
{
    // The first name lacks the UTF-8 flag and is decoded another way; the second has flag bit 11
    // set and is read as UTF-8.
    open({{.name = "\xd6\xd0\xce\xc4.txt", .data = "gb"},
          {.name = "\xe4\xb8\xad\xe6\x96\x87/\xe8\xaf\xb4\xe6\x98\x8e.txt",
           .data = "utf8",
           .flags = 1 << 11}});
    EXPECT_EQ(entry(0).name, QString::fromUtf8("中文.txt"));
    EXPECT_EQ(entry(1).name, QString::fromUtf8("中文/说明.txt"));
    ASSERT_EQ(extract(0), PackageResult::Ok);
    ASSERT_EQ(extract(1), PackageResult::Ok);
    EXPECT_EQ(readAll(QString::fromUtf8("中文/说明.txt")), "utf8");
}

struct DamagedEntry
{
    const char* what;
    ZipItem item;
    PackageResult result;
};

void PrintTo(const DamagedEntry& damaged, std::ostream* out)
{
    *out << damaged.what;
}

class DamagedEntryTest : public PackageReaderTest, public testing::WithParamInterface<DamagedEntry>
{
};

// A damaged entry leaves the installed file as it was and no debris beside it.
TEST_P(DamagedEntryTest, LeavesTheInstalledFileAlone)
{
    QFile installed("target.txt");
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.write("installed");
    installed.close();

    // Every case is written under the name target.txt, so it aims at the installed file.
    ZipItem damaged = GetParam().item;
    damaged.name = "target.txt";
    open({damaged, {.name = "next.txt", .data = "next"}});
    EXPECT_EQ(extract(0), GetParam().result);
    EXPECT_EQ(extract(1), PackageResult::Ok);
    EXPECT_EQ(readAll("target.txt"), "installed");
    // Exactly these two files remain, so a failed extraction leaves no temporary file beside the
    // target.
    EXPECT_EQ(installedFiles(), (QStringList{"next.txt", "target.txt"}));
}

const QByteArray kWhole = "the whole content";
// Used as the CRC of kWhole, so each damaged case differs from a good entry only in the field it
// breaks.
const quint32 kWholeCrc = 0x45D92639;

// crc flips the lowest CRC bit, short declares 99 bytes for 17 bytes of content, deflate supplies
// bytes that are not a valid deflate stream, and encrypted sets flag bit 0; each case is named
// after its what.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedEntryTest,
    testing::Values(
        DamagedEntry{"crc",
                     {.data = kWhole, .method = 0, .rawCrc = kWholeCrc ^ 1},
                     PackageResult::ExtractionFailed},
        DamagedEntry{"short",
                     {.data = kWhole, .method = 0, .rawCrc = kWholeCrc, .rawUncompressedSize = 99},
                     PackageResult::ExtractionFailed},
        DamagedEntry{"deflate",
                     {.data = "\xff\xff\xff\xff garbage", .rawCrc = kWholeCrc},
                     PackageResult::ExtractionFailed},
        DamagedEntry{"encrypted",
                     {.data = kWhole, .method = 0, .flags = 1, .rawCrc = kWholeCrc},
                     PackageResult::ExtractionFailed}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PackageReaderTest, BrokenLocalHeadersAreReported)
{
    ASSERT_TRUE(
        writeZip("update.zip", {{.name = "a.txt", .data = "a"}, {.name = "b.txt", .data = "b"}}));
    QFile zip("update.zip");
    ASSERT_TRUE(zip.open(QIODevice::ReadWrite));
    QByteArray bytes = zip.readAll();
    bytes[2] = 0; // the first local header's signature
    // The search starts past the first header, whose signature is already broken.
    const qsizetype second = bytes.indexOf("PK\x03\x04", 4);
    ASSERT_GT(second, 0);
    // Offsets 28 and 29 of a local header hold the little-endian extra field length; 0xffff runs
    // past the end of this small file.
    bytes[second + 28] = char(0xff); // its extra field reaches past the end
    bytes[second + 29] = char(0xff);
    zip.seek(0);
    zip.write(bytes);
    zip.close();

    // The central directory is intact, so opening still succeeds; the damage shows only when an
    // entry's local header is read.
    m_archive = openPackage();
    ASSERT_NE(m_archive, nullptr);
    PackageEntry result;
    // A bad local header makes both reading and extracting the entry fail, and nothing is written.
    EXPECT_EQ(getPackageEntry(m_archive, 0, result), PackageResult::HeaderMismatch);
    EXPECT_EQ(extractPackageEntry(m_archive, 0, "a.txt"), PackageResult::HeaderMismatch);
    EXPECT_EQ(getPackageEntry(m_archive, 1, result), PackageResult::ExtraFieldUnreadable);
    EXPECT_EQ(installedFiles(), QStringList());
}

TEST_F(PackageReaderTest, RefusesPackagesItCannotOrMustNotRead)
{
    EXPECT_EQ(openPackage(), nullptr); // no update.zip at all

    QFile page("update.zip");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>404 Not Found</body></html>");
    page.close();
    // A file that is not a ZIP archive is refused at open.
    EXPECT_EQ(openPackage(), nullptr);

    const std::vector<ZipItem> three = {{.name = "a", .data = QByteArray(600, 'a')},
                                        {.name = "b", .data = QByteArray(600, 'b')},
                                        {.name = "c", .data = QByteArray(600, 'c')}};
    ASSERT_TRUE(writeZip("update.zip", three));
    // Three entries of 600 bytes: a limit of two entries or 1799 unpacked bytes refuses the
    // package, while exactly 3 and 1800 fit, so both limits are inclusive.
    EXPECT_EQ(openPackage({.maxEntries = 2}), nullptr);
    EXPECT_EQ(openPackage({.maxUnpackedBytes = 1799}), nullptr);
    PackageArchive* fits = openPackage({.maxEntries = 3, .maxUnpackedBytes = 1800});
    EXPECT_NE(fits, nullptr);
    closePackage(fits);
}
} // namespace
