/*
 * Reads and writes subscriber accounts in SQLite and keeps the SIP "subscriber" table in step with
 * the account table. Every method holds the database lock for its whole run. The writers wrap
 * their statements in one transaction, so both tables change together or not at all. Lookups go
 * through find, which maps one row onto an Account.
 */
#include "account_store.h"

#include "calendar.h"

#include <charconv>

std::optional<Account> AccountStore::byPhone(std::string_view phone)
{
    return find("phone", phone);
}

std::optional<Account> AccountStore::byUid(std::string_view uid)
{
    std::int64_t number = 0;
    // from_chars must consume the whole text, so "12a", "" and numbers beyond int64 all yield no
    // account without touching the database.
    const auto [end, error] = std::from_chars(uid.data(), uid.data() + uid.size(), number);
    if (uid.empty() || error != std::errc() || end != uid.data() + uid.size())
        return std::nullopt;
    return find("uid", uid);
}

std::optional<Account> AccountStore::find(std::string_view column, std::string_view value)
{
    auto lock = m_db.lock();
    // The column name is pasted into the SQL. Both callers here pass only the literals "phone" and
    // "uid", and the value is always bound.
    auto query = m_db.prepare(
        "SELECT uid, phone, password, user_type, balance_fen, valid_until, frozen, package, "
        "package_start, package_end, package_minutes_left FROM account WHERE " +
        std::string(column) + " = ?");
    if (!query.bind(1, value).step())
        return std::nullopt;
    Account account;
    account.uid = query.number(0);
    account.phone = query.text(1);
    account.password = query.text(2);
    account.userType = static_cast<int>(query.number(3));
    account.balanceFen = query.number(4);
    account.validUntil = query.text(5);
    account.frozen = query.number(6) != 0;
    account.package = query.text(7);
    account.packageStart = query.text(8);
    account.packageEnd = query.text(9);
    account.packageMinutesLeft = static_cast<int>(query.number(10));
    return account;
}

std::int64_t AccountStore::create(const std::string& phone, const std::string& password,
                                  const std::string& agentId)
{
    auto lock = m_db.lock();
    SqliteTransaction transaction(m_db);
    m_db.prepare("INSERT INTO account (phone, password, agent_id, user_type, balance_fen, "
                 "valid_until) VALUES (?, ?, ?, 0, ?, ?)")
        .bind(1, phone)
        .bind(2, password)
        .bind(3, agentId)
        .bind(4, kTrialCreditFen)
        .bind(5, dateText(kTrialDays))
        .run();
    const std::int64_t uid = m_db.lastInsertId();
    // If the subscriber table already holds a row that conflicts on a unique key, OR REPLACE
    // overwrites it instead of failing the whole transaction.
    m_db.prepare("INSERT OR REPLACE INTO subscriber (username, password) VALUES (?, ?)")
        .bind(1, phone)
        .bind(2, password)
        .run();
    transaction.commit();
    return uid;
}

void AccountStore::changePhone(std::int64_t uid, const std::string& newPhone)
{
    auto lock = m_db.lock();
    SqliteTransaction transaction(m_db);
    // The subscriber row must be renamed before the account row. Its subquery finds the row by the
    // account's current phone, which the next statement overwrites.
    m_db.prepare("UPDATE subscriber SET username = ? WHERE username = "
                 "(SELECT phone FROM account WHERE uid = ?)")
        .bind(1, newPhone)
        .bind(2, uid)
        .run();
    m_db.prepare("UPDATE account SET phone = ? WHERE uid = ?").bind(1, newPhone).bind(2, uid).run();
    transaction.commit();
}

void AccountStore::changePassword(std::int64_t uid, const std::string& newPassword)
{
    auto lock = m_db.lock();
    SqliteTransaction transaction(m_db);
    m_db.prepare("UPDATE account SET password = ? WHERE uid = ?")
        .bind(1, newPassword)
        .bind(2, uid)
        .run();
    m_db.prepare("UPDATE subscriber SET password = ? WHERE username = "
                 "(SELECT phone FROM account WHERE uid = ?)")
        .bind(1, newPassword)
        .bind(2, uid)
        .run();
    transaction.commit();
}
