#include "network_simulator.h"

#include "tone_file.h"

#include <cstdio>
#include <fstream>
#include <linphone/logging.h>
#include <linphone/lpconfig.h>
#include <ortp/rtpsession.h>
#include <vector>

namespace {
constexpr std::chrono::milliseconds kQueueInterval{300};

std::string userOf(const LinphoneAddress* address)
{
    const char* user = address ? linphone_address_get_username(address) : nullptr;
    return user ? user : "";
}

NetworkSimulator* simulatorOf(LinphoneCore* core)
{
    return static_cast<NetworkSimulator*>(linphone_core_get_user_data(core));
}

// The poor line: a fifth of the packets lost and 400 ms on the way, as a
// bad mobile connection is.
OrtpNetworkSimulatorParams poorLine()
{
    OrtpNetworkSimulatorParams params{};
    params.enabled = true;
    params.loss_rate = 20;
    params.latency = 400;
    params.mode = OrtpNetworkSimulatorOutbound;
    return params;
}

std::string toneFile(const SimulatorOptions& options)
{
    return options.folder + "/tone.wav";
}

std::string announcementFile(const SimulatorOptions& options)
{
    return options.folder + "/announcement.wav";
}

// A transport stage that lets received packets through and sends nothing.
RtpTransportModifier* newPacketSwallower()
{
    auto* stage = new RtpTransportModifier{};
    stage->t_process_on_send = [](RtpTransportModifier*, mblk_t*) { return 0; };
    stage->t_process_on_receive = [](RtpTransportModifier*, mblk_t* packet) {
        return int(msgdsize(packet));
    };
    stage->t_destroy = [](RtpTransportModifier* self) { delete self; };
    return stage;
}
} // namespace

NetworkSimulator::NetworkSimulator(SqliteDatabase& db, SimulatorOptions options)
    : m_accounts(db), m_charges(db), m_dialbacks(db), m_options(std::move(options))
{
    createCore();
    addAccount(kGatewayAccount, m_options.gatewayPassword);
    addAccount(kChatEchoNumber, m_options.echoPassword);
}

NetworkSimulator::~NetworkSimulator()
{
    linphone_core_terminate_all_calls(m_core);
    for (auto& [call, plan] : m_calls)
        linphone_call_unref(call);
    m_calls.clear();
    linphone_core_unref(m_core);
}

void NetworkSimulator::createCore()
{
    const std::string rc = m_options.folder + "/netsimrc";
    // The engine would keep the accounts of the last run, with passwords
    // that are no longer valid: every run starts from a fresh file.
    std::remove(rc.c_str());
    LinphoneConfig* config = linphone_config_new(rc.c_str());
    // Everything the engine stores stays in the service's data folder.
    linphone_config_set_string(config, "storage", "uri", (m_options.folder + "/netsim.db").c_str());
    linphone_config_set_string(config, "storage", "call_logs_db_uri",
                               (m_options.folder + "/netsim-calls.db").c_str());
    linphone_config_set_string(config, "storage", "zrtp_secrets_db_uri",
                               (m_options.folder + "/netsim-zrtp.db").c_str());
    linphone_config_set_int(config, "sound", "echocancellation", 0);
    // A "no answer" number rings until the caller or the SIP server gives up.
    linphone_config_set_int(config, "sip", "inc_timeout", 3600);
    // A subscriber may call several numbers at once (one per line of the
    // softphone): the engine would refuse every call from an address it is
    // already in a call with as busy.
    linphone_config_set_int(config, "sip", "reject_duplicated_calls", 0);
    linphone_config_sync(config);
    linphone_config_unref(config);

    m_events.call_state_changed = &NetworkSimulator::onCallState;
    m_events.text_received = &NetworkSimulator::onText;
    m_events.dtmf_received = &NetworkSimulator::onDtmf;
    // Without a sound card the engine reports errors it can live with.
    linphone_logging_service_set_log_level(linphone_logging_service_get(), LinphoneLogLevelFatal);
    m_core = linphone_core_new(&m_events, rc.c_str(), nullptr, this);
    linphone_core_set_user_agent(m_core, "kelvox-network", "1.0");
    linphone_core_enable_video(m_core, false, false);
    // Every call is a line of its own: none puts another on hold.
    linphone_core_set_media_resource_mode(m_core, LinphoneSharedMediaResources);
    linphone_core_set_max_calls(m_core, 100);
    linphone_core_set_use_files(m_core, true);
    if (writeToneFile(toneFile(m_options)))
        linphone_core_set_play_file(m_core, toneFile(m_options).c_str());
    writeAnnouncementFile(announcementFile(m_options));

    LinphoneTransports* transports = linphone_core_get_transports(m_core);
    linphone_transports_set_udp_port(transports, LC_SIP_TRANSPORT_RANDOM);
    linphone_transports_set_tcp_port(transports, LC_SIP_TRANSPORT_DISABLED);
    linphone_transports_set_tls_port(transports, LC_SIP_TRANSPORT_DISABLED);
    linphone_core_set_transports(m_core, transports);
    linphone_transports_unref(transports);
    linphone_core_set_audio_port(m_core, -1);
}

