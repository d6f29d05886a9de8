#pragma once

#include "call_quality.h"
#include "sip_core.h"

#include <QString>
#include <array>

// What the windows ask of the SIP engine. Each returns at once; the outcome
// reaches the windows through the slots and chat entries the handlers fill.
// A refused request does nothing and reports nothing.

// Registers "sip:<userName>@<SipServer>" with the password. Nothing is done
// when accountChanged is false and the engine restored this very account from
// a usable "sipphonerc".
void linphoneRegister(const char* userName, const char* password, bool accountChanged);
void linphoneUnregister();
bool linphoneIsRegistered();

// Places a call on an outgoing slot (0-5) that is free.
void linphoneCall(int slot, const char* number);
// Answers the call in the incoming slot.
void linphoneAcceptCall();
// Whether the slot's own call is still being placed or rings at the far end:
// the engine cancels such calls when it accepts another one.
bool linphoneCallRings(int slot);
// Ends the call of a slot at once.
void linphoneEndCall(int slot);
// Sends a dial-pad key ("0"-"9", "*", "#") as a DTMF tone in the slot's call:
// as an RFC 4733 telephone event where the far end takes them, otherwise as
// SIP INFO (never both, or the far end would hear the key twice).
void linphoneSendDtmf(int slot, char key);
// What the engine measured of the audio of the slot's call; false while the
// call has no running audio.
bool linphoneCallQuality(int slot, CallQuality& quality);

void linphoneCreateChatRoom(int index, const QString& peer);
// Frees the entry; texts it still holds for the windows become unfiled texts.
void linphoneDestroyChatRoom(int index);
// Sends the text in the entry's room; false when it could not go out (no
// room, or the text does not fit a message).
bool linphoneSendMessage(int index, const QString& text);

// Opens the conversation with peer at an entry that is free in the bridge
// and has no window (windowBusy), or at the entry already holding peer, all
// under one hold of the lock, so that a text arriving meanwhile cannot take
// it. Returns the index, or -1 when every entry is in use.
int linphoneOpenChatEntry(const QString& peer, const std::array<bool, kChatEntryCount>& windowBusy);
// Frees the entries with no window and no text waiting for the windows.
void linphoneReleaseIdleChatEntries(const std::array<bool, kChatEntryCount>& windowBusy);

// "sip:<user>@<SipServer host>:<port>", at most 127 characters; empty unless
// user is all digits, so no number can change the address.
QByteArray sipAddressOf(const QByteArray& user);
