#include "pump_tasks.h"

#include <vector>

namespace {
std::vector<std::function<void()>> pending;
}

void runAfterPump(std::function<void()> task)
{
    pending.push_back(std::move(task));
}

void runPumpTasks()
{
    // A task may leave further work for the next pump.
    std::vector<std::function<void()>> tasks;
    tasks.swap(pending);
    for (auto& task : tasks) {
        task();
    }
}

void dropPumpTasks()
{
    pending.clear();
}
