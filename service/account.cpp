/*
 * Both date checks compare date texts as plain strings against today's, so an account stays valid
 * and a package runs through its last day. yuanText splits fen into yuan and fen: -1250 gives
 * "-12.50", and 5 gives "0.05".
 */
#include "account.h"

#include "calendar.h"

#include <cstdio>

bool Account::expired() const
{
    return validUntil < dateText();
}

bool Account::hasRunningPackage() const
{
    return !package.empty() && packageEnd >= dateText();
}

std::string yuanText(std::int64_t fen)
{
    char text[32];
    const char* sign = fen < 0 ? "-" : "";
    const std::int64_t amount = fen < 0 ? -fen : fen;
    std::snprintf(text, sizeof text, "%s%lld.%02lld", sign, static_cast<long long>(amount / 100),
                  static_cast<long long>(amount % 100));
    return text;
}
