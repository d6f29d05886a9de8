#pragma once

#include <QString>

class CControlUI;

// One control notification as a window's Notify receives it. Types in use:
// "click", "selectchanged", "itemselect", "itemclick", "itemactivate",
// "itemexpand", "timer", "return", "setfocus".
struct Notification
{
    QString type;
    CControlUI* sender = nullptr;
    int timerId = 0; // "timer": the id given to SetTimer
    int index = -1;  // "itemselect": the newly selected item
};
