#pragma once

#include "call_record.h"

#include <QList>

// One number's group in the call-record list. Its rows are numbered as if
// every group were open; the rows of its records exist only while the group
// is open, so a long history costs the list one row per number.
struct RecordNode
{
    int row = 0;               // the node's row number
    QList<CallRecord> records; // newest first, as the rows below the node show them
    bool open = false;
};
