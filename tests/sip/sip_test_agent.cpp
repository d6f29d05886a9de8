// The far end of the SIP tests: a second engine registered at the test's
// kamailio, driven by one command per line on stdin and reporting what
// happens as one event per line on stdout.
//
//   sip_test_agent --user N --password P --server HOST:PORT --dir FOLDER [--answer]
//
// Commands: call NUMBER | answer | decline CODE | hangup | send NUMBER TEXT |
//           dtmf KEYS | quit
// Events:   registered | registration-failed | state NAME REASON |
//           incoming ADDRESS | message FROM TEXT | sent DELIVERY-STATE |
//           conference PARTICIPANTS | dtmf DIGIT
#include <cstdio>
#include <cstring>
#include <iostream>
#include <linphone/core.h>
#include <linphone/logging.h>
#include <linphone/lpconfig.h>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// All of the process's state, in one global that the engine callbacks reach directly. incoming is
// the last call that arrived and is cleared when that call ends. answerDue is set by a callback or
// by the answer command and is acted on only in the main loop.
struct Agent
{
    std::string user;
    std::string password;
    std::string server;
    std::string folder;
    bool autoAnswer = false;
    LinphoneCore* core = nullptr;
    LinphoneCall* incoming = nullptr;
    bool answerDue = false;
    bool quit = false;
};

Agent agent;

