// Where the engine's configuration comes from, and the chat text conversions.
#include "ansi_text.h"
#include "sip_core.h"
#include "sip_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders first, so a nested path such as appdata/Linphone/sipphonerc can be
// written in one call; the file holds size '#' bytes, and size 0 leaves an empty file. A failed
// open ends only this helper, not the calling test.
void writeBytes(const QString& path, int size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, '#'));
}

// One row of the table: which config files exist and how big they are, and the path and usability
// that getConfigPath must then report. A size of -1 means no file is written at all.
struct ConfigCase
{
    const char* name;
    int localSize;            // -1: no "sipphonerc" in the current folder
    bool appData;             // APPDATA set
    int appDataSize;          // -1: none under APPDATA
    const char* expectedPath; // "$APPDATA" stands for the APPDATA folder
    bool expectedUsable;
};

// Lets gtest name a failing case by its name rather than by a dump of the struct's bytes.
void PrintTo(const ConfigCase& config, std::ostream* out)
{
    *out << config.name;
}

// Each test runs with the current folder set to a fresh "install" folder, so the relative
// "sipphonerc" resolves there; the APPDATA folder is its sibling "appdata" in the same temporary
// folder.
class ConfigPathTest : public ::testing::TestWithParam<ConfigCase>
{
protected:
    // The previous folder is kept so TearDown can step back out before the temporary folder is
    // removed.
    void SetUp() override
    {
        m_previous = QDir::currentPath();
        QDir().mkpath(m_folder.filePath("install"));
        QDir::setCurrent(m_folder.filePath("install"));
    }
    // Unsetting APPDATA keeps one case's value from reaching the next.
    void TearDown() override
    {
        QDir::setCurrent(m_previous);
        qunsetenv("APPDATA");
    }

    QTemporaryDir m_folder;
    QString m_previous;
};

TEST_P(ConfigPathTest, ChoosesTheFileAndTellsWhetherItIsUsable)
{
    const ConfigCase& config = GetParam();
    const QString appData = m_folder.filePath("appdata");
    if (config.localSize >= 0) {
        writeBytes("sipphonerc", config.localSize);
    }
    if (config.appData) {
        qputenv("APPDATA", appData.toUtf8());
    } else {
        qunsetenv("APPDATA");
    }
    if (config.appDataSize >= 0) {
        writeBytes(appData + "/Linphone/sipphonerc", config.appDataSize);
    }

    // Starts as the opposite of the expected answer, so the check below passes only if
    // getConfigPath really writes the flag.
    bool usable = !config.expectedUsable;
    const QString path = QString::fromUtf8(getConfigPath(usable));
    // Expected paths use "$APPDATA" as a placeholder, e.g. "$APPDATA/Linphone/sipphonerc" becomes
    // "<tmp>/appdata/Linphone/sipphonerc".
    EXPECT_EQ(path, QString(config.expectedPath).replace("$APPDATA", appData));
    EXPECT_EQ(usable, config.expectedUsable);
    // Holds even in NoAppDataFileYet, where no file was written: getConfigPath creates the
    // Linphone folder itself.
    if (config.appData) {
        EXPECT_TRUE(QDir(appData + "/Linphone").exists());
    }
}

// Traces: a 10-byte local file wins; an empty local file is skipped for the 300-byte APPDATA file;
// a 250-byte APPDATA file is named but not usable, so the size limit lies between 250 and 300;
// without APPDATA the relative name comes back, unusable.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigPathTest,
    ::testing::Values(
        ConfigCase{"LocalFile", 10, true, 300, "sipphonerc", true},
        ConfigCase{"EmptyLocalFileIgnored", 0, true, 300, "$APPDATA/Linphone/sipphonerc", true},
        ConfigCase{"SmallAppDataFileNotUsable", -1, true, 250, "$APPDATA/Linphone/sipphonerc",
                   false},
        ConfigCase{"NoAppDataFileYet", -1, true, -1, "$APPDATA/Linphone/sipphonerc", false},
        ConfigCase{"NoAppData", -1, false, -1, "sipphonerc", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Absent and empty factory files both give nullptr; only a non-empty file gives its relative name.
TEST_F(ConfigPathTest, FactoryFileCountsOnlyWhenNotEmpty)
{
    EXPECT_EQ(getFactoryConfigPath(), nullptr);
    writeBytes("sipphonerc.factory", 0);
    EXPECT_EQ(getFactoryConfigPath(), nullptr);
    writeBytes("sipphonerc.factory", 5);
    EXPECT_STREQ(getFactoryConfigPath(), "sipphonerc.factory");
}

// A null output buffer asks only for the size needed, terminator included (utf8.size() + 1); a
// null input gives 0.
TEST(ChatTextTest, ConvertsBothWaysWithinTheBuffer)
{
    const QByteArray ansi = toAnsi("你好，世界");
    const QByteArray utf8 = QString("你好，世界").toUtf8();
    char buffer[kChatTextBytes];

    EXPECT_EQ(ansiToUtf8(ansi.constData(), nullptr), utf8.size() + 1);
    ASSERT_EQ(ansiToUtf8(ansi.constData(), buffer), utf8.size() + 1);
    EXPECT_STREQ(buffer, utf8.constData());

    ASSERT_EQ(utf8ToAnsi(utf8.constData(), buffer), ansi.size() + 1);
    EXPECT_STREQ(buffer, ansi.constData());

    EXPECT_EQ(ansiToUtf8(nullptr, buffer), 0);
    EXPECT_EQ(utf8ToAnsi(nullptr, buffer), 0);
}

TEST(ChatTextTest, TooLongTextLeavesTheBufferUntouched)
{
    // 700 Chinese characters: 1400 bytes in the narrow code page, 2100 in UTF-8.
    const QString text(700, QChar(0x4E2D));
    char buffer[kChatTextBytes] = "untouched";
    // 1400 narrow bytes become 2100 UTF-8 bytes plus a terminator, more than kChatTextBytes, so 0
    // comes back and nothing is written. The reverse direction needs 1401 bytes and fits.
    EXPECT_EQ(ansiToUtf8(toAnsi(text).constData(), buffer), 0);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(utf8ToAnsi(text.toUtf8().constData(), buffer), 1401);

    // kChatTextBytes - 1 letters plus the terminator fill the buffer exactly; one letter more
    // gives 0.
    const QByteArray fits(kChatTextBytes - 1, 'a');
    EXPECT_EQ(ansiToUtf8(fits.constData(), buffer), kChatTextBytes);
    const QByteArray tooLong(kChatTextBytes, 'a');
    EXPECT_EQ(ansiToUtf8(tooLong.constData(), buffer), 0);
}

} // namespace
