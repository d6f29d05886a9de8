#pragma once

#include <set>

typedef struct _LinphoneCore LinphoneCore;
typedef struct _LinphoneCall LinphoneCall;

// Joins the calls whose media runs into the engine's local conference, so that
// every party of two or more simultaneous calls hears the others. A lone call
// stays a plain call. Joining happens after the pump that reported the media,
// never inside the engine's callback, and an incoming call joins only once its
// ACK arrived: otherwise the re-INVITE overtakes the ACK and far ends give up.
class LocalConference
{
public:
    // Called by the handlers (pump thread, sipLock held).
    void watchIncoming(LinphoneCall* call);
    void mediaChanged();
    void callEnded(LinphoneCall* call);

    // Called by the operations (sipLock held): takes the call out of the
    // conference if, and only if, it still is a participant.
    void leave(LinphoneCore* core, LinphoneCall* call);
    // Ends the conference and every call, before the engine is destroyed.
    void endEverything(LinphoneCore* core);
    void reset();

private:
    void join(LinphoneCore* core);
    bool mayJoin(LinphoneCall* call) const;

    bool m_joinScheduled = false;
    std::set<LinphoneCall*> m_acknowledged;
};

LocalConference& localConference();
