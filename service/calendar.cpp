/*
 * Formats the current local time as date or timestamp text through localtime_r and strftime.
 */
#include "calendar.h"

#include <ctime>

namespace {
std::string format(std::time_t when, const char* pattern)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, pattern, &local);
    return text;
}
} // namespace

std::string dateText(int daysFromToday)
{
    // Noon today keeps a day step clear of daylight-saving jumps.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 12;
    // mktime normalises an overflowing day, so 30 January plus 5 becomes 4 February. A tm_isdst of
    // -1 lets mktime choose the offset for that date.
    local.tm_mday += daysFromToday;
    local.tm_isdst = -1;
    return format(std::mktime(&local), "%Y-%m-%d");
}

std::string timeText()
{
    return format(std::time(nullptr), "%Y-%m-%d %H:%M:%S");
}
