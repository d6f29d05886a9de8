#pragma once

#include <QString>

// One line of the call-record file: a call as it ended.
struct CallRecord
{
    QString calledUser; // the contact's name when the call was made, or empty
    QString phone;      // the other party's number
    QString time;       // local time the record was written
    QString timeLen;    // "%d时%d分%d秒", "%d分%d秒", "%d秒" or empty
    QString calledType; // "callOut" or "callIn"
    QString state;      // "answered", "missed", "Call failed", "Call terminated" or empty
    int index = 0;      // the record counter when written; names the record for deletion
};
