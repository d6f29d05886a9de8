/*
 * findValue strips JSON-like punctuation, splits the text into pairs and returns the first pair
 * whose space-free name equals the key. isDigits is the ASCII digit test used for amounts and card
 * fields.
 */
#include "find_value.h"

#include <QList>
#include <QStringView>

QString findValue(const QString& key, const QString& text, QChar pairSeparator,
                  QChar valueSeparator)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char('{'))
        .remove(QLatin1Char('}'))
        .remove(QLatin1Char('"'))
        .remove(QLatin1Char('['))
        .remove(QLatin1Char(']'));

    for (QStringView part : QStringView(cleaned).split(pairSeparator, Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(valueSeparator);
        // A part without the value separator has an empty name, so it matches only an empty key.
        // Only the first separator splits the pair, so "result:0,msg:a:b" gives "0" for result and
        // "a:b" for msg.
        const QStringView name = colon < 0 ? QStringView() : part.left(colon);
        const QStringView value = colon < 0 ? part : part.mid(colon + 1);
        QString bareName = name.toString();
        bareName.remove(QLatin1Char(' '));
        if (bareName == key)
            return value.toString();
    }
    return {};
}

bool isDigits(const QString& text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