std::string NetworkSimulator::address(const std::string& user) const
{
    return "sip:" + user + "@" + m_options.sipHost + ":" + std::to_string(m_options.sipPort);
}

void NetworkSimulator::addAccount(const std::string& user, const std::string& password)
{
    LinphoneAuthInfo* credentials = linphone_auth_info_new(
        user.c_str(), nullptr, password.c_str(), nullptr, m_options.sipHost.c_str(), nullptr);
    linphone_core_add_auth_info(m_core, credentials);
    linphone_auth_info_unref(credentials);

    LinphoneProxyConfig* account = linphone_core_create_proxy_config(m_core);
    const std::string identity = address(user);
    LinphoneAddress* identityAddress = linphone_address_new(identity.c_str());
    linphone_proxy_config_set_server_addr(account, identity.c_str());
    linphone_proxy_config_set_identity_address(account, identityAddress);
    linphone_address_unref(identityAddress);
    linphone_proxy_config_enable_register(account, true);
    linphone_core_add_proxy_config(m_core, account);
    if (user == kGatewayAccount)
        linphone_core_set_default_proxy_config(m_core, account);
    linphone_proxy_config_unref(account);
}

bool NetworkSimulator::registered() const
{
    const bctbx_list_t* accounts = linphone_core_get_proxy_config_list(m_core);
    if (!accounts)
        return false;
    for (const bctbx_list_t* item = accounts; item; item = item->next) {
        auto* account = static_cast<LinphoneProxyConfig*>(item->data);
        if (linphone_proxy_config_get_state(account) != LinphoneRegistrationOk)
            return false;
    }
    return true;
}

void NetworkSimulator::iterate()
{
    linphone_core_iterate(m_core);
    runDueActions();
    if (Clock::now() >= m_nextQueueCheck) {
        m_nextQueueCheck = Clock::now() + kQueueInterval;
        placeQueuedDialback();
    }
}

void NetworkSimulator::onCallState(LinphoneCore* core, LinphoneCall* call, LinphoneCallState state,
                                   const char*)
{
    if (NetworkSimulator* simulator = simulatorOf(core))
        simulator->callStateChanged(call, state);
}

void NetworkSimulator::onDtmf(LinphoneCore* core, LinphoneCall* call, int key)
{
    if (NetworkSimulator* simulator = simulatorOf(core))
        simulator->keyHeard(call, char(key));
}

void NetworkSimulator::onText(LinphoneCore*, LinphoneChatRoom* room, const LinphoneAddress*,
                              const char* text)
{
    // Only the echo number's own messages come back; the gateway takes no chat.
    if (userOf(linphone_chat_room_get_local_address(room)) == kChatEchoNumber && text && *text)
        linphone_chat_room_send_message(room, text);
}

void NetworkSimulator::callStateChanged(LinphoneCall* call, LinphoneCallState state)
{
    if (state == LinphoneCallIncomingReceived) {
        incomingCall(call);
        return;
    }
    const auto found = m_calls.find(call);
    if (found == m_calls.end())
        return;
    if (state == LinphoneCallStreamsRunning && !found->second.connected)
        connected(call, found->second);
    if (state == LinphoneCallEnd || state == LinphoneCallError)
        ended(call, found->second);
    if (state == LinphoneCallReleased) {
        linphone_call_unref(call);
        m_calls.erase(found);
    }
}

