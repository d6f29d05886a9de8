#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>

// The window a second start of the program brings to the front: the login
// window, then the main window. Set and read on the user-interface thread.
extern QPointer<QWidget> frontWindow;

// The pipe's socket "kelvoxphone[-$USER]": in the per-user runtime folder
// ($XDG_RUNTIME_DIR) when that is private to the user, else in /tmp.
QByteArray instancePipePath();

// True when this process is the first instance (and now serves the pipe);
// false when another instance of this user runs and was asked to come
// forward. A socket of another user is never taken for one.
bool startInstancePipe();
// Stops the listener and closes the pipe; does nothing when there is none.
void stopInstancePipe();
