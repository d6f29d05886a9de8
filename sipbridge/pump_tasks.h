#pragma once

#include <functional>

// Work a handler must not do inside the engine's callback (the engine is in
// the middle of processing the event): it runs on the pump thread right after
// the pump that reported the event, still under sipLock.
void runAfterPump(std::function<void()> task);
void runPumpTasks();
void dropPumpTasks();
