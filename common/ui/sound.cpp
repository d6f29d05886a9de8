#include "sound.h"

#include "ui_thread.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSoundEffect>
#include <QUrl>

namespace {

// One effect per file, kept for the program's life: loading is the slow part.
QSoundEffect* effectFor(const QString& file)
{
    static QHash<QString, QSoundEffect*> effects;
    QSoundEffect*& effect = effects[file];
    if (!effect) {
        effect = new QSoundEffect(qApp);
        effect->setSource(QUrl::fromLocalFile(file));
    }
    return effect;
}

} // namespace

void playSound(const QString& path)
{
    const QString file =
        QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).absoluteFilePath();
    if (!qApp || !QFileInfo::exists(file))
        return;
    runOnThreadOf(qApp, [file] {
        QSoundEffect* effect = effectFor(file);
        effect->stop();
        effect->play();
    });
}
