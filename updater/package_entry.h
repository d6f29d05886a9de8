#pragma once

#include "file_time.h"

#include <QString>

// Windows file-attribute bits as a package entry carries them.
enum FileAttribute : quint32
{
    HiddenAttribute = 0x02,
    SystemAttribute = 0x04,
    DirectoryAttribute = 0x10,
    ArchiveAttribute = 0x20,
    NormalAttribute = 0x80,
};

// What the package says about one of its entries.
struct PackageEntry
{
    // Position in the central directory from 0; for index -1 the entry count.
    int index = -1;
    // As stored; "/" and "\" both separate folders, folders end with one.
    QString name;
    quint32 attributes = 0;
    FileTime accessTime;
    FileTime creationTime;
    FileTime modificationTime;
    qint64 compressedSize = 0;
    qint64 uncompressedSize = 0;
    // File type and permission bits when a Unix zip writer stored them, else 0.
    quint32 unixMode = 0;
};
