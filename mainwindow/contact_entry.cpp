/*
 * Splits the contact list answer into records and each record into four colon-separated fields.
 */
#include "contact_entry.h"

QStringList contactRecordsOf(const QString& answer)
{
    return answer.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

ContactEntry parseContact(const QString& record)
{
    QStringList fields;
    qsizetype from = 0;
    for (int field = 0; field < 3; ++field) {
        const qsizetype colon = record.indexOf(QLatin1Char(':'), from);
        if (colon < 0)
            break;
        fields.append(record.mid(from, colon - from));
        from = colon + 1;
    }
    // Colons past the third stay in the id: "a:b:c:d:e" gives id "d:e".
    return {fields.value(0), fields.value(1), fields.value(2), record.mid(from)};
}
