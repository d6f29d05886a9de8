/*
 * Keeps unpacked entries inside one canonical folder. splitEntryName rejects dangerous names
 * without touching the disk; makeDirectories then creates the remaining folders one level at a
 * time. Each new folder is resolved through any links and checked with contains before anything
 * goes inside it. Resolved folders are cached by their relative path for the rest of the run.
 */
#include "install_folder.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

// canonicalFilePath is empty when the path does not exist, and then makeDirectories refuses
// everything.
InstallFolder::InstallFolder(const QString& path) : m_root(QFileInfo(path).canonicalFilePath()) {}

std::optional<QStringList> InstallFolder::splitEntryName(const QString& name)
{
    const auto isSeparator = [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\');
    };
    // A leading "/" or "\" refuses names like "/etc/x", and ':' as the second character refuses
    // drive letters like "C:x".
    if (name.isEmpty() || isSeparator(name.front()) ||
        (name.size() > 1 && name[1] == QLatin1Char(':')))
        return std::nullopt;

    QStringList parts;
    qsizetype start = 0;
    // Runs one past the end so the last part is taken too. "a\./b//c" gives a, b, c, while
    // "a/../b" is refused.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !isSeparator(name[i]))
            continue;
        const QString part = name.mid(start, i - start);
        start = i + 1;
        if (part == QLatin1String(".."))
            return std::nullopt;
        if (!part.isEmpty() && part != QLatin1String("."))
            parts.append(part);
    }
    return parts;
}

QString InstallFolder::makeDirectories(const QStringList& folders)
{
    if (m_root.isEmpty())
        return {};
    QString relative;
    QString resolved = m_root;
    for (const QString& folder : folders) {
        relative += folder + QLatin1Char('/');
        const auto known = m_resolvedFolders.constFind(relative);
        if (known != m_resolvedFolders.cend()) {
            resolved = *known;
            continue;
        }
        // The parent is already known to lie inside, so mkdir cannot reach out.
        const QString path = resolved + QLatin1Char('/') + folder;
        ::mkdir(QFile::encodeName(path).constData(), 0777);
        const QFileInfo made(path);
        resolved = made.canonicalFilePath();
        // Resolving follows a link planted in place of the folder, so one pointing outside fails
        // contains. isDir refuses a plain file standing there.
        if (resolved.isEmpty() || !contains(resolved) || !QFileInfo(resolved).isDir())
            return {};
        m_resolvedFolders.insert(relative, resolved);
    }
    return resolved;
}

bool InstallFolder::contains(const QString& resolvedPath) const
{
    if (resolvedPath == m_root)
        return true;
    // The trailing slash keeps a sibling such as "/opt/app2" from passing as inside "/opt/app". A
    // root that already ends in "/" is used as it is.
    const QString prefix = m_root.endsWith(QLatin1Char('/')) ? m_root : m_root + QLatin1Char('/');
    return resolvedPath.startsWith(prefix);
}
