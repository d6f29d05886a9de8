#include "plugin_loader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPluginLoader>

namespace {

// Programs of the build tree (tests, a start from the build folder) also look
// where the build puts the plugins; an installed program never leaves its
// own folder, wherever it was installed.
bool runsFromBuildTree()
{
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return folder.startsWith(QStringLiteral(KV_BUILD_DIR "/")) &&
           !folder.startsWith(QStringLiteral(KV_INSTALL_DIR "/"));
}

} // namespace

QObject* loadProgramPlugin(const QString& fileName)
{
    QStringList folders{QCoreApplication::applicationDirPath()};
    if (runsFromBuildTree())
        folders.append(QStringLiteral(KV_BUILD_PLUGIN_DIR));
    for (const QString& folder : folders) {
        const QString path = folder + QLatin1Char('/') + fileName;
        if (!QFileInfo::exists(path))
            continue;
        if (QObject* root = QPluginLoader(path).instance())
            return root;
    }
    return nullptr;
}
