#include "sip_events.h"

#include "ansi_text.h"
#include "local_conference.h"
#include "pump_tasks.h"
#include "sip_core.h"
#include "sip_text.h"
#include "state_wake_up.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr int kPeerNumberBytes = 30;
// User data of a call that must not touch any slot (a second incoming call).
constexpr intptr_t kNoSlot = kCallSlotCount;

int placingSlot = -1;

void setSlotOf(LinphoneCall* call, intptr_t slot)
{
    linphone_call_set_user_data(call, reinterpret_cast<void*>(slot));
}

bool isInSlot(LinphoneCall* call)
{
    return std::find(callSlots.begin(), callSlots.end(), call) != callSlots.end();
}

// A call the bridge never marked reads as slot 0; while an operation places a
// call, the early states of that new call (in no slot yet) belong to the slot
// being placed. Slot 0 is stored as a null user pointer, so a call held in a
// slot keeps its own.
intptr_t slotOf(LinphoneCall* call)
{
    const auto slot = reinterpret_cast<intptr_t>(linphone_call_get_user_data(call));
    if (slot == 0 && placingSlot > 0 && !isInSlot(call)) {
        setSlotOf(call, placingSlot);
        return placingSlot;
    }
    return slot;
}

void forgetReleasedCall(LinphoneCall* call)
{
    for (LinphoneCall*& held : callSlots) {
        if (held == call) {
            held = nullptr;
        }
    }
}

void takeIncomingCall(LinphoneCall* call, const char* remote)
{
    if (callSlots[INCOMING_SLOT] && callSlots[INCOMING_SLOT] != call) {
        // One incoming line: a further caller hears busy and leaves the line's
        // call and text alone.
        setSlotOf(call, kNoSlot);
        linphone_call_ref(call);
        runAfterPump([call] {
            linphone_call_decline(call, LinphoneReasonBusy);
            linphone_call_unref(call);
        });
        return;
    }
    callSlots[INCOMING_SLOT] = call;
    callStateText[INCOMING_SLOT] = QStringLiteral("Incoming call ") + QString::fromUtf8(remote);
    setSlotOf(call, INCOMING_SLOT);
    linphone_call_enable_camera(call, false);
    localConference().watchIncoming(call);
}

// The states whose handling writes a slot's state text.
bool writesStateText(LinphoneCallState state)
{
    return state == LinphoneCallIncomingReceived || state == LinphoneCallOutgoingRinging ||
           state == LinphoneCallConnected || state == LinphoneCallError || state == LinphoneCallEnd;
}

void onCallStateChanged(LinphoneCore* /*core*/, LinphoneCall* call, LinphoneCallState state,
                        const char* /*message*/)
{
    char* remote = linphone_call_get_remote_address_as_string(call);
    const intptr_t slot = state == LinphoneCallIncomingReceived ? INCOMING_SLOT : slotOf(call);
    const bool hasSlot = slot >= 0 && slot < kCallSlotCount;
    switch (state) {
    case LinphoneCallIncomingReceived:
        takeIncomingCall(call, remote ? remote : "");
        break;
    case LinphoneCallOutgoingRinging:
        if (hasSlot) {
            callStateText[size_t(slot)] = QStringLiteral("Remote ringing");
        }
        break;
    case LinphoneCallConnected:
        if (hasSlot) {
            callStateText[size_t(slot)] = QStringLiteral("Call answered");
        }
        break;
    case LinphoneCallStreamsRunning:
    case LinphoneCallPaused:
        localConference().mediaChanged();
        break;
    case LinphoneCallError:
        if (hasSlot) {
            callStateText[size_t(slot)] = QStringLiteral("Call failed");
        }
        break;
    case LinphoneCallEnd:
        localConference().callEnded(call);
        if (hasSlot) {
            const bool missed = linphone_call_get_reason(call) == LinphoneReasonNotAnswered;
            callStateText[size_t(slot)] =
                missed ? QStringLiteral("Call missed") : QStringLiteral("Call ended");
            if (callSlots[size_t(slot)] == call) {
                callSlots[size_t(slot)] = nullptr;
            }
        }
        break;
    case LinphoneCallReleased:
        // The engine frees the call after this state: no slot may keep it.
        localConference().callEnded(call);
        forgetReleasedCall(call);
        break;
    default:
        break;
    }
    ortp_free(remote);
    if (writesStateText(state))
        wakeUpStateReader();
}

