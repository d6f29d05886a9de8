/*
 * Maps a dialled number to how the simulated network behaves. The number is first reduced to its
 * network form, and its ending then picks a FarEnd. farEndAnswers says which of these behaviours
 * take the call.
 */
#include "far_end.h"

#include <algorithm>

namespace {
bool isMobile(const std::string& number)
{
    return number.size() == 11 && number[0] == '1' && number[1] >= '3' &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}
} // namespace

std::string networkNumber(const std::string& dialled)
{
    std::string number = dialled;
    // For example, "512013912345678" loses "512" and becomes "013912345678", then loses the trunk
    // 0 and becomes "13912345678". A "512" that is not followed by 0 is kept.
    if (number.size() > 3 && number.compare(0, 3, "512") == 0 && number[3] == '0')
        number.erase(0, 3);
    if (number.size() == 12 && number[0] == '0' && isMobile(number.substr(1)))
        number.erase(0, 1);
    return number;
}

FarEnd farEndFor(const std::string& dialled)
{
    const std::string number = networkNumber(dialled);
    // The two-digit endings are tested before the last-digit switch. So a number ending in "66"
    // gets an announcement rather than early media, and one ending in "10" gets a poor line rather
    // than a tone.
    if (number.ends_with("66"))
        return FarEnd::Announcement;
    if (number.ends_with("10"))
        return FarEnd::PoorLine;
    switch (number.empty() ? '0' : number.back()) {
    case '2':
        return FarEnd::Echo;
    case '3':
        return FarEnd::Busy;
    case '4':
        return FarEnd::NoAnswer;
    case '5':
        return FarEnd::HangUp;
    case '6':
        return FarEnd::EarlyMedia;
    case '7':
        return FarEnd::VoiceMenu;
    case '8':
        return FarEnd::Vanish;
    case '9':
        return FarEnd::NoNumber;
    default:
        return FarEnd::Tone;
    }
}

bool farEndAnswers(FarEnd farEnd)
{
    switch (farEnd) {
    case FarEnd::Tone:
    case FarEnd::Echo:
    case FarEnd::HangUp:
    case FarEnd::EarlyMedia:
    case FarEnd::VoiceMenu:
    case FarEnd::PoorLine:
    case FarEnd::Vanish:
        return true;
    case FarEnd::Busy:
    case FarEnd::NoAnswer:
    case FarEnd::Announcement:
    case FarEnd::NoNumber:
        return false;
    }
    // Reached only for a value outside the enumerators.
    return false;
}
