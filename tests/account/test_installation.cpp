/*
 * Builds a temporary installation folder for a window test program. It links Skins and sound from
 * the source tree, writes the given servers.conf, points APPDATA, HOME and USER at this folder and
 * this process, and makes the folder the current one. The destructor restores the previous current
 * folder. clearSettings resets only the program's data folder, and fixtureServersConf reads the
 * configuration of a service that is already running.
 */
#include "test_installation.h"

#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <stdexcept>

TestInstallation::TestInstallation(const QString& serversConf)
    : m_previousFolder(QDir::currentPath())
{
    if (!m_folder.isValid())
        throw std::runtime_error("no temporary folder");
    const QDir source(QStringLiteral(KV_SOURCE_DIR));
    // These are links rather than copies, so the tests always see the source tree's current art.
    for (const QString& folder : {QStringLiteral("Skins"), QStringLiteral("sound")})
        QFile::link(source.filePath(folder), m_folder.filePath(folder));
    QFile conf(m_folder.filePath(QStringLiteral("servers.conf")));
    if (!conf.open(QIODevice::WriteOnly) || conf.write(serversConf.toUtf8()) < 0)
        throw std::runtime_error("cannot write servers.conf");
    conf.close();
    // The SIP engine keeps its files under APPDATA; the instance pipe is
    // named after USER, so tests running side by side never meet.
    qputenv("APPDATA", m_folder.path().toUtf8());
    qputenv("HOME", m_folder.path().toUtf8());
    qputenv("USER", "kvtest-" + QByteArray::number(QCoreApplication::applicationPid()));
    QDir::setCurrent(m_folder.path());
}

TestInstallation::~TestInstallation()
{
    QDir::setCurrent(m_previousFolder);
}

void TestInstallation::clearSettings()
{
    // Only the folder named by dataFolderName() is removed; the skins, sounds and servers.conf
    // stay in place.
    QDir(m_folder.filePath(dataFolderName())).removeRecursively();
}

QString TestInstallation::fixtureServersConf()
{
    QFile conf(qEnvironmentVariable("KV_WINDOW_SERVICE") + QStringLiteral("/servers.conf"));
    if (!conf.open(QIODevice::ReadOnly))
        throw std::runtime_error("the window tests' service is not running");
    return QString::fromUtf8(conf.readAll());
}