// Decides the far end now; acts from iterate(), outside the engine's callback.
void NetworkSimulator::incomingCall(LinphoneCall* call)
{
    CallPlan plan;
    plan.called = networkNumber(userOf(linphone_call_get_to_address(call)));
    plan.farEnd = farEndFor(plan.called);
    if (plan.farEnd == FarEnd::Busy || plan.farEnd == FarEnd::NoNumber) {
        plan.declineDue = true;
        plan.declineReason =
            plan.farEnd == FarEnd::Busy ? LinphoneReasonBusy : LinphoneReasonNotFound;
    }
    const auto now = Clock::now();
    if (plan.farEnd == FarEnd::EarlyMedia || plan.farEnd == FarEnd::Announcement)
        plan.earlyMediaAt = now;
    if (plan.farEnd == FarEnd::EarlyMedia)
        plan.answerAt = now + kAnnouncementTime;
    else if (farEndAnswers(plan.farEnd))
        plan.answerAt = now + kRingTime;
    // The chat echo number is a subscriber: calling it is free.
    const auto caller = plan.called == kChatEchoNumber
                            ? std::nullopt
                            : m_accounts.byPhone(userOf(linphone_call_get_remote_address(call)));
    if (caller) {
        plan.payerUid = caller->uid;
        // Trial users only call back; nobody calls out without credit.
        if (!CallCharges::mayCall(*caller)) {
            plan.declineDue = true;
            plan.declineReason = LinphoneReasonForbidden;
            plan.answerAt = Clock::time_point::max();
        }
    }
    m_calls.emplace(linphone_call_ref(call), plan);
}

void NetworkSimulator::connected(LinphoneCall* call, CallPlan& plan)
{
    plan.connected = true;
    const auto now = Clock::now();
    if (plan.announcing) {
        plan.announcing = false;
        play(call, toneFile(m_options));
    }
    if (plan.farEnd == FarEnd::PoorLine)
        degradeLine(call);
    if (plan.farEnd == FarEnd::Echo) {
        // The call's player carries the tone; the echo only gives back.
        linphone_player_close(linphone_call_get_player(call));
        linphone_call_start_recording(call);
        plan.echoTurnAt = now + kEchoTurn;
    }
    if (plan.farEnd == FarEnd::Vanish)
        fallSilent(call);
    if (plan.dialbackId == 0) {
        if (plan.farEnd == FarEnd::HangUp)
            plan.hangUpAt = now + kHangUpAfter;
        return;
    }
    // The subscriber took the dial-back: from now on we are the number asked for.
    m_dialbacks.finish(plan.dialbackId, "connected");
    switch (plan.farEnd) {
    case FarEnd::Busy:
        m_dialbacks.finish(plan.dialbackId, "busy");
        plan.hangUpAt = now;
        break;
    case FarEnd::NoNumber:
        m_dialbacks.finish(plan.dialbackId, "failed");
        plan.hangUpAt = now;
        break;
    case FarEnd::NoAnswer:
    case FarEnd::Announcement:
        m_dialbacks.finish(plan.dialbackId, "noanswer");
        plan.hangUpAt = now + kUnansweredTime;
        break;
    case FarEnd::HangUp:
        plan.hangUpAt = now + kRingTime + kHangUpAfter;
        break;
    case FarEnd::Tone:
    case FarEnd::Echo:
    case FarEnd::EarlyMedia:
    case FarEnd::VoiceMenu:
    case FarEnd::PoorLine:
    case FarEnd::Vanish:
        break;
    }
}

