/*
 * Decides whether an account may call into the network and books each such call. One transaction
 * takes package minutes and balance off the account and appends a network_call record. history
 * reads these records back newest first, at most 100 of them.
 */
#include "call_charges.h"

#include "calendar.h"

#include <algorithm>
#include <cstring>

bool CallCharges::mayCall(const Account& account)
{
    const bool packageMinutes = account.hasRunningPackage() && account.packageMinutesLeft > 0;
    // Only user type 1 passes, and accounts made by AccountStore::create start at type 0.
    return account.userType == 1 && !account.frozen && !account.expired() &&
           (account.balanceFen > 0 || packageMinutes);
}

void CallCharges::charge(const Account& account, const std::string& called, const char* kind,
                         int seconds)
{
    // Seconds round up to started minutes: 125 s gives 3, and 0 or negative seconds give 0. With 1
    // package minute left, such a direct call takes 1 minute from the package and 2 × 10 = 20 fen
    // from the balance.
    const int minutes = (std::max(seconds, 0) + 59) / 60;
    const int available = account.hasRunningPackage() ? account.packageMinutesLeft : 0;
    const int fromPackage = std::min(minutes, available);
    const std::int64_t rate =
        std::strcmp(kind, "dialback") == 0 ? kDialbackFenPerMinute : kDirectFenPerMinute;
    const std::int64_t fee = (minutes - fromPackage) * rate;

    auto lock = m_db.lock();
    SqliteTransaction transaction(m_db);
    // The balance is clamped at zero, while the record below still keeps the full fee.
    m_db.prepare("UPDATE account SET package_minutes_left = package_minutes_left - ?, "
                 "balance_fen = max(0, balance_fen - ?) WHERE uid = ?")
        .bind(1, std::int64_t(fromPackage))
        .bind(2, fee)
        .bind(3, account.uid)
        .run();
    m_db.prepare("INSERT INTO network_call (uid, time, called, kind, seconds, package_minutes, "
                 "charge_fen) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bind(1, account.uid)
        .bind(2, timeText())
        .bind(3, called)
        .bind(4, kind)
        .bind(5, std::int64_t(seconds))
        .bind(6, std::int64_t(fromPackage))
        .bind(7, fee)
        .run();
    transaction.commit();
}

std::vector<ChargedCall> CallCharges::history(std::int64_t uid)
{
    auto lock = m_db.lock();
    auto query = m_db.prepare("SELECT time, called, kind, seconds, package_minutes, charge_fen "
                              "FROM network_call WHERE uid = ? ORDER BY id DESC LIMIT 100");
    query.bind(1, uid);
    std::vector<ChargedCall> calls;
    while (query.step())
        calls.push_back({query.text(0), query.text(1), query.text(2),
                         static_cast<int>(query.number(3)), static_cast<int>(query.number(4)),
                         query.number(5)});
    return calls;
}
