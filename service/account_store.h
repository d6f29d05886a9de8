#pragma once

#include "account.h"
#include "sqlite_database.h"

#include <optional>
#include <string>
#include <string_view>

// Subscribers. Every change of number or password is written to the SIP
// server's "subscriber" table in the same transaction, so it counts for SIP
// at once.
class AccountStore
{
public:
    explicit AccountStore(SqliteDatabase& db) : m_db(db) {}

    std::optional<Account> byPhone(std::string_view phone);
    std::optional<Account> byUid(std::string_view uid);

    // A new trial account; returns its uid. The phone must be free.
    std::int64_t create(const std::string& phone, const std::string& password,
                        const std::string& agentId);
    void changePhone(std::int64_t uid, const std::string& newPhone);
    void changePassword(std::int64_t uid, const std::string& newPassword);

    // Trial credit and validity of a newly registered account.
    static constexpr std::int64_t kTrialCreditFen = 500;
    static constexpr int kTrialDays = 30;

private:
    std::optional<Account> find(std::string_view column, std::string_view value);

    SqliteDatabase& m_db;
};
