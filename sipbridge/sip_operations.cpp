/*
 * Carries out the windows' requests on the SIP engine: registering and removing the account,
 * placing, answering and ending calls, sending DTMF, reading call quality, and opening, releasing
 * and writing to chat entries. Each operation that reads or changes the engine, callSlots or
 * chatEntries first takes sipLock, so it never runs during a pump or its handlers, which share
 * those arrays. Calls are found through their slot and conversations through their entry index.
 * linphoneCall tells the handlers, through setPlacingSlot, which slot owns a call still being
 * invited.
 */
#include "sip_operations.h"

#include "ansi_text.h"
#include "endpoints.h"
#include "local_conference.h"
#include "sip_core.h"
#include "sip_events.h"
#include "sip_text.h"

#include <algorithm>
#include <cstdio>
#include <linphone/core.h>
#include <ortp/telephonyevents.h>
#include <string_view>

namespace {

// snprintf cuts addresses and realms to 127 bytes plus the terminator.
constexpr int kAddressBytes = 128;
// Registration lifetime asked of the server, in seconds.
constexpr int kRegistrationSeconds = 180;
// Only slots 0 to 5 place calls; slot 6 only receives.
constexpr int kOutgoingSlots = 6;

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Dialled numbers: digits and the dial pad's "*" and "#", nothing that could
// change the address the engine completes.
bool isDialable(const char* number)
{
    // A null number reads as empty and is refused; "123#" passes, "+123" and "12 3" do not.
    const std::string_view text(number ? number : "");
    return !text.empty() && std::all_of(text.cbegin(), text.cend(), [](char c) {
        return isAsciiDigit(c) || c == '*' || c == '#';
    });
}

bool isChatIndex(int index)
{
    return index >= 0 && index < kChatEntryCount;
}

void addCredentials(const LinphoneAddress* address, const char* password)
{
    char realm[kAddressBytes];
    // The realm is the address's domain, so the credentials answer the server named in the
    // address.
    std::snprintf(realm, sizeof realm, "%s", linphone_address_get_domain(address));
    LinphoneAuthInfo* credentials = linphone_auth_info_new(
        linphone_address_get_username(address), nullptr, password, nullptr, realm, nullptr);
    linphone_core_add_auth_info(sipCore, credentials); // the engine keeps a copy
    linphone_auth_info_unref(credentials);
}

// The first account the engine holds is reused rather than a second one added.
void writeAccount(const char* address, const LinphoneAddress* identity)
{
    const bctbx_list_t* accounts = linphone_core_get_proxy_config_list(sipCore);
    // The first entry of the engine's account list is edited in place; when the list is empty, a
    // new account is made.
    const bool existing = accounts != nullptr;
    LinphoneProxyConfig* account = existing ? static_cast<LinphoneProxyConfig*>(accounts->data)
                                            : linphone_core_create_proxy_config(sipCore);
    if (existing) {
        linphone_proxy_config_edit(account);
    }
    // On a refused server address or a missing or refused identity, a newly made account is
    // released and nothing is added.
    if (linphone_proxy_config_set_server_addr(account, address) < 0 || !identity ||
        linphone_proxy_config_set_identity_address(account, identity) < 0) {
        if (!existing) {
            linphone_proxy_config_unref(account);
        }
        return;
    }
    linphone_proxy_config_set_expires(account, kRegistrationSeconds);
    linphone_proxy_config_set_dial_escape_plus(account, true);
    linphone_proxy_config_enable_register(account, true);
    if (existing) {
        linphone_proxy_config_done(account);
    } else {
        linphone_core_add_proxy_config(sipCore, account);
        linphone_proxy_config_unref(account);
    }
    // Made the default in both cases, so linphoneIsRegistered and restoredFromFile read this
    // account.
    linphone_core_set_default_proxy_config(sipCore, account);
}

// The engine restored this very account from a usable configuration file:
// its default identity is the address and it holds credentials for the user.
// A usable file alone proves nothing: a failed first login already leaves one.
bool restoredFromFile(const LinphoneAddress* address, bool accountChanged)
{
    bool usable = false;
    // Only the usable flag is wanted here; the returned path is ignored.
    getConfigPath(usable);
    // A changed account, a missing or small file, or an address that did not parse always means
    // writing the account anew.
    if (!usable || accountChanged || !address) {
        return false;
    }
    const LinphoneProxyConfig* account = linphone_core_get_default_proxy_config(sipCore);
    const LinphoneAddress* identity =
        account ? linphone_proxy_config_get_identity_address(account) : nullptr;
    // Both tests must hold: the default identity matches the address, and the engine has
    // credentials for its user and domain.
    return identity && linphone_address_weak_equal(identity, address) &&
           linphone_core_find_auth_info(sipCore, nullptr, linphone_address_get_username(address),
                                        linphone_address_get_domain(address));
}

// Whether the audio session of the call agreed on telephone events with the
// far end (stream 0 is the call's audio).
bool takesTelephoneEvents(LinphoneCall* call)
{
    const RtpTransport* transport = linphone_call_get_meta_rtp_transport(call, 0);
    // A result of zero or more counts as agreed; a missing transport or session counts as not
    // agreed.
    return transport && transport->session &&
           rtp_session_send_telephone_events_supported(transport->session) >= 0;
}

void releaseRoom(int index)
{
    ChatEntry& entry = chatEntries[size_t(index)];
    LinphoneChatRoom* room = entry.room;
    // The entry is cleared before the scan, so the scan finds only other entries that hold the
    // same room.
    entry = ChatEntry{};
    if (!room) {
        return;
    }
    bool shared = false;
    for (const ChatEntry& other : chatEntries) {
        shared = shared || other.room == room;
    }
    // Drops this entry's reference; the room is deleted from the engine only when no other entry
    // holds it.
    linphone_chat_room_unref(room);
    if (!shared) {
        // The program keeps its own chat history; the engine's copy goes.
        linphone_core_delete_chat_room(sipCore, room);
    }
}

} // namespace

