/*
 * Tests the settings helpers: writeConfigValue, configValue and readConfig on a comma-separated
 * key=value file, the permissions of the data folder and settings file, and the text file helpers.
 * Each test runs with a fresh temporary folder as the current folder, holding an empty data
 * folder. The relative paths from dataFolderName and configPath therefore land inside it.
 * Parameterised cases give writeConfigValue a starting file, a key and a value, and compare the
 * whole resulting file byte for byte.
 */
#include "ansi_text.h"
#include "settings.h"
#include "text_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// Runs each test in a fresh installation folder holding an empty data folder.
class SettingsTest : public testing::Test
{
protected:
    // The paths under test are relative, so the current folder is switched. The previous one is
    // saved so that TearDown can restore it before m_folder removes the temporary folder.
    void SetUp() override
    {
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_folder.path()));
        ASSERT_TRUE(QDir().mkdir(dataFolderName()));
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    // Writes the bytes exactly as given, so cases can start from files that writeConfigValue would
    // never produce. ASSERT works here because the function returns void.
    static void putConfig(const QByteArray& bytes)
    {
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray configBytes()
    {
        QFile file(configPath());
        // A missing file reads as an empty array, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_folder;
    QString m_previous;
};

struct EditCase
{
    const char* name;
    QByteArray before; // empty: no file
    QString key;
    QString value;
    // The complete expected file; no trailing separator or newline follows the last pair.
    QByteArray after;
};

class ConfigEditTest : public SettingsTest, public testing::WithParamInterface<EditCase>
{
};

TEST_P(ConfigEditTest, RewritesTheWholeFileInOrder)
{
    const EditCase& c = GetParam();
    // An empty before skips the write, so the missing-file case truly has no file rather than an
    // empty one.
    if (!c.before.isEmpty())
        putConfig(c.before);
    writeConfigValue(c.key, c.value);
    EXPECT_EQ(configBytes(), c.after);
}

// The explicit length of 3 keeps the zero character inside the string instead of ending the
// literal there.
const QString kZeroInside = QString::fromLatin1("x\0y", 3);

// The cases show the file is rebuilt in its old order. A changed key keeps its place, a new key
// goes last after a comma, and pairs without '=' are kept. The key must equal a whole name, so
// user does not match users. A Chinese value is stored in the ANSI bytes from toAnsi, not in
// UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Edits, ConfigEditTest,
    testing::Values(EditCase{"VersionIntoMissingFile", "", "version", "1.8", "version=1.8"},
                    EditCase{"NewKeyGoesLast", "version=1.8", "user", "13800000001",
                             "version=1.8,user=13800000001"},
                    EditCase{"ChangedKeyKeepsItsPlace", "version=1.8,user=1,pwd=abc", "user", "2",
                             "version=1.8,user=2,pwd=abc"},
                    EditCase{"LastKeyChanged", "version=1.8,user=1,pwd=abc", "pwd", "",
                             "version=1.8,user=1,pwd="},
                    EditCase{"FirstKeyChanged", "version=1.7,user=1", "version", "1.8",
                             "version=1.8,user=1"},
                    EditCase{"PairWithoutEqualsKept", "junk,user=1", "user", "2", "junk,user=2"},
                    EditCase{"PairWithoutEqualsKeptWhenAdding", "junk", "user", "2", "junk,user=2"},
                    // Values the format cannot keep are not kept at all.
                    EditCase{"ValueWithComma", "a=1", "pwd", "x,y", "a=1,pwd="},
                    EditCase{"ValueWithEqualsSign", "a=1,pwd=old", "pwd", "x=y", "a=1,pwd="},
                    EditCase{"ValueWithQuote", "a=1", "pwd", "x\"y", "a=1,pwd="},
                    // A zero byte would end the file's text and take the pairs after it.
                    EditCase{"ValueWithZero", "pwd=old,b=2", "pwd", kZeroInside, "pwd=,b=2"},
                    EditCase{"NameIsExact", "users=1", "user", "2", "users=1,user=2"},
                    EditCase{"ChineseValueInAnsi", "a=1", "name", QString::fromUtf8("张三"),
                             "a=1,name=\xD5\xC5\xC8\xFD"}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST_F(SettingsTest, EmptyKeyChangesNothing)
{
    putConfig("version=1.8");
    // An empty key leaves the file untouched and does not even add '=x'.
    writeConfigValue("", "x");
    EXPECT_EQ(configBytes(), "version=1.8");
}

TEST_F(SettingsTest, EmptyValueReadsAsEmpty)
{
    // Writing into a missing file creates it holding just this pair.
    writeConfigValue("pwd", "");
    EXPECT_EQ(configBytes(), "pwd=");
    EXPECT_EQ(configValue("pwd"), "");
}

TEST_F(SettingsTest, OnlyTheFirst1023BytesAreRead)
{
    // The file holds 2000 bytes: 'a=' plus 1998 'x'. readConfig stops at 1023, and the next write
    // rebuilds the file from those 1023 bytes. That leaves 'a=' with 1021 'x' and drops 977.
    putConfig("a=" + QByteArray(1998, 'x'));
    EXPECT_EQ(readConfig().size(), 1023);
    writeConfigValue("b", "1");
    EXPECT_EQ(configBytes(), "a=" + QByteArray(1021, 'x') + ",b=1");
}

TEST_F(SettingsTest, ZeroByteEndsTheSettingsText)
{
    // The length 11 is given explicitly so the zero byte really is in the file; readConfig returns
    // only the text before it.
    putConfig(QByteArray("user=1\0junk", 11));
    EXPECT_EQ(readConfig(), "user=1");
}

TEST_F(SettingsTest, MissingDataFolderFailsSilently)
{
    // Once the data folder is gone, writing creates neither the folder nor the file, and reading
    // gives empty text instead of failing.
    ASSERT_TRUE(QDir(dataFolderName()).removeRecursively());
    writeConfigValue("version", "1.8");
    EXPECT_EQ(readConfig(), "");
    EXPECT_FALSE(QFile::exists(configPath()));
}

mode_t permissionsOf(const QString& path)
{
    struct stat info = {};
    // Only the permission bits (mask 07777) are returned. A path that cannot be stat'ed gives 0,
    // which matches no expected mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// They hold the password: other users may not even look into the folder.
TEST_F(SettingsTest, DataFolderAndSettingsAreTheirOwnersAlone)
{
    putConfig("user=1"); // as an earlier version left them: 0755 and 0644
    // makeDataFolder tightens an existing folder to 0700. A later writeConfigValue leaves the file
    // at 0600, even though putConfig created it with the default mode.
    makeDataFolder();
    EXPECT_EQ(permissionsOf(dataFolderName()), 0700u);
    writeConfigValue("pwd", "x");
    EXPECT_EQ(permissionsOf(configPath()), 0600u);

    // The second half starts from nothing, to show that a new folder and a new file get the same
    // modes.
    ASSERT_TRUE(QDir(dataFolderName()).removeRecursively());
    makeDataFolder();
    writeConfigValue("version", "1.8");
    EXPECT_EQ(permissionsOf(dataFolderName()), 0700u);
    EXPECT_EQ(permissionsOf(configPath()), 0600u);
}

TEST_F(SettingsTest, ReplaceLeavesNoTemporaryFilesBehind)
{
    putConfig("version=1.8");
    writeConfigValue("user", "1");
    // Only config.conf may remain. Whatever file the replacing write goes through must not be left
    // in the folder.
    EXPECT_EQ(QDir(dataFolderName()).entryList(QDir::Files), QStringList{"config.conf"});
}

TEST_F(SettingsTest, TextFilesAppendReplaceAndRefuseUnknownKinds)
{
    const QString path = dataFolderName() + "/calledLog1.called";
    // Two appends place the texts one after the other. The optional last argument names a kind:
    // txt is accepted, while bin is refused and nothing is written.
    EXPECT_TRUE(writeTextFile(WriteMode::Append, path, QString::fromUtf8("一,")));
    EXPECT_TRUE(writeTextFile(WriteMode::Append, path, "two", "txt"));
    EXPECT_EQ(readTextFile(path), QString::fromUtf8("一,two"));
    EXPECT_TRUE(writeTextFile(WriteMode::Replace, path, "three"));
    EXPECT_EQ(readTextFile(path), "three");
    EXPECT_FALSE(writeTextFile(WriteMode::Replace, path, "four", "bin"));
    EXPECT_EQ(readTextFile(path), "three");
    // Writing into a folder that does not exist fails, and reading a missing file gives empty
    // text.
    EXPECT_FALSE(writeTextFile(WriteMode::Replace, "missing-folder/x.chat", "x"));
    EXPECT_EQ(readTextFile("missing.chat"), "");
}

TEST_F(SettingsTest, FileExistsNeedsAFile)
{
    // An empty path, a missing path and a folder all fail. An existing file passes even when it
    // holds no bytes.
    EXPECT_FALSE(fileExists(""));
    EXPECT_FALSE(fileExists("nothing-here"));
    EXPECT_FALSE(fileExists(dataFolderName()));
    putConfig("");
    EXPECT_TRUE(fileExists(configPath())); // empty, but readable
    putConfig("a=1");
    EXPECT_TRUE(fileExists(configPath()));
}
} // namespace
