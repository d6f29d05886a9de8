#pragma once

#include <QString>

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
// Ends the call of a slot at once.
void linphoneEndCall(int slot);
// Sends a dial-pad key ("0"-"9", "*", "#") as a DTMF tone in the slot's call.
void linphoneSendDtmf(int slot, char key);

void linphoneCreateChatRoom(int index, const QString& peer);
void linphoneDestroyChatRoom(int index);
void linphoneSendMessage(int index, const QString& text);

// "sip:<user>@<SipServer host>:<port>", at most 127 characters.
QByteArray sipAddressOf(const QByteArray& user);