// Flushing after each line lets the test reading the pipe see every event at once, not when the
// stdio buffer fills.
void emit(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Only the final outcomes are reported; progress and other registration states print nothing.
void onRegistration(LinphoneCore*, LinphoneProxyConfig*, LinphoneRegistrationState state,
                    const char*)
{
    if (state == LinphoneRegistrationOk) {
        emit("registered");
    } else if (state == LinphoneRegistrationFailed) {
        emit("registration-failed");
    }
}

// Every call state change prints "state NAME REASON", with the reason as a number. An arriving
// call first prints "incoming ADDRESS" and copies autoAnswer into answerDue, which overrides an
// earlier answer command.
void onCallState(LinphoneCore*, LinphoneCall* call, LinphoneCallState state, const char*)
{
    if (state == LinphoneCallIncomingReceived) {
        agent.incoming = call;
        char* remote = linphone_call_get_remote_address_as_string(call);
        emit(std::string("incoming ") + remote);
        ortp_free(remote);
        agent.answerDue = agent.autoAnswer;
    }
    // Cleared only when the ending call is the remembered one, so an outgoing call that ends
    // leaves a pending incoming call in place.
    if ((state == LinphoneCallEnd || state == LinphoneCallError || state == LinphoneCallReleased) &&
        call == agent.incoming) {
        agent.incoming = nullptr;
    }
    emit(std::string("state ") + linphone_call_state_to_string(state) + " " +
         std::to_string(int(linphone_call_get_reason(call))));
}

// The digit arrives as a character code, e.g. 53 is printed as "dtmf 5".
void onDtmf(LinphoneCore*, LinphoneCall*, int digit)
{
    emit(std::string("dtmf ") + char(digit));
}

void onText(LinphoneCore*, LinphoneChatRoom*, const LinphoneAddress* from, const char* message)
{
    char* sender = linphone_address_as_string(from);
    emit(std::string("message ") + sender + " " + message);
    ortp_free(sender);
}

std::string addressOf(const std::string& user)
{
    return "sip:" + user + "@" + agent.server;
}

// Written before the core exists, so the core reads these settings when it starts: its databases
// stay inside the agent's folder and echo cancellation is off. sync puts the file on disk before
// the handle is released.
void writeConfig(const std::string& path)
{
    LinphoneConfig* config = linphone_config_new(path.c_str());
    linphone_config_set_string(config, "storage", "uri", (agent.folder + "/agent.db").c_str());
    linphone_config_set_string(config, "storage", "call_logs_db_uri",
                               (agent.folder + "/agent-calls.db").c_str());
    linphone_config_set_string(config, "storage", "zrtp_secrets_db_uri",
                               (agent.folder + "/agent-zrtp.db").c_str());
    linphone_config_set_int(config, "sound", "echocancellation", 0);
    linphone_config_sync(config);
    linphone_config_unref(config);
}

void registerAccount()
{
    LinphoneCore* core = agent.core;
    LinphoneAuthInfo* credentials =
        linphone_auth_info_new(agent.user.c_str(), nullptr, agent.password.c_str(), nullptr,
                               agent.server.substr(0, agent.server.find(':')).c_str(), nullptr);
    linphone_core_add_auth_info(core, credentials);
    linphone_auth_info_unref(credentials);
    LinphoneProxyConfig* account = linphone_core_create_proxy_config(core);
    const std::string identity = addressOf(agent.user);
    LinphoneAddress* address = linphone_address_new(identity.c_str());
    linphone_proxy_config_set_server_addr(account, identity.c_str());
    linphone_proxy_config_set_identity_address(account, address);
    linphone_address_unref(address);
    linphone_proxy_config_enable_register(account, true);
    linphone_core_add_proxy_config(core, account);
    linphone_core_set_default_proxy_config(core, account);
    linphone_proxy_config_unref(account);
}

// The vtable is static so it outlives this function. Logging is masked off, leaving stdout to the
// event lines.
void createCore()
{
    static LinphoneCoreVTable events{};
    events.registration_state_changed = onRegistration;
    events.call_state_changed = onCallState;
    events.dtmf_received = onDtmf;
    events.text_received = onText;
    linphone_logging_service_set_log_level_mask(linphone_logging_service_get(), 0);
    const std::string rc = agent.folder + "/agentrc";
    writeConfig(rc);
    agent.core = linphone_core_new(&events, rc.c_str(), nullptr, nullptr);
    linphone_core_set_use_files(agent.core, true);
    linphone_core_enable_video(agent.core, false, false);
    LinphoneTransports* transports = linphone_core_get_transports(agent.core);
    // Only UDP is open, on a random port, and the audio port is random too (-1), so the agent does
    // not collide with the softphone or other agents on the host.
    linphone_transports_set_udp_port(transports, LC_SIP_TRANSPORT_RANDOM);
    linphone_transports_set_tcp_port(transports, LC_SIP_TRANSPORT_DISABLED);
    linphone_transports_set_tls_port(transports, LC_SIP_TRANSPORT_DISABLED);
    linphone_core_set_transports(agent.core, transports);
    linphone_transports_unref(transports);
    linphone_core_set_audio_port(agent.core, -1);
    registerAccount();
}

// Only the two final delivery states are reported. The reference that sendText kept is released
// here, so it lives until the outcome is known.
void onMessageState(LinphoneChatMessage* message, LinphoneChatMessageState state)
{
    if (state == LinphoneChatMessageStateDelivered ||
        state == LinphoneChatMessageStateNotDelivered) {
        emit(std::string("sent ") + linphone_chat_message_state_to_string(state));
        linphone_chat_message_unref(message);
    }
}

// The message is not released here; onMessageState drops it on delivery or failure. The callbacks
// object is released as soon as the message holds it.
void sendText(const std::string& number, const std::string& text)
{
    LinphoneChatRoom* room =
        linphone_core_get_chat_room_from_uri(agent.core, addressOf(number).c_str());
    LinphoneChatMessage* message = linphone_chat_room_create_message_from_utf8(room, text.c_str());
    LinphoneChatMessageCbs* callbacks =
        linphone_factory_create_chat_message_cbs(linphone_factory_get());
    linphone_chat_message_cbs_set_msg_state_changed(callbacks, onMessageState);
    linphone_chat_message_add_callbacks(message, callbacks);
    linphone_chat_message_cbs_unref(callbacks);
    linphone_chat_message_send(message); // the reference is dropped once delivered
}

// Reports 0 participants when there is no conference.
void conferenceReport()
{
    LinphoneConference* conference = linphone_core_get_conference(agent.core);
    emit("conference " +
         std::to_string(conference ? linphone_conference_get_participant_count(conference) : 0));
}

// Unknown commands, and dtmf or decline with no call to act on, are ignored without output. The
// current call is looked up once, before the command is parsed.
void runCommand(const std::string& line)
{
    std::istringstream words(line);
    std::string command;
    words >> command;
    LinphoneCall* current = linphone_core_get_current_call(agent.core);
    if (command == "call") {
        std::string number;
        words >> number;
        linphone_core_invite(agent.core, number.c_str());
    } else if (command == "answer") {
        agent.answerDue = true;
    } else if (command == "decline" && agent.incoming) {
        // Stays 486 when no number follows; 603 declines, and any other code, e.g. "decline 480",
        // answers busy.
        int code = 486;
        words >> code;
        linphone_call_decline(agent.incoming,
                              code == 603 ? LinphoneReasonDeclined : LinphoneReasonBusy);
    } else if (command == "hangup") {
        // An established call is preferred; otherwise the call still ringing is ended.
        if (current) {
            linphone_call_terminate(current);
        } else if (agent.incoming) {
            linphone_call_terminate(agent.incoming);
        }
    } else if (command == "send") {
        std::string number;
        words >> number;
        std::string text;
        // Takes the rest of the line after the number's trailing spaces, so "send 139 hello there"
        // sends "hello there".
        std::getline(words >> std::ws, text);
        sendText(number, text);
    } else if (command == "dtmf" && current) {
        std::string keys;
        words >> keys;
        linphone_call_send_dtmfs(current, keys.c_str());
    } else if (command == "conference") {
        conferenceReport();
    } else if (command == "quit") {
        agent.quit = true;
    }
}

// A poll of at most 10 ms keeps the main loop turning the engine while no input comes. Partial
// lines wait in the static buffer for their newline; each complete line runs as one command. End
// of input or a read error returns false and ends the loop.
bool readCommands()
{
    static std::string buffer;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 10) <= 0) {
        return true;
    }
    char chunk[4096];
    const ssize_t size = read(STDIN_FILENO, chunk, sizeof chunk);
    if (size <= 0) {
        return false; // the test went away
    }
    buffer.append(chunk, size_t(size));
    for (size_t end; (end = buffer.find('\n')) != std::string::npos;) {
        runCommand(buffer.substr(0, end));
        buffer.erase(0, end + 1);
    }
    return true;
}

