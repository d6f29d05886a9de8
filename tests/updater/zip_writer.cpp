/*
 * Writes test archives with minizip, passing each ZipItem's header fields straight through. A raw
 * item skips compression and checksum, so its bytes and announced CRC can be set to anything.
 * extraBlock and timestampBlock build extra fields for a ZipItem's localExtra.
 */
#include "zip_writer.h"

#include <QFile>
#include <zip.h>
#include <zlib.h>

namespace {
QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
}

bool addItem(zipFile zip, const ZipItem& item)
{
    zip_fileinfo info{};
    info.dosDate = item.dosDateTime;
    info.external_fa = item.externalAttributes;
    const bool raw = item.rawCrc.has_value();
    // With raw set, minizip takes data as already compressed and computes no CRC. The size and CRC
    // then come from zipCloseFileInZipRaw64 below. -MAX_WBITS selects raw deflate with no zlib
    // header.
    if (zipOpenNewFileInZip4_64(zip, item.name.constData(), &info, item.localExtra.constData(),
                                uInt(item.localExtra.size()), nullptr, 0, nullptr, item.method,
                                Z_DEFAULT_COMPRESSION, raw, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                nullptr, 0, uLong(item.versionMadeBy), uLong(item.flags),
                                0) != ZIP_OK)
        return false;
    // Empty data skips the write, so such an entry gets headers only.
    if (!item.data.isEmpty() &&
        zipWriteInFileInZip(zip, item.data.constData(), unsigned(item.data.size())) != ZIP_OK)
        return false;
    if (raw)
        return zipCloseFileInZipRaw64(zip, item.rawUncompressedSize.value_or(item.data.size()),
                                      *item.rawCrc) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK;
}
} // namespace

bool writeZip(const QString& path, const std::vector<ZipItem>& items)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool written = true;
    for (const ZipItem& item : items)
        written = written && addItem(zip, item);
    return zipClose(zip, nullptr) == ZIP_OK && written;
}

QByteArray extraBlock(const char id[2], const QByteArray& data)
{
    QByteArray block(id, 2);
    // Size in little-endian order, low byte first; 13 bytes of data give 0x0D 0x00.
    block += char(data.size() & 0xFF);
    block += char((data.size() >> 8) & 0xFF);
    return block + data;
}

QByteArray timestampBlock(quint32 modified, quint32 accessed, quint32 created)
{
    // Flag 7 sets bits 0 to 2, announcing modification, access and creation times. The block data
    // is then 1 + 3 × 4 = 13 bytes.
    return extraBlock("UT", QByteArray(1, char(7)) + littleEndian32(modified) +
                                littleEndian32(accessed) + littleEndian32(created));
}
