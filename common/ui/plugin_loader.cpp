#include "plugin_loader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPluginLoader>

QObject* loadProgramPlugin(const QString& fileName)
{
    const QStringList folders{QCoreApplication::applicationDirPath(),
                              QStringLiteral(KV_BUILD_PLUGIN_DIR)};
    for (const QString& folder : folders) {
        const QString path = folder + QLatin1Char('/') + fileName;
        if (!QFileInfo::exists(path))
            continue;
        if (QObject* root = QPluginLoader(path).instance())
            return root;
    }
    return nullptr;
}