QByteArray sipAddressOf(const QByteArray& user)
{
    // Only all-digit users are accepted: "1001" gives "sip:1001@server:port", while "" or "10a1"
    // give an empty array, which callers take as a refusal.
    if (user.isEmpty() || !std::all_of(user.cbegin(), user.cend(), isAsciiDigit)) {
        return {};
    }
    const Endpoints& endpoints = Endpoints::installed();
    char address[kAddressBytes];
    std::snprintf(address, sizeof address, "sip:%s@%s:%d", user.constData(),
                  endpoints.sipServer().toUtf8().constData(), endpoints.sipPort());
    return address;
}

void linphoneRegister(const char* userName, const char* password, bool accountChanged)
{
    if (!sipCore) {
        return;
    }
    std::lock_guard lock(sipLock);
    const QByteArray address = sipAddressOf(userName);
    if (address.isEmpty()) {
        return;
    }
    LinphoneAddress* parsed = linphone_address_new(address.constData());
    // When the engine restored this very account from its file, neither credentials nor account
    // are written again.
    if (!restoredFromFile(parsed, accountChanged)) {
        // With an address that did not parse, no credentials are added and writeAccount stops at
        // its identity check.
        if (parsed) {
            addCredentials(parsed, password);
        }
        writeAccount(address.constData(), parsed);
    }
    if (parsed) {
        linphone_address_unref(parsed);
    }
}

void linphoneUnregister()
{
    if (!sipCore) {
        return;
    }
    std::lock_guard lock(sipLock);
    LinphoneProxyConfig* account = linphone_core_get_default_proxy_config(sipCore);
    if (!account) {
        return;
    }
    linphone_core_remove_proxy_config(sipCore, account);
    // Only the first credentials in the engine's list are removed.
    if (const bctbx_list_t* credentials = linphone_core_get_auth_info_list(sipCore)) {
        linphone_core_remove_auth_info(sipCore,
                                       static_cast<const LinphoneAuthInfo*>(credentials->data));
    }
}

bool linphoneIsRegistered()
{
    if (!sipCore) {
        return false;
    }
    std::lock_guard lock(sipLock);
    LinphoneProxyConfig* account = linphone_core_get_default_proxy_config(sipCore);
    // A registration still in progress or failed reads as false.
    return account && linphone_proxy_config_get_state(account) == LinphoneRegistrationOk;
}

