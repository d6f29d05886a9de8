#pragma once

#include <QString>

// One record of the contact book as the service keeps it.
struct ContactEntry
{
    QString username;
    QString phone;
    QString cornet; // short number: the last four digits of phone
    QString id;     // the service's record id, decimal
};
