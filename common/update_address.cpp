/*
 * Reads the update_addr value from a comma-separated key:value answer and strips every whitespace
 * character from it.
 */
#include "update_address.h"

#include "find_value.h"

QString updateAddressOf(const QString& answer)
{
    QString address =
        findValue(QStringLiteral("update_addr"), answer, QLatin1Char(','), QLatin1Char(':'));
    address.removeIf([](QChar c) { return c.isSpace(); });
    return address;
}
