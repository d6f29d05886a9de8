#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The folder a package is unpacked into. Nothing an entry names may land
// outside it, neither by its name nor through a symbolic link already there.
class InstallFolder
{
public:
    // The folder is resolved once, symbolic links followed.
    explicit InstallFolder(const QString& path);

    // The parts of an entry name, "/" and "\" both separating folders, empty
    // and "." parts dropped. Refused when the name is absolute, carries a
    // drive letter or has a ".." part anywhere.
    static std::optional<QStringList> splitEntryName(const QString& name);

    // Creates the folders one inside the other and returns the resolved path
    // of the innermost (the installation folder itself for none). Empty when
    // one cannot be created or resolves to a place outside the installation.
    QString makeDirectories(const QStringList& folders);

    QString path() const { return m_root; }

private:
    bool contains(const QString& resolvedPath) const;

    QString m_root;
    // Folders made and checked in this run, by their relative path.
    QHash<QString, QString> m_resolvedFolders;
};
