// The SIP bridge against kamailio on loopback, with a second engine as the far
// end. Each test runs in a process of its own (one engine per process).
#include "sip_core.h"
#include "sip_operations.h"
#include "sip_test_support.h"
#include "sip_text.h"

#include <array>
#include <gtest/gtest.h>
#include <linphone/core.h>
#include <memory>
#include <utility>

namespace {

// Copies a slot's state text out while holding sipLock, so the caller keeps no reference into the
// shared array once the lock is released.
QString slotText(int slot)
{
    std::lock_guard lock(sipLock);
    return callStateText[size_t(slot)];
}

// Returns the slot's call pointer without taking ownership. Tests read null as an empty slot:
// after a call ends, or when nothing was placed.
LinphoneCall* slotCall(int slot)
{
    std::lock_guard lock(sipLock);
    return callSlots[size_t(slot)];
}

// Polls through waitUntil for an exact match. It returns false if the text never matches before
// waitUntil gives up.
bool waitForText(int slot, const QString& text)
{
    return waitUntil([&] { return slotText(slot) == text; });
}

// Reports LinphoneRegistrationNone when there is no default account, as before the first register
// or after an unregister, instead of dereferencing null.
LinphoneRegistrationState registrationState()
{
    std::lock_guard lock(sipLock);
    LinphoneProxyConfig* account = linphone_core_get_default_proxy_config(sipCore);
    return account ? linphone_proxy_config_get_state(account) : LinphoneRegistrationNone;
}

// Counts the engine's accounts. Tests use it to prove that registering edits the one account
// rather than adding another.
size_t accountCount()
{
    std::lock_guard lock(sipLock);
    return bctbx_list_size(linphone_core_get_proxy_config_list(sipCore));
}

// ASSERT_TRUE inside a void helper only returns from the helper. The calling test goes on after a
// failed registration, though the failure is still reported.
void registerSoftphone(const SipAccount& account)
{
    linphoneRegister(account.number.toUtf8(), account.password.toUtf8(), true);
    ASSERT_TRUE(waitUntil(linphoneIsRegistered)) << "softphone did not register";
}

// Has no state of its own. Each test runs in its own process with its own engine, and the
// parameterised tests derive from this fixture.
class SipBridgeTest : public ::testing::Test
{
};

TEST_F(SipBridgeTest, RegistersOnlyWithTheRightPasswordAndEditsTheOneAccount)
{
    const SipAccount account = TestSipServer::addAccount();
    // The wrong password must drive the state to Failed rather than leave it pending, or the wait
    // below would time out.
    linphoneRegister(account.number.toUtf8(), "wrong", true);
    ASSERT_TRUE(waitUntil([] { return registrationState() == LinphoneRegistrationFailed; }));
    EXPECT_FALSE(linphoneIsRegistered());

    // The same account is registered again with the right password. The count of one proves it was
    // edited, not duplicated.
    registerSoftphone(account);
    EXPECT_EQ(accountCount(), 1u);
    // Held to the end of the test, because the account and address pointers belong to the engine
    // and are read across two calls.
    std::lock_guard lock(sipLock);
    const LinphoneAddress* identity =
        linphone_proxy_config_get_identity_address(linphone_core_get_default_proxy_config(sipCore));
    EXPECT_EQ(QString::fromUtf8(linphone_address_get_username(identity)), account.number);
}

// The test folder's "sipphonerc" is usable from the start; only the account
// the engine holds is left alone.
TEST_F(SipBridgeTest, UnchangedAccountIsLeftAloneOnlyWhenTheEngineHoldsIt)
{
    const SipAccount account = TestSipServer::addAccount();
    // Passing false must still register an account the engine does not hold yet.
    linphoneRegister(account.number.toUtf8(), account.password.toUtf8(), false);
    ASSERT_TRUE(waitUntil(linphoneIsRegistered)) << "an account the engine lacks must register";

    // The engine now holds this account, so a new password passed with false must not replace the
    // stored one.
    linphoneRegister(account.number.toUtf8(), "changed", false);
    std::lock_guard lock(sipLock);
    const LinphoneAuthInfo* credentials = linphone_core_find_auth_info(
        sipCore, nullptr, account.number.toUtf8().constData(), nullptr);
    ASSERT_NE(credentials, nullptr);
    // Only shows that "changed" was not stored; which password remains is not checked.
    EXPECT_NE(QString::fromUtf8(linphone_auth_info_get_password(credentials)), "changed");
}

TEST_F(SipBridgeTest, UnregisterRemovesTheAccount)
{
    registerSoftphone(TestSipServer::addAccount());
    linphoneUnregister();
    EXPECT_EQ(accountCount(), 0u);
    EXPECT_FALSE(linphoneIsRegistered());
}

TEST_F(SipBridgeTest, OutgoingCallRingsIsAnsweredAndEndsWhenTheFarEndHangsUp)
{
    registerSoftphone(TestSipServer::addAccount());
    FarEnd farEnd(TestSipServer::addAccount());

    // The slot is filled at once, before any answer from the server arrives.
    linphoneCall(0, farEnd.number().toUtf8());
    ASSERT_NE(slotCall(0), nullptr);
    ASSERT_TRUE(waitForText(0, "Remote ringing"));
    // The slot is busy, so this must neither place a second call nor replace the ringing one. The
    // answer below still reaches the first call.
    linphoneCall(0, farEnd.number().toUtf8()); // a busy line places nothing
    farEnd.command("answer");
    ASSERT_TRUE(waitForText(0, "Call answered"));
    // Waits until the far end has media running, so the hang-up ends an established call and not a
    // half-set-up one.
    ASSERT_FALSE(farEnd.waitFor("state LinphoneCallStreamsRunning").isEmpty());
    farEnd.command("hangup");
    ASSERT_TRUE(waitForText(0, "Call ended"));
    EXPECT_EQ(slotCall(0), nullptr);
}

struct FailedCall
{
    // Used both as the test's name suffix and by PrintTo.
    const char* name;
    // What the far end (or the caller) does once the call rings there.
    std::function<void(FarEnd&)> act;
    // When true, the callee has no account, nothing rings, and act is never called, so it may be
    // null.
    bool callsUnknownNumber;
    // The state text slot 0 must settle on. Busy and no answer end as "Call failed"; a decline
    // ends as "Call ended".
    const char* text;
};

// GoogleTest finds this overload through the type's namespace and prints only the name, instead of
// dumping the struct's bytes for a failing parameter.
void PrintTo(const FailedCall& failure, std::ostream* out)
{
    *out << failure.name;
}

class SipFailedCallTest : public SipBridgeTest, public ::testing::WithParamInterface<FailedCall>
{
};

TEST_P(SipFailedCallTest, LeavesTheStateTextOfTheHandler)
{
    const FailedCall& failure = GetParam();
    registerSoftphone(TestSipServer::addAccount());
    FarEnd farEnd(TestSipServer::addAccount());
    // A number with no account on the test server, so the call fails without ringing anywhere.
    const QString callee = failure.callsUnknownNumber ? "13999999999" : farEnd.number();

    linphoneCall(0, callee.toUtf8());
    // Only a reachable callee rings. Waiting for both sides first ensures act runs against a
    // ringing call.
    if (!failure.callsUnknownNumber) {
        ASSERT_FALSE(farEnd.waitFor("incoming").isEmpty());
        ASSERT_TRUE(waitForText(0, "Remote ringing"));
        failure.act(farEnd);
    }
    EXPECT_TRUE(waitForText(0, failure.text)) << "got " << slotText(0).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, SipFailedCallTest,
    ::testing::Values(FailedCall{"Busy", [](FarEnd& farEnd) { farEnd.command("decline 486"); },
                                 false, "Call failed"},
                      FailedCall{"Declined", [](FarEnd& farEnd) { farEnd.command("decline 603"); },
                                 false, "Call ended"},
                      FailedCall{"NotFound", nullptr, true, "Call failed"},
                      // The test server lets a call ring for four seconds.
                      FailedCall{"RingTimeOut", [](FarEnd&) {}, false, "Call failed"}),
    [](const auto& info) { return std::string(info.param.name); });

// Hangs up from the caller's side while the far end is still ringing.
TEST_F(SipBridgeTest, CallerCancellingLeavesTheFarEndAMissedCall)
{
    registerSoftphone(TestSipServer::addAccount());
    FarEnd farEnd(TestSipServer::addAccount());
    linphoneCall(0, farEnd.number().toUtf8());
    ASSERT_TRUE(waitForText(0, "Remote ringing"));
    linphoneEndCall(0);
    // Checked at once without waiting: ending a call sets the text and clears the slot before
    // linphoneEndCall returns.
    EXPECT_EQ(slotText(0), "Call ended");
    EXPECT_EQ(slotCall(0), nullptr);
    // The far end must record the end with the reason NotAnswered, which is what makes it a missed
    // call there.
    EXPECT_FALSE(
        farEnd.waitFor(QString("state LinphoneCallEnd %1").arg(int(LinphoneReasonNotAnswered)))
            .isEmpty());
}

TEST_F(SipBridgeTest, IncomingCallShowsTheCallerAndIsAnswered)
{
    const SipAccount softphone = TestSipServer::addAccount();
    registerSoftphone(softphone);
    FarEnd farEnd(TestSipServer::addAccount());

    farEnd.command("call " + softphone.number);
    ASSERT_TRUE(waitUntil([] { return slotCall(INCOMING_SLOT) != nullptr; }));
    EXPECT_EQ(slotText(INCOMING_SLOT), "Incoming call sip:" + farEnd.number() + "@127.0.0.1");
    linphoneAcceptCall();
    ASSERT_TRUE(waitForText(INCOMING_SLOT, "Call answered"));
    ASSERT_FALSE(farEnd.waitFor("state LinphoneCallStreamsRunning").isEmpty());

    linphoneEndCall(INCOMING_SLOT);
    EXPECT_FALSE(farEnd.waitFor("state LinphoneCallEnd").isEmpty());
    EXPECT_EQ(slotCall(INCOMING_SLOT), nullptr);
    // A second end on the now empty slot must do nothing and must not crash.
    linphoneEndCall(INCOMING_SLOT); // an empty line ends nothing
}
// Returns a copy made under the lock, so fields read afterwards cannot change underneath the test.
ChatEntry chatEntry(int index)
{
    std::lock_guard lock(sipLock);
    return chatEntries[size_t(index)];
}

// Scans every entry in index order and returns the first that holds received texts, or -1 when
// none does.
int entryWithPendingText()
{
    std::lock_guard lock(sipLock);
    for (int i = 0; i < kChatEntryCount; ++i) {
        if (!chatEntries[size_t(i)].pendingTexts.isEmpty()) {
            return i;
        }
    }
    return -1;
}

// What the main window's poll does with the received texts of an entry.
QStringList takePendingTexts(int index)
{
    std::lock_guard lock(sipLock);
    // Leaves an empty list behind, so the next take returns only texts that arrived after this
    // one.
    return std::exchange(chatEntries[size_t(index)].pendingTexts, QStringList());
}

// The texts without an entry, each as "peer: text".
QStringList takeUnfiledTexts()
{
    std::lock_guard lock(sipLock);
    QStringList texts;
    // Empties the shared list under the same lock that guards appends, so no text is lost between
    // reading and clearing.
    for (const UnfiledText& unfiled : std::exchange(unfiledTexts, {})) {
        texts.append(unfiled.peer + ": " + unfiled.text);
    }
    return texts;
}

void sendAndWaitForDelivery(FarEnd& farEnd, const QString& to, const QString& text)
{
    farEnd.command(QString("send %1 %2").arg(to, text));
    // The first line from the far end starting with "sent " must report Delivered. A failure here
    // returns from this helper only.
    ASSERT_EQ(farEnd.waitFor("sent "), "sent LinphoneChatMessageStateDelivered");
}

TEST_F(SipBridgeTest, ChatTextsTravelBothWaysInChinese)
{
    const SipAccount softphone = TestSipServer::addAccount();
    registerSoftphone(softphone);
    FarEnd farEnd(TestSipServer::addAccount());

    linphoneCreateChatRoom(0, farEnd.number());
    LinphoneChatRoom* room = chatEntry(0).room;
    ASSERT_NE(room, nullptr);
    // Opening the same peer on the same entry must keep the existing room, not make a second one.
    linphoneCreateChatRoom(0, farEnd.number());
    EXPECT_EQ(chatEntry(0).room, room);

    linphoneSendMessage(0, ""); // sends nothing: the first text the far end gets is the next
    linphoneSendMessage(0, "你好，世界 hello");
    EXPECT_TRUE(farEnd.waitFor("message ").endsWith(" 你好，世界 hello"));

    farEnd.command("send " + softphone.number + " 收到，谢谢");
    // The far end's reply is matched to the open conversation by its number, so it should land in
    // entry 0 rather than a new entry.
    ASSERT_TRUE(waitUntil([] { return entryWithPendingText() >= 0; }));
    const int index = entryWithPendingText();
    EXPECT_EQ(index, 0) << "the reply should join the open conversation";
    EXPECT_EQ(chatEntry(index).peer, farEnd.number());
    EXPECT_EQ(takePendingTexts(index), QStringList{"收到，谢谢"});

    // Closing the conversation frees the entry: both its peer and its room are cleared.
    linphoneDestroyChatRoom(0);
    EXPECT_TRUE(chatEntry(0).peer.isEmpty());
    EXPECT_EQ(chatEntry(0).room, nullptr);
}

TEST_F(SipBridgeTest, OverlongSenderNumberIsCutTo30Characters)
{
    const SipAccount softphone = TestSipServer::addAccount();
    registerSoftphone(softphone);
    // The far end's account here is created with a different argument. Its number is expected to
    // be cut to its first 30 characters as the entry's peer.
    FarEnd farEnd(TestSipServer::addAccount(34));

    farEnd.command("send " + softphone.number + " hi");
    ASSERT_TRUE(waitUntil([] { return entryWithPendingText() >= 0; }));
    EXPECT_EQ(chatEntry(entryWithPendingText()).peer, farEnd.number().left(30));
}

TEST_F(SipBridgeTest, TextsThePollHasNotTakenYetAllWaitInOrder)
{
    const SipAccount softphone = TestSipServer::addAccount();
    registerSoftphone(softphone);
    FarEnd farEnd(TestSipServer::addAccount());

    // Both texts are delivered before any take, so the entry must hold them together in arrival
    // order.
    for (const char* text : {"一", "二"}) {
        sendAndWaitForDelivery(farEnd, softphone.number, text);
    }
    const int index = entryWithPendingText();
    ASSERT_GE(index, 0);
    EXPECT_EQ(takePendingTexts(index), (QStringList{"一", "二"}));

    // After the take, only the newer text is waiting.
    sendAndWaitForDelivery(farEnd, softphone.number, "三");
    EXPECT_EQ(takePendingTexts(index), QStringList{"三"});
}

// A text with nothing to show (empty, or too long for the narrow code page)
// must not hold an entry that no poll would ever free.
TEST_F(SipBridgeTest, TextThatConvertsToNothingTakesNoEntry)
{
    const SipAccount softphone = TestSipServer::addAccount();
    registerSoftphone(softphone);
    FarEnd farEnd(TestSipServer::addAccount());

    // A text of exactly kChatTextBytes characters, followed by an empty one. Neither should
    // produce anything to show.
    sendAndWaitForDelivery(farEnd, softphone.number, QString(kChatTextBytes, 'a'));
    sendAndWaitForDelivery(farEnd, softphone.number, "");
    // Every entry must stay free, and neither text may fall back into the unfiled list.
    for (int i = 0; i < kChatEntryCount; ++i) {
        EXPECT_TRUE(chatEntry(i).peer.isEmpty()) << "entry " << i;
    }
    EXPECT_TRUE(takeUnfiledTexts().isEmpty());
}

TEST_F(SipBridgeTest, SixteenthConversationWaitsUnfiled)
{
    const SipAccount softphone = TestSipServer::addAccount();
    registerSoftphone(softphone);
    FarEnd farEnd(TestSipServer::addAccount());
    // Fills every entry with a conversation for other numbers, zero-padded to four digits. For
    // example, i = 3 gives "13700000003".
    for (int i = 0; i < kChatEntryCount; ++i) {
        linphoneCreateChatRoom(i, QString("1370000%1").arg(i, 4, 10, QChar('0')));
    }

    // The far end matches no open conversation and no entry is free, so its text waits unfiled as
    // "peer: text".
    sendAndWaitForDelivery(farEnd, softphone.number, "第十六个");
    EXPECT_EQ(entryWithPendingText(), -1);
    EXPECT_EQ(takeUnfiledTexts(), QStringList{farEnd.number() + ": 第十六个"});
}

// A conversation closed before the poll took its text hands the text on.
TEST_F(SipBridgeTest, ClosingAConversationKeepsItsWaitingTexts)
{
    const SipAccount softphone = TestSipServer::addAccount();
    registerSoftphone(softphone);
    FarEnd farEnd(TestSipServer::addAccount());
    linphoneCreateChatRoom(0, farEnd.number());

    sendAndWaitForDelivery(farEnd, softphone.number, "关窗前");
    // Before the close, the text sits in entry 0's pending list.
    ASSERT_EQ(entryWithPendingText(), 0);
    // Closing frees the entry, and its untaken text moves to the unfiled list instead of being
    // dropped.
    linphoneDestroyChatRoom(0);
    EXPECT_TRUE(chatEntry(0).peer.isEmpty());
    EXPECT_EQ(takeUnfiledTexts(), QStringList{farEnd.number() + ": 关窗前"});
}
// A conversation opens at an entry free in the bridge and in the windows:
// a text waiting from R keeps its entry, and P's replies never use R's room.
TEST_F(SipBridgeTest, OpeningAChatNeverTakesTheEntryOfAWaitingText)
{
    const SipAccount softphone = TestSipServer::addAccount();
    registerSoftphone(softphone);
    FarEnd r(TestSipServer::addAccount());
    FarEnd p(TestSipServer::addAccount());

    r.command("send " + softphone.number + " 来自R");
    ASSERT_TRUE(waitUntil([] { return entryWithPendingText() >= 0; }));
    const int entryOfR = entryWithPendingText();
    std::array<bool, kChatEntryCount> windowBusy{};
    // Marks entry 1 as having an open window, so the bridge must not hand it out.
    windowBusy[1] = true;
    // P must get an entry that is free in both senses: not holding R's waiting text and not marked
    // busy in windowBusy.
    const int entryOfP = linphoneOpenChatEntry(p.number(), windowBusy);
    EXPECT_NE(entryOfP, entryOfR);
    EXPECT_NE(entryOfP, 1);
    EXPECT_EQ(chatEntry(entryOfP).peer, p.number());
    EXPECT_EQ(chatEntry(entryOfR).peer, r.number());
    // R's window opens on the entry that holds R's text.
    EXPECT_EQ(linphoneOpenChatEntry(r.number(), windowBusy), entryOfR);
    EXPECT_EQ(takePendingTexts(entryOfR), QStringList{"来自R"});

    // The send goes through P's own room, so only P receives it.
    EXPECT_TRUE(linphoneSendMessage(entryOfP, "给P"));
    EXPECT_TRUE(p.waitFor("message ").endsWith(" 给P"));
    EXPECT_FALSE(r.saw("message "));

    // Entries without a window and without a waiting text are freed.
    windowBusy.fill(false);
    // R's text was taken above and R has no window, so R's entry is idle. P's entry is kept
    // because its window is marked busy.
    windowBusy[size_t(entryOfP)] = true;
    linphoneReleaseIdleChatEntries(windowBusy);
    EXPECT_TRUE(chatEntry(entryOfR).peer.isEmpty());
    EXPECT_EQ(chatEntry(entryOfP).peer, p.number());
    linphoneDestroyChatRoom(entryOfP);
}

// Numbers from contacts, records or the network are never spliced into an
// address: anything but digits gives no room, no call and no text sent.
TEST_F(SipBridgeTest, AddressesAreBuiltOnlyFromDigits)
{
    registerSoftphone(TestSipServer::addAccount());
    // Each string mixes digits with characters that could change an address's host, parameters or
    // form.
    for (const char* number : {"1@evil.example", "1;transport=tcp", "1>x", "../x"}) {
        EXPECT_TRUE(sipAddressOf(number).isEmpty()) << number;
        linphoneCreateChatRoom(0, number);
        EXPECT_EQ(chatEntry(0).room, nullptr) << number;
        EXPECT_FALSE(linphoneSendMessage(0, "hi")) << number;
        // Resets entry 0 before the call check, even though nothing should have been opened.
        linphoneDestroyChatRoom(0);
        linphoneCall(0, number);
        EXPECT_EQ(slotCall(0), nullptr) << number;
    }
}

// Reports 0 while the engine has no conference, so tests can wait for a particular size.
int conferenceSize()
{
    std::lock_guard lock(sipLock);
    LinphoneConference* conference = linphone_core_get_conference(sipCore);
    return conference ? linphone_conference_get_participant_count(conference) : 0;
}

// Waits until both ends agree the call is up. A failed ASSERT here returns from this helper only.
void callAndWaitForMedia(int slot, FarEnd& farEnd)
{
    linphoneCall(slot, farEnd.number().toUtf8());
    ASSERT_TRUE(waitForText(slot, "Call answered"));
    ASSERT_FALSE(farEnd.waitFor("state LinphoneCallStreamsRunning").isEmpty());
}

TEST_F(SipBridgeTest, TwoCallsWithRunningMediaAreJoinedAndEitherMayEnd)
{
    registerSoftphone(TestSipServer::addAccount());
    FarEnd first(TestSipServer::addAccount(), true);
    FarEnd second(TestSipServer::addAccount(), true);

    callAndWaitForMedia(0, first);
    // A lone call stays a plain call through several pumps.
    EXPECT_FALSE(waitUntil([] { return conferenceSize() > 0; }, 500));

    callAndWaitForMedia(1, second);
    // Once a second call has media, the two are joined into one conference of two participants.
    ASSERT_TRUE(waitUntil([] { return conferenceSize() == 2; }));

    // The first far end leaves. Its slot clears, while the second call stays up and its far end
    // sees no end.
    first.command("hangup");
    ASSERT_TRUE(waitForText(0, "Call ended")) << first.transcript().toStdString();
    EXPECT_EQ(slotCall(0), nullptr);
    EXPECT_NE(slotCall(1), nullptr);
    EXPECT_FALSE(second.saw("state LinphoneCallEnd"));

    linphoneEndCall(1);
    EXPECT_FALSE(second.waitFor("state LinphoneCallEnd").isEmpty());
}

TEST_F(SipBridgeTest, ShutdownDuringAConferenceEndsEveryCall)
{
    registerSoftphone(TestSipServer::addAccount());
    FarEnd first(TestSipServer::addAccount(), true);
    FarEnd second(TestSipServer::addAccount(), true);
    callAndWaitForMedia(0, first);
    callAndWaitForMedia(1, second);
    ASSERT_TRUE(waitUntil([] { return conferenceSize() == 2; }));

    // Shutting the engine down while both calls are conferenced must clear sipCore and end both
    // calls at the far ends.
    linphoneUninit(0);
    EXPECT_EQ(sipCore, nullptr);
    EXPECT_FALSE(first.waitFor("state LinphoneCallEnd").isEmpty());
    EXPECT_FALSE(second.waitFor("state LinphoneCallEnd").isEmpty());
    ASSERT_EQ(linphoneInit(), 0); // the other tests of this process go on
}

TEST_F(SipBridgeTest, AnsweredIncomingCallJoinsARunningCall)
{
    const SipAccount softphone = TestSipServer::addAccount();
    registerSoftphone(softphone);
    FarEnd called(TestSipServer::addAccount(), true);
    FarEnd caller(TestSipServer::addAccount());

    callAndWaitForMedia(0, called);
    caller.command("call " + softphone.number);
    ASSERT_TRUE(waitUntil([] { return slotCall(INCOMING_SLOT) != nullptr; }));
    linphoneAcceptCall();
    ASSERT_TRUE(waitForText(INCOMING_SLOT, "Call answered"));
    // Answering while slot 0 has media joins both calls into a conference of two.
    ASSERT_TRUE(waitUntil([] { return conferenceSize() == 2; }));

    // The softphone's own hang-up of a conferenced call.
    linphoneEndCall(0);
    EXPECT_FALSE(called.waitFor("state LinphoneCallEnd").isEmpty());
    // Ending slot 0 must leave the caller's call running.
    EXPECT_FALSE(caller.saw("state LinphoneCallEnd"));
    linphoneEndCall(INCOMING_SLOT);
    EXPECT_FALSE(caller.waitFor("state LinphoneCallEnd").isEmpty());
}

TEST_F(SipBridgeTest, SecondIncomingCallHearsBusyAndLeavesTheLineAlone)
{
    const SipAccount softphone = TestSipServer::addAccount();
    registerSoftphone(softphone);
    FarEnd firstCaller(TestSipServer::addAccount());
    FarEnd secondCaller(TestSipServer::addAccount());

    firstCaller.command("call " + softphone.number);
    ASSERT_TRUE(waitUntil([] { return slotCall(INCOMING_SLOT) != nullptr; }));
    const QString firstText = slotText(INCOMING_SLOT);
    // A second call arrives while the first is still ringing. It must be refused with reason Busy.
    secondCaller.command("call " + softphone.number);
    EXPECT_EQ(secondCaller.waitFor("state LinphoneCallError"),
              QString("state LinphoneCallError %1").arg(int(LinphoneReasonBusy)));
    // The refusal must not overwrite the ringing call's text.
    EXPECT_EQ(slotText(INCOMING_SLOT), firstText);
    linphoneAcceptCall();
    EXPECT_TRUE(waitForText(INCOMING_SLOT, "Call answered"));
}
TEST_F(SipBridgeTest, BusySippFarEndLeavesCallFailed)
{
    registerSoftphone(TestSipServer::addAccount());
    // A sipp scenario named "busy" answers the call in place of a FarEnd engine.
    SippFarEnd farEnd(TestSipServer::addAccount(), "busy");
    linphoneCall(0, farEnd.number().toUtf8());
    EXPECT_TRUE(waitForText(0, "Call failed")) << slotText(0).toStdString();
    // The scenario must have run to its end, so it really saw the whole exchange.
    EXPECT_TRUE(farEnd.finished());
}
} // namespace

int main(int argc, char* argv[])
{
    // Passes argc and argv to runSoftphoneTests and returns its result as the exit code.
    return runSoftphoneTests(argc, argv);
}
