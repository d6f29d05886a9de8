/*
 * Counts the detached workers under one mutex. A condition variable wakes anyone waiting for the
 * count to reach zero at shutdown.
 */
#include "background_work.h"

#include <condition_variable>
#include <mutex>

namespace {

struct RunningWorkers
{
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

// Never destroyed: a worker may still finish while the program's static data
// goes.
RunningWorkers& runningWorkers()
{
    static auto* workers = new RunningWorkers;
    return *workers;
}

} // namespace

void backgroundWorkStarted()
{
    RunningWorkers& workers = runningWorkers();
    std::lock_guard lock(workers.mutex);
    ++workers.count;
}

void backgroundWorkFinished()
{
    RunningWorkers& workers = runningWorkers();
    std::lock_guard lock(workers.mutex);
    --workers.count;
    // Wakes every waiter, and each one checks the count itself.
    workers.changed.notify_all();
}

bool waitForBackgroundWork(std::chrono::milliseconds bound)
{
    RunningWorkers& workers = runningWorkers();
    std::unique_lock lock(workers.mutex);
    // True as soon as the count reaches zero; false when the bound runs out with workers still
    // running.
    return workers.changed.wait_for(lock, bound, [&workers] { return workers.count == 0; });
}
