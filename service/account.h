#pragma once

#include <cstdint>
#include <string>

// A subscriber as the service keeps it. The password is held in clear: the
// SIP server authenticates with it.
struct Account
{
    std::int64_t uid = 0;
    std::string phone;
    std::string password;
    int userType = 0; // 0 trial, 1 formal
    std::int64_t balanceFen = 0;
    std::string validUntil; // last day of validity
    bool frozen = false;
    std::string package; // "product:N" or empty
    std::string packageStart;
    std::string packageEnd;
    int packageMinutesLeft = 0;

    bool expired() const;
    // The package while it runs; empty once its last day has passed.
    bool hasRunningPackage() const;
};

// "12.50" for 1250 fen.
std::string yuanText(std::int64_t fen);
