#pragma once

#include <QPointer>
#include <QString>

class KVDialog;

// One entry of the main window's table of chat windows; its index is also
// the index of the engine's chat entry that carries the conversation.
struct ChatWindowEntry
{
    QString peer; // the other party's number; empty while the entry is free
    QPointer<KVDialog> window;
    unsigned slot = 0;
};
