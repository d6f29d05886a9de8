/*
 * Tests the desktop helpers: the tray icon's click signals and popup menu, opening URLs and
 * starting programs from the current folder, and playing sounds. UrlCatcher takes the place of the
 * default browser through a QDesktopServices URL handler, so opened URLs can be checked instead of
 * launched. InFolder moves the process into a fresh temporary folder for one test and restores the
 * old folder afterwards, and writeWave puts a silent WAV file there for the sound test. The sound
 * test reads /proc/self/maps to tell whether the Qt multimedia library has been loaded yet.
 */
#include "gui_test_kit.h"
#include "shell.h"
#include "sound.h"
#include "tray_icon.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Receives the URLs that would go to the default browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Filled by open, one entry per URL, in the order they were opened.
    QStringList urls;

public slots:
    // The slot must stay a slot named "open", because setUrlHandler is given that name as a string
    // and QDesktopServices calls it by name.
    void open(const QUrl& url) { urls << url.toString(); }
};

// Runs the test body in a fresh current folder, as the programs run in the
// installation folder.
class InFolder
{
public:
    // m_folder is declared before m_previous, so the temporary folder already exists when the body
    // switches into it.
    InFolder() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_folder.path()); }
    // Restores the old folder in the body, before m_folder's destructor deletes the temporary one,
    // so the process never sits in a deleted folder.
    ~InFolder() { QDir::setCurrent(m_previous); }
    QString path() const { return m_folder.path(); }

private:
    // Deletes the folder and everything written into it when destroyed.
    QTemporaryDir m_folder;
    QString m_previous;
};

// A short silent wave file (16-bit mono PCM).
void writeWave(const QString& path)
{
    // 800 samples at 8000 Hz is 0.1 s of sound; at 2 bytes each the data chunk holds 1600 bytes.
    const quint32 samples = 800;
    QByteArray wave;
    QDataStream out(&wave, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // RIFF size counts everything after this field: 36 header bytes plus 1600 data bytes, 1636 in
    // all.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    // fmt chunk: size 16, format 1 (PCM), 1 channel, 8000 Hz, byte rate 8000 × 2 = 16000, block
    // align 2, 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    // Zero is silence for signed 16-bit PCM.
    wave.append(QByteArray(samples * 2, '\0'));
    QFile file(path);
    // ASSERT_TRUE inside a void helper returns only from writeWave; the calling test goes on, but
    // the failure is recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wave);
}

TEST(TrayIconTest, ClicksAndMenuCommands)
{
    TrayIcon tray(QStringLiteral("logo.png"), QStringLiteral("Kelvox网络电话1.8"));
    tray.show();
    // Shown even where the desktop has no tray (as on the test machines).
    EXPECT_TRUE(tray.isShown());
    EXPECT_EQ(tray.tip(), QStringLiteral("Kelvox网络电话1.8"));

    int left = 0;
    int right = 0;
    QObject::connect(&tray, &TrayIcon::leftClicked, [&] { ++left; });
    QObject::connect(&tray, &TrayIcon::rightClicked, [&] { ++right; });
    // Emitting activated directly plays the part of the platform reporting a click: Trigger must
    // reach leftClicked and Context rightClicked, once each.
    emit tray.systemTrayIcon().activated(QSystemTrayIcon::Trigger);
    emit tray.systemTrayIcon().activated(QSystemTrayIcon::Context);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);

    const QList<TrayMenuItem> items = {{QStringLiteral("设置菜单"), 1029},
                                       {QStringLiteral("Kelvox官方网"), 1027},
                                       {QStringLiteral("退出"), 1028}};
    // Must be armed before popupMenu, which blocks in the menu; popupMenu returns the chosen
    // item's id, or 0 when the menu closes with nothing chosen.
    gui::chooseNextMenuItem(QStringLiteral("退出"));
    EXPECT_EQ(tray.popupMenu(items), 1028);
    gui::chooseNextMenuItem(QStringLiteral("no such item"));
    EXPECT_EQ(tray.popupMenu(items), 0);

    tray.remove();
    EXPECT_FALSE(tray.isShown());
}

TEST(ShellTest, OpensUrlsAndStartsProgramsOfTheInstallation)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    EXPECT_TRUE(openUrl(QStringLiteral("http://127.0.0.1:1/pay/paycenter.php?money=30")));
    EXPECT_FALSE(openUrl(QString()));
    // Unset before the checks so the handler no longer points at catcher once it goes out of
    // scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    EXPECT_EQ(catcher.urls, QStringList{"http://127.0.0.1:1/pay/paycenter.php?money=30"});

    InFolder folder;
    QFile program(folder.path() + QStringLiteral("/update"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\npwd > started\n");
    program.close();
    // Without the owner's execute bit startProgram could not run the script.
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);

    EXPECT_TRUE(startProgram(QStringLiteral("update")));
    // The script writes into its working folder, so "started" appears in the temporary folder only
    // when the program really ran there.
    EXPECT_TRUE(gui::waitUntil([&] { return QFile::exists(folder.path() + "/started"); }));
    EXPECT_FALSE(startProgram(QStringLiteral("kelvoxphone"))); // not installed here
}

bool multimediaMapped()
{
    // Readable only on Linux; when it cannot be opened the check reports false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}

TEST(SoundTest, FirstSoundLoadsTheSoundLibraryAndNothingBlocks)
{
    InFolder folder;
    QDir().mkdir(QStringLiteral("sound"));
    writeWave(QStringLiteral("sound/msg.wav"));
    // A file that does not exist must not load the sound library, as the next line checks.
    playSound(QStringLiteral("sound/missing.wav"));
    EXPECT_FALSE(multimediaMapped());

    // Without an audio device the effect never finishes; the caller must not wait.
    playSound(QStringLiteral("sound\\msg.wav"));
    playSound(QStringLiteral("sound/msg.wav"));
    EXPECT_TRUE(multimediaMapped());
    // Processes events for 50 ms so the started playback has its event-loop turn while the test's
    // folder still exists.
    QTest::qWait(50);
}

} // namespace

#include "desktop_test.moc"
