#pragma once

#include <functional>

// Whoever reads the call state texts and the received chat texts (the main
// window's call poll) can be told at once when a handler writes one, instead
// of finding it at its next tick. The wake-up is called on the pump thread
// while sipLock is held: it must only post work to its own thread.
// Set and cleared under sipLock; an empty function removes it.
void setStateWakeUp(std::function<void()> wakeUp);
// Called by the handlers after they wrote a text.
void wakeUpStateReader();
