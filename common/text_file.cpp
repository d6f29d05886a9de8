#include "text_file.h"

#include "ansi_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

QString readTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromAnsi(file.readAll());
}

namespace {
bool appendBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) &&
           file.write(bytes) == bytes.size() && file.flush();
}

// Without permissions given, a new file gets the usual ones and a replaced
// file keeps its own.
bool replaceBytes(const QString& path, const QByteArray& bytes,
                  std::optional<QFileDevice::Permissions> permissions = std::nullopt)
{
    // QSaveFile writes a temporary file in the same folder and renames it over
    // the old file only once every byte is on disk.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && (!permissions || file.setPermissions(*permissions)) &&
           file.write(bytes) == bytes.size() && file.commit();
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

bool writeTextFile(WriteMode mode, const QString& path, const QString& text, const QString& kind)
{
    if (!kind.isEmpty() && kind != QLatin1String("txt"))
        return false;
    const QByteArray bytes = toAnsi(text);
    switch (mode) {
    case WriteMode::Append:
        return appendBytes(path, bytes);
    case WriteMode::Replace:
        return replaceBytes(path, bytes);
    }
    return false;
}

bool appendTextLines(const QString& path, const QString& text)
{
    // A write in place can be cut short by a kill (the kernel stops a write
    // between pages) and leave a torn line behind; so the file is replaced
    // whole, old lines and new, as every other rewrite is.
    QFile file(path);
    if (file.exists() && !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.isOpen() ? file.readAll() : QByteArray();
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    return replaceBytes(path, bytes + toAnsi(text));
}

bool writePrivateTextFile(const QString& path, const QString& text)
{
    return replaceBytes(path, toAnsi(text), kOwnerOnly);
}

bool makePrivateFolder(const QString& path)
{
    return QDir().mkpath(path) && QFile::setPermissions(path, kOwnerOnly | QFileDevice::ExeOwner);
}

bool fileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isFile() && info.size() > 0)
        return true;
    QFile file(path);
    return info.isFile() && file.open(QIODevice::ReadOnly);
}