void linphoneCall(int slot, const char* number)
{
    if (slot < 0 || slot >= kOutgoingSlots || !isDialable(number) || !sipCore) {
        return;
    }
    std::lock_guard lock(sipLock);
    // An occupied slot places nothing; its call must end first.
    if (callSlots[size_t(slot)]) {
        return;
    }
    // The engine reports the first states from inside the invitation, before
    // the call can carry its slot.
    setPlacingSlot(slot);
    LinphoneCall* call = linphone_core_invite(sipCore, number);
    // Reset at once so that the early states of any other call are not taken for this slot.
    setPlacingSlot(-1);
    if (call) {
        callSlots[size_t(slot)] = call;
        // Slot 0 is stored as a null pointer, which slotOf already reads as slot 0.
        linphone_call_set_user_data(call, reinterpret_cast<void*>(intptr_t(slot)));
    }
}

void linphoneAcceptCall()
{
    if (!sipCore) {
        return;
    }
    std::lock_guard lock(sipLock);
    if (LinphoneCall* call = callSlots[INCOMING_SLOT]) {
        // Only the call in slot 6 is answered; with none, nothing happens.
        linphone_core_accept_call(sipCore, call);
    }
}

bool linphoneCallRings(int slot)
{
    if (slot < 0 || slot >= kCallSlotCount || !sipCore) {
        return false;
    }
    std::lock_guard lock(sipLock);
    LinphoneCall* call = callSlots[size_t(slot)];
    if (!call) {
        return false;
    }
    // Only the outgoing states before an answer count as ringing, so an incoming call in slot 6
    // always gives false.
    switch (linphone_call_get_state(call)) {
    case LinphoneCallOutgoingInit:
    case LinphoneCallOutgoingProgress:
    case LinphoneCallOutgoingRinging:
    case LinphoneCallOutgoingEarlyMedia:
        return true;
    default:
        return false;
    }
}

void linphoneEndCall(int slot)
{
    if (slot < 0 || slot >= kCallSlotCount || !sipCore) {
        return;
    }
    std::lock_guard lock(sipLock);
    // An empty slot ends nothing: the engine would take a null call for the
    // current one and end another line's call.
    if (LinphoneCall* call = callSlots[size_t(slot)]) {
        // The call leaves the local conference before the engine ends it.
        localConference().leave(sipCore, call);
        linphone_core_terminate_call(sipCore, call);
    }
    // The slot is emptied here as well as by the handler for LinphoneCallEnd.
    callSlots[size_t(slot)] = nullptr;
}

void linphoneSendDtmf(int slot, char key)
{
    if (slot < 0 || slot >= kCallSlotCount || !sipCore) {
        return;
    }
    std::lock_guard lock(sipLock);
    if (LinphoneCall* call = callSlots[size_t(slot)]) {
        // The DTMF method is a setting of the whole engine, chosen again before each key from this
        // call: RFC 2833 events when agreed with the far end, SIP INFO otherwise.
        const bool telephoneEvents = takesTelephoneEvents(call);
        linphone_core_set_use_rfc2833_for_dtmf(sipCore, telephoneEvents);
        linphone_core_set_use_info_for_dtmf(sipCore, !telephoneEvents);
        linphone_call_send_dtmf(call, key);
    }
}

bool linphoneCallQuality(int slot, CallQuality& quality)
{
    if (slot < 0 || slot >= kCallSlotCount || !sipCore) {
        return false;
    }
    std::lock_guard lock(sipLock);
    LinphoneCall* call = callSlots[size_t(slot)];
    // Quality is read only for a call whose media runs.
    if (!call || linphone_call_get_state(call) != LinphoneCallStreamsRunning) {
        return false;
    }
    LinphoneCallStats* stats = linphone_call_get_stats(call, LinphoneStreamTypeAudio);
    if (!stats) {
        return false;
    }
    // Each measure reports the worse of the two directions.
    quality.lossPercent = std::max(linphone_call_stats_get_sender_loss_rate(stats),
                                   linphone_call_stats_get_receiver_loss_rate(stats));
    // Jitter and round trip come in seconds.
    quality.jitterMs = std::max(linphone_call_stats_get_sender_interarrival_jitter(stats),
                                linphone_call_stats_get_receiver_interarrival_jitter(stats)) *
                       1000;
    // A negative round trip becomes 0; for example 0.045 s gives 45 ms.
    quality.roundTripMs = std::max(0.0f, linphone_call_stats_get_round_trip_delay(stats)) * 1000;
    linphone_call_stats_unref(stats);
    return true;
}

