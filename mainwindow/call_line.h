#pragma once

#include <QString>

// One of the main window's seven call lines: 0–5 outgoing calls, 6 the
// incoming call, numbered as the engine's call slots. Free while `number` is
// empty.
struct CallLine
{
    QString number;
    QString name;     // the contact's name, or empty
    QString status;   // the Chinese status text shown in the call panel
    QString callType; // "callOut" or "callIn"
    QString location; // where the number is at home, from the location lookup
};

// Running call time of a line, counted by the call poll.
struct CallDuration
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};
