#include "sound_plugin.h"

#include <QCoreApplication>
#include <QSoundEffect>
#include <QUrl>

void SoundPlugin::play(const QString& file)
{
    QSoundEffect*& effect = m_effects[file];
    if (!effect) {
        // Owned by the application: the plugin itself is destroyed only after
        // Qt Multimedia's own globals at exit.
        effect = new QSoundEffect(qApp);
        effect->setSource(QUrl::fromLocalFile(file));
    }
    effect->stop();
    effect->play();
}