void NetworkSimulator::ended(LinphoneCall* call, CallPlan& plan)
{
    if (plan.dialbackId != 0 && !plan.connected)
        m_dialbacks.finish(plan.dialbackId, "unanswered");
    // Only a far end that answered costs anything.
    if (plan.connected && farEndAnswers(plan.farEnd))
        charge(call, plan);
    plan.connected = plan.announcing = false;
    plan.answerAt = plan.hangUpAt = plan.echoTurnAt = Clock::time_point::max();
    plan.earlyMediaAt = plan.readBackAt = Clock::time_point::max();
    if (!plan.echoFile.empty())
        std::remove(plan.echoFile.c_str());
    plan.declineDue = false;
}

void NetworkSimulator::charge(LinphoneCall* call, const CallPlan& plan)
{
    const auto payer = m_accounts.byUid(std::to_string(plan.payerUid));
    if (!payer)
        return;
    m_charges.charge(*payer, plan.called, plan.dialbackId != 0 ? "dialback" : "direct",
                     linphone_call_get_duration(call));
}

void NetworkSimulator::runDueActions()
{
    const auto now = Clock::now();
    // Acting on a call reports states that may change the table: walk a list
    // of its calls and look each plan up again.
    std::vector<LinphoneCall*> calls;
    for (const auto& entry : m_calls)
        calls.push_back(linphone_call_ref(entry.first));
    for (LinphoneCall* call : calls) {
        const auto found = m_calls.find(call);
        if (found != m_calls.end())
            act(call, found->second, now);
        linphone_call_unref(call);
    }
}

void NetworkSimulator::act(LinphoneCall* call, CallPlan& plan, Clock::time_point now)
{
    if (plan.declineDue) {
        plan.declineDue = false;
        linphone_call_decline(call, plan.declineReason);
    } else if (now >= plan.answerAt) {
        plan.answerAt = Clock::time_point::max();
        answer(call, plan);
    } else if (now >= plan.hangUpAt) {
        plan.hangUpAt = Clock::time_point::max();
        linphone_call_terminate(call);
    } else if (now >= plan.echoTurnAt) {
        takeEchoTurn(call, plan, now);
    } else if (now >= plan.earlyMediaAt) {
        plan.earlyMediaAt = Clock::time_point::max();
        startAnnouncement(call, plan);
    } else if (now >= plan.readBackAt) {
        plan.readBackAt = Clock::time_point::max();
        readKeysBack(call, plan);
    }
}

void NetworkSimulator::answer(LinphoneCall* call, CallPlan& plan)
{
    if (plan.farEnd != FarEnd::Echo) {
        linphone_call_accept(call);
        return;
    }
    LinphoneCallParams* params = linphone_core_create_call_params(m_core, call);
    plan.echoFile = newCallFile("echo");
    linphone_call_params_set_record_file(params, plan.echoFile.c_str());
    linphone_call_accept_with_params(call, params);
    linphone_call_params_unref(params);
}

// Listens for one turn, then plays back what it heard for the next.
void NetworkSimulator::takeEchoTurn(LinphoneCall* call, CallPlan& plan, Clock::time_point now)
{
    if (plan.echoPlaying) {
        linphone_player_close(linphone_call_get_player(call));
        linphone_call_start_recording(call);
    } else {
        linphone_call_stop_recording(call);
        play(call, plan.echoFile);
    }
    plan.echoPlaying = !plan.echoPlaying;
    plan.echoTurnAt = now + kEchoTurn;
}

// A far end whose line went dead: it keeps the call but sends no more media
// (neither RTP nor RTCP) and never hangs up; only the caller's own media
// time-out ends the call.
void NetworkSimulator::fallSilent(LinphoneCall* call)
{
    constexpr int kAudioStream = 0;
    for (RtpTransport* transport : {linphone_call_get_meta_rtp_transport(call, kAudioStream),
                                    linphone_call_get_meta_rtcp_transport(call, kAudioStream)}) {
        if (transport)
            meta_rtp_transport_append_modifier(transport, newPacketSwallower());
    }
}

void NetworkSimulator::keyHeard(LinphoneCall* call, char key)
{
    const auto found = m_calls.find(call);
    if (found == m_calls.end() || found->second.farEnd != FarEnd::VoiceMenu)
        return;
    CallPlan& plan = found->second;
    std::ofstream(m_options.folder + "/voice-menu.log", std::ios::app)
        << plan.called << ' ' << key << std::endl;
    plan.keysHeard += key;
    plan.readBackAt = Clock::now() + kKeyPause;
}