// The number between the first "sip:" and the "@" after it, cut to 30 bytes.
bool peerNumberOf(const LinphoneAddress* from, QString& number)
{
    char* text = linphone_address_as_string(from);
    const std::string_view address(text ? text : "");
    const size_t scheme = address.find("sip:");
    const size_t at = scheme == std::string_view::npos ? scheme : address.find('@', scheme + 4);
    const bool found = at != std::string_view::npos;
    if (found) {
        const std::string_view user = address.substr(scheme + 4, at - scheme - 4);
        number = QString::fromUtf8(user.substr(0, kPeerNumberBytes));
    }
    ortp_free(text);
    return found;
}

ChatEntry* entryFor(LinphoneChatRoom* room, const QString& peer)
{
    for (ChatEntry& entry : chatEntries) {
        if (entry.room == room && entry.peer == peer) {
            return &entry;
        }
    }
    for (ChatEntry& entry : chatEntries) {
        if (entry.peer.isEmpty()) {
            return &entry;
        }
    }
    return nullptr;
}

// Every text waits until the windows take it: in the entry of its
// conversation, or, with every entry in use, unfiled.
void fileReceivedText(LinphoneChatRoom* room, const QString& peer, const QString& text)
{
    ChatEntry* entry = entryFor(room, peer);
    if (!entry) {
        unfiledTexts.append({peer, text});
        return;
    }
    entry->pendingTexts.append(text);
    entry->peer = peer;
    if (entry->room != room) {
        linphone_chat_room_ref(room);
        if (entry->room) {
            linphone_chat_room_unref(entry->room);
        }
        entry->room = room;
    }
}

void onTextReceived(LinphoneCore* /*core*/, LinphoneChatRoom* room, const LinphoneAddress* from,
                    const char* message)
{
    if (!room || !from || !message) {
        return;
    }
    char text[kChatTextBytes] = {};
    utf8ToAnsi(message, text);
    QString peer;
    // An empty text (or one too long to convert) shows nothing and takes no entry.
    if (text[0] == '\0' || !peerNumberOf(from, peer)) {
        return;
    }
    fileReceivedText(room, peer, fromAnsi(text));
    wakeUpStateReader();
}

void onAuthInfoRequested(LinphoneCore* /*core*/, const char* realm, const char* username,
                         const char* /*domain*/)
{
    if (pendingAuth.count >= kPendingAuthCapacity) {
        return;
    }
    pendingAuth.entries[size_t(pendingAuth.count++)] =
        linphone_auth_info_new(username, nullptr, nullptr, nullptr, realm, nullptr);
}

// Events the program shows nothing for; installed so the engine sees the
// same table as always.
void onRegistrationStateChanged(LinphoneCore*, LinphoneProxyConfig*, LinphoneRegistrationState,
                                const char*)
{
}
void onNotifyPresenceReceived(LinphoneCore*, LinphoneFriend*) {}
void onNewSubscriptionRequested(LinphoneCore*, LinphoneFriend*, const char*) {}
void onDtmfReceived(LinphoneCore*, LinphoneCall*, int) {}
void onCallEncryptionChanged(LinphoneCore*, LinphoneCall*, bool_t, const char*) {}
void onNotifyReceived(LinphoneCore*, LinphoneEvent*, const char*, const LinphoneContent*) {}
void onReferReceived(LinphoneCore*, const char*) {}

} // namespace

void setPlacingSlot(int slot)
{
    placingSlot = slot;
}

void fillSipEvents(LinphoneCoreVTable& events)
{
    events.call_state_changed = onCallStateChanged;
    events.text_received = onTextReceived;
    events.auth_info_requested = onAuthInfoRequested;
    events.registration_state_changed = onRegistrationStateChanged;
    events.notify_presence_received = onNotifyPresenceReceived;
    events.new_subscription_requested = onNewSubscriptionRequested;
    events.dtmf_received = onDtmfReceived;
    events.call_encryption_changed = onCallEncryptionChanged;
    events.notify_received = onNotifyReceived;
    events.refer_received = onReferReceived;
}
