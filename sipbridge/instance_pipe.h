#pragma once

#include <QPointer>
#include <QWidget>

// The window a second start of the program brings to the front: the login
// window, then the main window. Set and read on the user-interface thread.
extern QPointer<QWidget> frontWindow;

// True when this process is the first instance (and now serves the pipe
// "kelvoxphone[-$USER]"); false when another instance runs and was asked to
// come forward.
bool startInstancePipe();
// Stops the listener and closes the pipe; does nothing when there is none.
void stopInstancePipe();
