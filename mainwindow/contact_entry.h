#pragma once

#include <QString>
#include <QStringList>

// One record of the contact book as the service keeps it.
struct ContactEntry
{
    QString username;
    QString phone;
    QString cornet; // short number: the last four digits of phone
    QString id;     // the service's record id, decimal
};

// The records of the contact list answer, "name:phone:cornet:id" each,
// separated by commas; empty records are left out.
QStringList contactRecordsOf(const QString& answer);

// "name:phone:cornet:id": split at the first three colons; with fewer, the
// text after the last colon is the id and the fields in between stay empty.
ContactEntry parseContact(const QString& record);