namespace {

// The caller holds sipLock. A room that could not be made before is tried
// again; a room of another peer is left alone.
void openRoom(ChatEntry& entry, const QString& peer)
{
    // An open room and its peer are kept as they are.
    if (entry.room) {
        return;
    }
    // The peer is stored even when the room cannot be made, so the entry stays claimed and a later
    // call tries again.
    entry.peer = peer;
    const QByteArray address = sipAddressOf(peer.toUtf8());
    if (sipCore && !address.isEmpty()) {
        entry.room = linphone_core_get_chat_room_from_uri(sipCore, address.constData());
    }
    if (entry.room) {
        // This reference belongs to the entry and is dropped by releaseRoom.
        linphone_chat_room_ref(entry.room);
    }
}

// Texts that came in while the conversation was closing still reach the
// windows, which open it again.
void unfileWaitingTexts(const ChatEntry& entry)
{
    for (const QString& text : entry.pendingTexts) {
        unfiledTexts.append({entry.peer, text});
    }
}

int chatEntryIndexFor(const QString& peer, const std::array<bool, kChatEntryCount>& windowBusy)
{
    // First pass: an entry already holding this peer; second pass: a free entry. Entries whose
    // window is busy are skipped in both, so with peer "1001" in entry 3 and window 3 busy, a free
    // entry elsewhere is chosen.
    for (int index = 0; index < kChatEntryCount; ++index) {
        if (!windowBusy[size_t(index)] && chatEntries[size_t(index)].peer == peer) {
            return index;
        }
    }
    for (int index = 0; index < kChatEntryCount; ++index) {
        if (!windowBusy[size_t(index)] && chatEntries[size_t(index)].peer.isEmpty()) {
            return index;
        }
    }
    // -1 when every entry without a busy window belongs to another peer.
    return -1;
}

} // namespace

void linphoneCreateChatRoom(int index, const QString& peer)
{
    if (!isChatIndex(index) || peer.isEmpty()) {
        return;
    }
    std::lock_guard lock(sipLock);
    ChatEntry& entry = chatEntries[size_t(index)];
    // An entry that is already open, or that belongs to another peer, is left alone.
    if (entry.room || (!entry.peer.isEmpty() && entry.peer != peer)) {
        return;
    }
    openRoom(entry, peer);
}

int linphoneOpenChatEntry(const QString& peer, const std::array<bool, kChatEntryCount>& windowBusy)
{
    if (peer.isEmpty()) {
        return -1;
    }
    std::lock_guard lock(sipLock);
    const int index = chatEntryIndexFor(peer, windowBusy);
    if (index >= 0) {
        openRoom(chatEntries[size_t(index)], peer);
    }
    return index;
}

void linphoneReleaseIdleChatEntries(const std::array<bool, kChatEntryCount>& windowBusy)
{
    std::lock_guard lock(sipLock);
    for (int index = 0; index < kChatEntryCount; ++index) {
        const ChatEntry& entry = chatEntries[size_t(index)];
        // Entries with waiting texts stay, so no received text is lost to a release.
        if (!windowBusy[size_t(index)] && !entry.peer.isEmpty() && entry.pendingTexts.isEmpty()) {
            releaseRoom(index);
        }
    }
}

void linphoneDestroyChatRoom(int index)
{
    if (!isChatIndex(index)) {
        return;
    }
    std::lock_guard lock(sipLock);
    // Waiting texts move to unfiledTexts before releaseRoom clears the entry.
    unfileWaitingTexts(chatEntries[size_t(index)]);
    releaseRoom(index);
}

bool linphoneSendMessage(int index, const QString& text)
{
    if (!isChatIndex(index) || text.isEmpty() || !sipCore) {
        return false;
    }
    std::lock_guard lock(sipLock);
    // An entry whose room was never made sends nothing and returns false.
    LinphoneChatRoom* room = chatEntries[size_t(index)].room;
    char utf8[kChatTextBytes + 1] = {};
    // A text too long to carry is not sent at all rather than sent empty.
    if (!room || ansiToUtf8(toAnsi(text).constData(), utf8) <= 1) {
        return false;
    }
    linphone_chat_room_send_message(room, utf8);
    // True means the text was handed to the engine, not that it was delivered.
    return true;
}
