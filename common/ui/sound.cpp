/*
 * Plays a sound on the application's thread through the sound plugin, which is loaded on the first
 * call.
 */
#include "sound.h"

#include "plugin_loader.h"
#include "sound_player.h"
#include "ui_thread.h"

#include <QCoreApplication>
#include <QFileInfo>

void playSound(const QString& path)
{
    const QString file =
        QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).absoluteFilePath();
    if (!qApp || !QFileInfo::exists(file))
        return;
    runOnThreadOf(qApp, [file] {
        // Loaded once; if loading fails, the null player is kept and every later sound is skipped.
        static SoundPlayer* player =
            qobject_cast<SoundPlayer*>(loadProgramPlugin(QStringLiteral("kvsound.so")));
        if (player)
            player->play(file);
    });
}
