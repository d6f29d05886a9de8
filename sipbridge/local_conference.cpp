/*
 * Merges simultaneous calls into the engine's local conference. Received ACKs of incoming calls
 * are recorded, and each media report calls mediaChanged, which schedules a single join to run
 * after the current pump. join counts the distinct user@host parties already in the conference,
 * adds the eligible calls with the current one first, and acts only once at least two parties
 * result. leave, endEverything and reset undo that state.
 */
#include "local_conference.h"

#include "pump_tasks.h"
#include "sip_core.h"

#include <QString>
#include <linphone/core.h>
#include <vector>

namespace {

// The key that identifies one participant: two calls with the same remote user and domain count as
// one.
QString userAtHost(LinphoneCall* call)
{
    const LinphoneAddress* remote = linphone_call_get_remote_address(call);
    return QString::fromUtf8(linphone_address_get_username(remote)) + '@' +
           QString::fromUtf8(linphone_address_get_domain(remote));
}

bool mediaRuns(LinphoneCall* call)
{
    // A call the engine paused by itself when another one started counts too.
    const LinphoneCallState state = linphone_call_get_state(call);
    return state == LinphoneCallStreamsRunning || state == LinphoneCallPaused;
}

} // namespace

LocalConference& localConference()
{
    // A single instance for the process, created on the first call.
    static LocalConference conference;
    return conference;
}

void LocalConference::watchIncoming(LinphoneCall* call)
{
    if (!call) {
        return;
    }
    LinphoneCallCbs* callbacks = linphone_factory_create_call_cbs(linphone_factory_get());
    linphone_call_cbs_set_ack_processing(
        callbacks, [](LinphoneCall* acked, LinphoneHeaders*, bool_t isReceived) {
            // Only a received ACK marks the call; sent ACKs are ignored, so an incoming call can
            // only become eligible here.
            if (isReceived) {
                localConference().m_acknowledged.insert(acked);
                localConference().mediaChanged();
            }
        });
    linphone_call_add_callbacks(call, callbacks);
    // The local reference is released once the callbacks are attached to the call.
    linphone_call_cbs_unref(callbacks);
}

void LocalConference::mediaChanged()
{
    // Several media reports during one pump lead to a single scheduled join.
    if (m_joinScheduled) {
        return;
    }
    m_joinScheduled = true;
    runAfterPump([this] {
        // The flag is cleared before joining, so a report made during the join schedules another
        // one.
        m_joinScheduled = false;
        // The core may already be gone when the task runs, in which case nothing joins.
        if (sipCore) {
            join(sipCore);
        }
    });
}

void LocalConference::callEnded(LinphoneCall* call)
{
    // Dropping the pointer keeps a later call at the same address from counting as acknowledged.
    m_acknowledged.erase(call);
}

bool LocalConference::mayJoin(LinphoneCall* call) const
{
    if (!mediaRuns(call) || linphone_call_get_conference(call)) {
        return false;
    }
    // Outgoing calls join as soon as their media runs; incoming ones wait for their ACK.
    return linphone_call_get_dir(call) == LinphoneCallOutgoing || m_acknowledged.count(call) > 0;
}

void LocalConference::join(LinphoneCore* core)
{
    LinphoneConference* conference = linphone_core_get_conference(core);
    std::set<QString> parties;
    for (const bctbx_list_t* it = linphone_core_get_calls(core); it; it = it->next) {
        auto* call = static_cast<LinphoneCall*>(it->data);
        if (conference && linphone_call_get_conference(call) == conference) {
            parties.insert(userAtHost(call));
        }
    }
    // The current call goes first, or the engine pauses it as the local
    // party joins. Two calls to one user@host are one participant: only one
    // of them joins.
    std::vector<LinphoneCall*> joining;
    LinphoneCall* current = linphone_core_get_current_call(core);
    if (current && mayJoin(current) && parties.insert(userAtHost(current)).second) {
        joining.push_back(current);
    }
    for (const bctbx_list_t* it = linphone_core_get_calls(core); it; it = it->next) {
        auto* call = static_cast<LinphoneCall*>(it->data);
        if (call != current && mayJoin(call) && parties.insert(userAtHost(call)).second) {
            joining.push_back(call);
        }
    }
    // For example, a single new call with no conference gives one party and stops here, while two
    // calls to different users give two parties and both join.
    if (joining.empty() || parties.size() < 2) {
        return;
    }
    for (LinphoneCall* call : joining) {
        linphone_core_add_to_conference(core, call);
    }
}

void LocalConference::leave(LinphoneCore* core, LinphoneCall* call)
{
    LinphoneConference* conference = linphone_core_get_conference(core);
    if (!conference || linphone_call_get_conference(call) != conference) {
        return;
    }
    // The call is removed only while the conference still lists its remote address as a
    // participant.
    if (linphone_conference_find_participant(conference, linphone_call_get_remote_address(call))) {
        linphone_core_remove_from_conference(core, call);
    }
}

void LocalConference::endEverything(LinphoneCore* core)
{
    // The conference is ended first, and then every remaining call.
    if (linphone_core_get_conference(core)) {
        linphone_core_terminate_conference(core);
    }
    linphone_core_terminate_all_calls(core);
}

void LocalConference::reset()
{
    m_joinScheduled = false;
    m_acknowledged.clear();
    // Also discards a pending join task, so the cleared flag matches the queue.
    dropPumpTasks();
}
