#pragma once

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <fuzzer/FuzzedDataProvider.h>

// Helpers the fuzz targets share.

// A private folder made current for the whole fuzzing run and emptied before
// each input, so that files of one input never meet the next.
inline void startInEmptyFolder()
{
    static QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("work"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
}

inline bool putFile(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), bytes.size()) == bytes.size();
}

// A short text taken from the input as UTF-8 (invalid bytes decode to U+FFFD).
inline QString takeText(FuzzedDataProvider& input, std::size_t maxBytes = 64)
{
    return QString::fromStdString(input.ConsumeRandomLengthString(maxBytes));
}

inline QByteArrayView restOf(FuzzedDataProvider& input, std::string& keep)
{
    keep = input.ConsumeRemainingBytesAsString();
    return QByteArrayView(keep.data(), qsizetype(keep.size()));
}

// Stops the run with the input saved, as a crash would; the stack names the
// broken promise.
inline void require(bool promise)
{
    if (!promise)
        __builtin_trap();
}
