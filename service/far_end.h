#pragma once

#include <string>

// How the simulated telephone network answers a number that is no
// subscriber. The last digit of the number decides; see the README.
enum class FarEnd
{
    Tone,         // rings two seconds, answers and plays a tone
    Echo,         // "2": answers and plays back what the caller said, in turns
    Busy,         // "3": busy at once
    NoAnswer,     // "4": rings until the caller gives up
    HangUp,       // "5": answers, hangs up five seconds later
    EarlyMedia,   // "6": plays an announcement before it answers (183 with media)
    Announcement, // "66": plays the announcement until the caller gives up
    VoiceMenu,    // "7": logs the keys it hears and reads them back
    PoorLine,     // "10": answers with a tone over a lossy, slow line
    Vanish,       // "8": answers, then falls silent: no more media, no BYE
    NoNumber,     // "9": no such number
};

// The number as the network sees it: without the "512" show-my-number
// prefix and without the trunk "0" before a mobile number.
std::string networkNumber(const std::string& dialled);

FarEnd farEndFor(const std::string& dialled);

// Whether the far end takes the call (and the caller pays for it).
bool farEndAnswers(FarEnd farEnd);

// The number that echoes every text message sent to it.
inline constexpr char kChatEchoNumber[] = "900900";
// The account the simulator registers as the gateway to the network.
inline constexpr char kGatewayAccount[] = "network";
