#pragma once

#include <functional>

// SIGTERM and SIGINT end the program through the user-interface thread: the
// handler only writes the signal number into a pipe, and the thread running
// the event loop stops the SIP engine and quits with exit code 0.
void installShutdownSignals();
void restoreDefaultSignals();
// From now on a signal waits for the event loop, even one that arrives before
// the loop runs. Without this (a program with no such loop) it ends the
// process at once.
void deferShutdownSignals();
// Watches the pipe from the current thread's event loop; call once the
// application object exists.
void shutdownOnSignals();
// Runs before a signal stops the engine (the main window hangs up its
// calls); an empty function runs nothing.
void setShutdownPreparation(std::function<void()> prepare);
