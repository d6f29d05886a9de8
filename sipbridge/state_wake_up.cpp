/*
 * Holds one wake-up function; setting it takes sipLock, while wakeUpStateReader relies on its
 * caller already holding sipLock.
 */
#include "state_wake_up.h"

#include "sip_core.h"

namespace {

std::function<void()> stateWakeUp;

} // namespace

void setStateWakeUp(std::function<void()> wakeUp)
{
    std::lock_guard lock(sipLock);
    stateWakeUp = std::move(wakeUp);
}

void wakeUpStateReader()
{
    if (stateWakeUp)
        stateWakeUp();
}
