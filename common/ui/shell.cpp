/*
 * Opens pages through Qt's desktop services and starts programs detached; an empty address fails
 * at once, without asking Qt.
 */
#include "shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>

bool openUrl(const QString& url)
{
    return !url.isEmpty() && QDesktopServices::openUrl(QUrl(url));
}

bool startProgram(const QString& name)
{
    const QString folder = QDir::currentPath();
    return QProcess::startDetached(QDir(folder).absoluteFilePath(name), {}, folder);
}
