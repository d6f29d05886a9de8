/*
 * Signs a text by hashing the low byte of each character with MD5 and returning the hex digest.
 */
#include "sign.h"

#include <QByteArray>
#include <QCryptographicHash>

QString makeSign(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text)
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
