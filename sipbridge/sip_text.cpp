/*
 * Converts chat texts between the narrow code page and UTF-8 through QString, and both directions
 * share one bounded copy that reports sizes as the header describes.
 */
#include "sip_text.h"

#include "ansi_text.h"

#include <cstring>

namespace {

int copyBounded(const QByteArray& text, char* output)
{
    const int needed = int(text.size()) + 1;
    if (!output) {
        return needed;
    }
    // A result of exactly kChatTextBytes bytes, terminator included, still fits.
    if (needed > kChatTextBytes) {
        return 0;
    }
    std::memcpy(output, text.constData(), size_t(needed));
    return needed;
}

} // namespace

int ansiToUtf8(const char* ansi, char* utf8)
{
    if (!ansi) {
        return 0;
    }
    return copyBounded(fromAnsi(ansi).toUtf8(), utf8);
}

int utf8ToAnsi(const char* utf8, char* ansi)
{
    if (!utf8) {
        return 0;
    }
    return copyBounded(toAnsi(QString::fromUtf8(utf8)), ansi);
}
