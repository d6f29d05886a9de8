#include "ansi_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
constexpr const char* kAnsiCodec = "GB18030";
}

QByteArray toAnsi(const QString& text)
{
    QStringEncoder encoder(kAnsiCodec);
    return encoder.encode(text);
}

QString fromAnsi(QByteArrayView bytes)
{
    // A fresh decoder per text: GB18030 is decoded without state carried over.
    QStringDecoder decoder(kAnsiCodec);
    return decoder.decode(bytes);
}
