#pragma once

#include "account.h"
#include "sqlite_database.h"

#include <cstdint>
#include <string>
#include <vector>

struct ChargedCall
{
    std::string time;
    std::string called;
    std::string kind; // "direct" or "dialback"
    int seconds = 0;
    int packageMinutes = 0; // minutes taken from the monthly package
    std::int64_t chargeFen = 0;
};

// What calls into the telephone network cost: each started minute comes out
// of the monthly package while it has minutes left, otherwise out of the
// balance. Calls between subscribers are free.
class CallCharges
{
public:
    explicit CallCharges(SqliteDatabase& db) : m_db(db) {}

    static constexpr std::int64_t kDirectFenPerMinute = 10;
    static constexpr std::int64_t kDialbackFenPerMinute = 15;

    // Whether the account may call into the network at all, and with what:
    // a formal, valid, unfrozen account with balance or package minutes.
    static bool mayCall(const Account& account);

    void charge(const Account& account, const std::string& called, const char* kind, int seconds);
    std::vector<ChargedCall> history(std::int64_t uid);

private:
    SqliteDatabase& m_db;
};
