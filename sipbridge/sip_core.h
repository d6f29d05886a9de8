#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <mutex>

typedef struct _LinphoneCore LinphoneCore;
typedef struct _LinphoneCall LinphoneCall;
typedef struct _LinphoneChatRoom LinphoneChatRoom;
typedef struct _LinphoneAuthInfo LinphoneAuthInfo;

// Slots 0-5 are the outgoing lines, slot 6 the incoming call.
constexpr int kCallSlotCount = 7;
constexpr int INCOMING_SLOT = 6;
constexpr int kChatEntryCount = 15;
constexpr int kPendingAuthCapacity = 8;

// One conversation known to the bridge; an empty peer means the entry is free.
struct ChatEntry
{
    QString peer;
    QStringList pendingTexts;         // received, not yet taken by the windows; oldest first
    LinphoneChatRoom* room = nullptr; // holds a reference of its own
};

// A received text that has no chat entry to wait in: every entry was in use,
// or its conversation closed before the windows took it.
struct UnfiledText
{
    QString peer;
    QString text;
};

struct PendingAuth
{
    int count = 0;
    std::array<LinphoneAuthInfo*, kPendingAuthCapacity> entries{};
};

// Serialises the engine pump and its handlers with every operation of the
// windows; re-entrant, so a handler may call a bridge operation.
extern std::recursive_mutex sipLock;
extern LinphoneCore* sipCore;

// Read and changed only while holding sipLock.
extern std::array<LinphoneCall*, kCallSlotCount> callSlots;
extern std::array<QString, kCallSlotCount> callStateText;
extern std::array<ChatEntry, kChatEntryCount> chatEntries;
extern QList<UnfiledText> unfiledTexts;
extern PendingAuth pendingAuth;

// 0 when the engine runs (also when it already ran), -1 when another instance
// of the program runs and was asked to come forward, -2 when the engine cannot
// be created.
int linphoneInit();
// Stops everything linphoneInit started. Safe to call twice and after a failed
// start; the argument (a signal number) is not used.
void linphoneUninit(int signalNumber);

// Path of the engine's configuration file "sipphonerc"; usable tells whether
// one the engine can restore the account from is already there.
const char* getConfigPath(bool& usable);
// "sipphonerc.factory" when present and not empty, otherwise null.
const char* getFactoryConfigPath();
