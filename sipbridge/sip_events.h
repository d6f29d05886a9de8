#pragma once

#include <linphone/core.h>

// Sets the entries of the engine's callback table that the bridge handles.
void fillSipEvents(LinphoneCoreVTable& events);

// The slot an operation is placing a call on, for the states the engine
// reports before the call's user data can be set (-1 when none).
void setPlacingSlot(int slot);
