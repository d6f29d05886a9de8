#pragma once

#include "account_store.h"
#include "call_charges.h"
#include "dialback_queue.h"
#include "far_end.h"

#include <chrono>
#include <linphone/core.h>
#include <map>
#include <string>

struct SimulatorOptions
{
    std::string folder; // engine files, tone
    std::string sipHost = "127.0.0.1";
    int sipPort = 10090;
    std::string gatewayPassword;
    std::string echoPassword;
};

// The telephone network behind the SIP server. Registered as the gateway
// account, it takes every call to a number that is no subscriber and plays
// the far end its number calls for, charging the caller; registered as the
// chat echo number, it sends every text message back; and it places the
// dial-back calls the web API queues: it rings the subscriber and, once
// answered, acts as the number the subscriber asked for. The keys its voice
// menu hears go to "voice-menu.log" in its folder, one line "NUMBER KEY" each.
class NetworkSimulator
{
public:
    NetworkSimulator(SqliteDatabase& db, SimulatorOptions options);
    ~NetworkSimulator();
    NetworkSimulator(const NetworkSimulator&) = delete;
    NetworkSimulator& operator=(const NetworkSimulator&) = delete;

    // One turn: the engine, due answers and hang-ups, queued dial-backs.
    void iterate();
    // Both accounts are registered at the SIP server.
    bool registered() const;

    static constexpr std::chrono::seconds kRingTime{2};
    static constexpr std::chrono::seconds kHangUpAfter{5};
    static constexpr std::chrono::seconds kUnansweredTime{30};
    // The echo listens this long, then plays it back.
    static constexpr std::chrono::seconds kEchoTurn{5};
    // The early-media number answers after its announcement played this long.
    static constexpr std::chrono::seconds kAnnouncementTime{6};
    // The voice menu reads the keys back once none came for this long.
    static constexpr std::chrono::milliseconds kKeyPause{1500};

private:
    using Clock = std::chrono::steady_clock;

    struct CallPlan
    {
        FarEnd farEnd = FarEnd::Tone;
        std::string called; // the network number
        bool declineDue = false;
        LinphoneReason declineReason = LinphoneReasonBusy;
        Clock::time_point answerAt = Clock::time_point::max();
        Clock::time_point hangUpAt = Clock::time_point::max();
        std::int64_t dialbackId = 0; // 0 for calls from subscribers
        std::int64_t payerUid = 0;   // the subscriber who pays for the call
        bool connected = false;
        // The echo's turns between listening and playing back.
        Clock::time_point echoTurnAt = Clock::time_point::max();
        bool echoPlaying = false;
        std::string echoFile;
        // The announcement plays over early media until the answer.
        Clock::time_point earlyMediaAt = Clock::time_point::max();
        bool announcing = false;
        // The voice menu's keys not yet read back.
        std::string keysHeard;
        Clock::time_point readBackAt = Clock::time_point::max();
    };

    static void onCallState(LinphoneCore* core, LinphoneCall* call, LinphoneCallState state,
                            const char* message);
    static void onDtmf(LinphoneCore* core, LinphoneCall* call, int key);
    static void onText(LinphoneCore* core, LinphoneChatRoom* room, const LinphoneAddress* from,
                       const char* text);

    void createCore();
    void addAccount(const std::string& user, const std::string& password);
    std::string address(const std::string& user) const;
    void callStateChanged(LinphoneCall* call, LinphoneCallState state);
    void incomingCall(LinphoneCall* call);
    void connected(LinphoneCall* call, CallPlan& plan);
    void ended(LinphoneCall* call, CallPlan& plan);
    void charge(LinphoneCall* call, const CallPlan& plan);
    void runDueActions();
    void act(LinphoneCall* call, CallPlan& plan, Clock::time_point now);
    void answer(LinphoneCall* call, CallPlan& plan);
    void fallSilent(LinphoneCall* call);
    void takeEchoTurn(LinphoneCall* call, CallPlan& plan, Clock::time_point now);
    void keyHeard(LinphoneCall* call, char key);
    void readKeysBack(LinphoneCall* call, CallPlan& plan);
    void degradeLine(LinphoneCall* call);
    void startAnnouncement(LinphoneCall* call, CallPlan& plan);
    // False when the call's stream cannot play it (before the answer).
    bool play(LinphoneCall* call, const std::string& file);
    std::string newCallFile(const char* kind);
    LinphoneProxyConfig* callerIdAccount(const std::string& number);
    void placeQueuedDialback();

    AccountStore m_accounts;
    CallCharges m_charges;
    DialbackQueue m_dialbacks;
    SimulatorOptions m_options;
    LinphoneCoreVTable m_events{};
    LinphoneCore* m_core = nullptr;
    std::map<LinphoneCall*, CallPlan> m_calls;
    Clock::time_point m_nextQueueCheck{};
    int m_callFiles = 0;
};
