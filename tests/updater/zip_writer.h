#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// One entry of a test package, written exactly as described.
struct ZipItem
{
    QByteArray name;
    QByteArray data;
    int method = 8;                   // 0 stored, 8 deflated
    quint32 dosDateTime = 0x52643A08; // 2021-03-04 07:16:16
    quint32 externalAttributes = 0;
    int versionMadeBy = 20; // high byte: host system (0 DOS, 3 Unix)
    int flags = 0;
    QByteArray localExtra;
    // Raw entries: `data` is written as the compressed bytes, and the headers
    // announce these values.
    std::optional<quint32> rawCrc;
    std::optional<quint64> rawUncompressedSize;
};

// Writes a zip archive with minizip's writer; false when it could not.
bool writeZip(const QString& path, const std::vector<ZipItem>& items);

// An extra-field block: id, little-endian size, data.
QByteArray extraBlock(const char id[2], const QByteArray& data);
// The extended-timestamp block with all three times.
QByteArray timestampBlock(quint32 modified, quint32 accessed, quint32 created);
