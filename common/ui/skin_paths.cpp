/*
 * Keeps the skin folder in one function-local static and resolves image names against the current
 * folder first, then against the skin folder.
 */
#include "skin_paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString& folder()
{
    static QString path = QStringLiteral("Skins/");
    return path;
}

} // namespace

QString skinFolder()
{
    return folder();
}

void setSkinFolder(const QString& path)
{
    // Backslashes become slashes and a trailing slash is added, so "a\b" turns into "a/b/"; an
    // empty path stays empty.
    QString normal = QDir::fromNativeSeparators(QString(path).replace(QLatin1Char('\\'), '/'));
    if (!normal.isEmpty() && !normal.endsWith(QLatin1Char('/')))
        normal += QLatin1Char('/');
    folder() = normal;
}

QString resolveSkinImage(const QString& image)
{
    if (image.isEmpty())
        return image;
    const QString path = QString(image).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo::exists(path))
        return QFileInfo(path).absoluteFilePath();
    return QFileInfo(folder() + path).absoluteFilePath();
}