// Each value option takes the next argument; at the end of the list the value is "". An unknown
// option fails. User, server and folder must then be non-empty, while the password may be empty.
bool parseArguments(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--answer") {
            agent.autoAnswer = true;
            continue;
        }
        std::map<std::string, std::string*> fields{{"--user", &agent.user},
                                                   {"--password", &agent.password},
                                                   {"--server", &agent.server},
                                                   {"--dir", &agent.folder}};
        if (!fields.count(option)) {
            return false;
        }
        *fields[option] = value;
        ++i;
    }
    return !agent.user.empty() && !agent.server.empty() && !agent.folder.empty();
}

} // namespace

// Exits with 2 on bad arguments, before any engine exists.
int main(int argc, char* argv[])
{
    if (!parseArguments(argc, argv)) {
        std::fprintf(stderr, "usage: sip_test_agent --user N --password P --server HOST:PORT "
                             "--dir FOLDER [--answer]\n");
        return 2;
    }
    createCore();
    while (!agent.quit && readCommands()) {
        linphone_core_iterate(agent.core);
        // Answering from inside the engine's callback is avoided.
        if (agent.answerDue && agent.incoming) {
            agent.answerDue = false;
            linphone_call_accept(agent.incoming);
        }
    }
    // Calls still open are ended before the core is destroyed.
    linphone_core_terminate_all_calls(agent.core);
    linphone_core_destroy(agent.core);
    return 0;
}
