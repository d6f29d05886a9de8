#pragma once

#include <QString>
#include <QTemporaryDir>

// The installation folder of one window test program: a temporary folder
// holding the source tree's skins and sounds, the given "servers.conf" and
// the program's own settings and SIP engine files. It is the current folder
// while the object lives.
class TestInstallation
{
public:
    explicit TestInstallation(const QString& serversConf);
    ~TestInstallation();
    TestInstallation(const TestInstallation&) = delete;
    TestInstallation& operator=(const TestInstallation&) = delete;

    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    // Windows start as on a machine that never ran the program.
    void clearSettings();

    // "servers.conf" of the local service that the CTest fixture started.
    static QString fixtureServersConf();

private:
    QTemporaryDir m_folder;
    QString m_previousFolder;
};
