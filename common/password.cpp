/*
 * Turns a password into its stored form by mapping each byte on its own: letters mirror across the
 * alphabet, digits shift by five, and other bytes pass through unchanged.
 */
#include "password.h"

#include "ansi_text.h"

namespace {
constexpr qsizetype kMaxScrambledLength = 32;

char scrambleByte(unsigned char c)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter)
        return static_cast<char>(187 - c);
    if (c >= '0' && c <= '4')
        return static_cast<char>(c + 5);
    if (c >= '5' && c <= '9')
        return static_cast<char>(c - 5);
    return static_cast<char>(c);
}
} // namespace

QString scramblePassword(const QString& password)
{
    QByteArray bytes;
    // Characters past the 32nd are dropped, and only the low byte of each UTF-16 unit is kept.
    for (QChar c : QStringView(password).left(kMaxScrambledLength))
        bytes.append(scrambleByte(static_cast<unsigned char>(c.unicode() & 0xFF)));
    return fromAnsi(bytes);
}
