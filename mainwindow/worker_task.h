#pragma once

#include <QString>

// One slow web request of the main window, run by ThreaadFun on a thread of
// its own.
struct WorkerTask
{
    QString url; // empty for "setUserName", which builds its own
    // "setUserName", "updateRemainderMoney", "updateContactList" or
    // "get_mobile_address"
    QString action;
    int index = 0;  // the call line whose location is looked up
    QString number; // the number looked up, so that the answer finds its line
    // What the worker needs of the account, copied so that it shares nothing
    // with the user-interface thread.
    QString phone;
    QString salt;
};

// What ThreaadFun found, handed to the main window on the user-interface
// thread. An empty answer changes nothing.
struct WorkerResult
{
    QString action;
    int index = 0;
    QString number;
    QString answer; // the answer text; for "get_mobile_address" the location
};

WorkerResult ThreaadFun(const WorkerTask& task);