void NetworkSimulator::readKeysBack(LinphoneCall* call, CallPlan& plan)
{
    const std::string file = newCallFile("keys");
    if (writeKeyToneFile(file, plan.keysHeard))
        play(call, file);
    plan.keysHeard.clear();
}

// The line gets worse on its way to the caller from now on.
void NetworkSimulator::degradeLine(LinphoneCall* call)
{
    RtpTransport* transport = linphone_call_get_meta_rtp_transport(call, 0);
    if (!transport || !transport->session)
        return;
    const OrtpNetworkSimulatorParams params = poorLine();
    rtp_session_enable_network_simulation(transport->session, &params);
}

// 183 with media: the caller hears the announcement until the answer. The
// call's player cannot play before the answer, so the early media's stream
// starts from the announcement as the file every call plays, which is the
// tone again for every later stream.
void NetworkSimulator::startAnnouncement(LinphoneCall* call, CallPlan& plan)
{
    linphone_core_set_play_file(m_core, announcementFile(m_options).c_str());
    plan.announcing = linphone_call_accept_early_media(call) == 0;
    linphone_core_set_play_file(m_core, toneFile(m_options).c_str());
}

bool NetworkSimulator::play(LinphoneCall* call, const std::string& file)
{
    LinphonePlayer* player = linphone_call_get_player(call);
    if (!player)
        return false;
    linphone_player_close(player);
    return linphone_player_open(player, file.c_str()) == 0 && linphone_player_start(player) == 0;
}

std::string NetworkSimulator::newCallFile(const char* kind)
{
    return m_options.folder + "/" + kind + "-" + std::to_string(++m_callFiles) + ".wav";
}

// The subscriber sees the number asked for as the caller; the gateway
// account vouches for it.
LinphoneProxyConfig* NetworkSimulator::callerIdAccount(const std::string& number)
{
    LinphoneAuthInfo* credentials =
        linphone_auth_info_new(number.c_str(), kGatewayAccount, m_options.gatewayPassword.c_str(),
                               nullptr, m_options.sipHost.c_str(), nullptr);
    linphone_core_add_auth_info(m_core, credentials);
    linphone_auth_info_unref(credentials);
    LinphoneProxyConfig* account = linphone_core_create_proxy_config(m_core);
    LinphoneAddress* identity = linphone_address_new(address(number).c_str());
    linphone_proxy_config_set_server_addr(account, address(kGatewayAccount).c_str());
    linphone_proxy_config_set_identity_address(account, identity);
    linphone_proxy_config_enable_register(account, false);
    linphone_address_unref(identity);
    return account;
}

void NetworkSimulator::placeQueuedDialback()
{
    const auto dialback = m_dialbacks.takeNext();
    if (!dialback)
        return;
    CallPlan plan;
    plan.called = networkNumber(dialback->called);
    plan.farEnd = farEndFor(plan.called);
    plan.dialbackId = dialback->id;
    plan.payerUid = dialback->uid;

    LinphoneProxyConfig* callerId = callerIdAccount(dialback->called);
    LinphoneCallParams* params = linphone_core_create_call_params(m_core, nullptr);
    linphone_call_params_set_proxy_config(params, callerId);
    if (plan.farEnd == FarEnd::Echo) {
        plan.echoFile = newCallFile("echo");
        linphone_call_params_set_record_file(params, plan.echoFile.c_str());
    }
    LinphoneAddress* subscriber = linphone_address_new(address(dialback->phone).c_str());
    LinphoneCall* call = linphone_core_invite_address_with_params(m_core, subscriber, params);
    linphone_address_unref(subscriber);
    linphone_call_params_unref(params);
    linphone_proxy_config_unref(callerId);
    if (!call || linphone_call_get_state(call) == LinphoneCallReleased ||
        linphone_call_get_state(call) == LinphoneCallError) {
        m_dialbacks.finish(dialback->id, "failed");
        return;
    }
    m_calls.emplace(linphone_call_ref(call), plan);
}
