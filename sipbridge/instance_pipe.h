#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <functional>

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

// A number for the dial pad that "kelvoxphone tel:NUMBER" hands over. Set
// before startInstancePipe: a later start carries it in its knock, a first
// instance keeps it for itself. The program never dials it by itself.
void setNumberToHandOver(const QString& number);
// The number handed over and not taken yet, then empty. User-interface thread.
QString takeHandedNumber();
// Called on the user-interface thread whenever a number was handed over;
// an empty function stops the notices.
void setHandedNumberNotice(std::function<void()> notice);
