/*
 * Sells balance and monthly-package recharges against prepaid cards kept in the card table. card()
 * reads a card by its number. redeemForBalance and redeemForPackage each open an immediate
 * transaction, mark the card used and log a recharge row through useCard, then update the account
 * and commit. When useCard finds the card already taken it returns false, and the transaction's
 * destructor rolls the attempt back. Each public method except packageForPrice holds the database
 * lock for its whole run.
 */
#include "recharge_store.h"

#include "calendar.h"

namespace {
// packageForPrice returns a pointer into this static table, so the pointer stays valid for the
// program's lifetime.
constexpr MonthlyPackage kPackages[] = {
    {30, "product:1", 250},
    {50, "product:18", 590},
    {100, "product:12", 1430},
    {300, "product:13", 4616},
};
// A balance recharge pushes valid_until to at least this many days from today; a package recharge
// uses kPackageDays instead.
constexpr int kValidityDaysPerRecharge = 365;
constexpr int kPackageDays = 30;
} // namespace

const MonthlyPackage* RechargeStore::packageForPrice(int priceYuan)
{
    // Linear search on the exact price: 50 finds the "product:18" entry with 590 minutes, while 40
    // or any other unlisted price gives nullptr.
    for (const MonthlyPackage& package : kPackages) {
        if (package.priceYuan == priceYuan)
            return &package;
    }
    return nullptr;
}

std::optional<PrepaidCard> RechargeStore::card(const std::string& number)
{
    auto lock = m_db.lock();
    // The last column comes back as 0 or 1, which becomes PrepaidCard::used.
    auto query =
        m_db.prepare("SELECT cardno, cardpwd, paytype, value_yuan, used_by IS NOT NULL FROM card "
                     "WHERE cardno = ?");
    // No row means no card with that number.
    if (!query.bind(1, number).step())
        return std::nullopt;
    return PrepaidCard{query.text(0), query.text(1), query.text(2),
                       static_cast<int>(query.number(3)), query.number(4) != 0};
}

// Needs the caller to hold the lock and an open transaction, so the card update and the recharge
// row are undone together when the caller does not commit.
bool RechargeStore::useCard(std::int64_t uid, const PrepaidCard& card, const char* goodsType)
{
    // The used_by IS NULL condition makes the claim atomic: of two redemptions of one card, only
    // the first changes a row.
    m_db.prepare("UPDATE card SET used_by = ?, used_at = ? WHERE cardno = ? AND used_by IS NULL")
        .bind(1, uid)
        .bind(2, timeText())
        .bind(3, card.number)
        .run();
    // Zero changed rows: the card was already used, or no card has that number.
    if (m_db.changes() == 0)
        return false;
    // The recharge row records the card's full value and payment type under the goods type the
    // caller passes, "2" for balance and "1" for packages in this file.
    m_db.prepare("INSERT INTO recharge (uid, time, paytype, goodstype, money_yuan, cardno) "
                 "VALUES (?, ?, ?, ?, ?, ?)")
        .bind(1, uid)
        .bind(2, timeText())
        .bind(3, card.payType)
        .bind(4, goodsType)
        .bind(5, std::int64_t(card.valueYuan))
        .bind(6, card.number)
        .run();
    return true;
}

bool RechargeStore::redeemForBalance(std::int64_t uid, const PrepaidCard& card)
{
    auto lock = m_db.lock();
    SqliteTransaction transaction(m_db);
    if (!useCard(uid, card, "2"))
        return false;
    // Converts yuan to fen, so a 50-yuan card adds 5000 to balance_fen; max() keeps a later
    // existing expiry rather than shortening it.
    m_db.prepare("UPDATE account SET balance_fen = balance_fen + ?, user_type = 1, "
                 "valid_until = max(valid_until, ?) WHERE uid = ?")
        .bind(1, std::int64_t(card.valueYuan) * 100)
        .bind(2, dateText(kValidityDaysPerRecharge))
        .bind(3, uid)
        .run();
    transaction.commit();
    return true;
}

bool RechargeStore::redeemForPackage(std::int64_t uid, const PrepaidCard& card,
                                     const MonthlyPackage& package)
{
    auto lock = m_db.lock();
    SqliteTransaction transaction(m_db);
    if (!useCard(uid, card, "1"))
        return false;
    // The package replaces any current one: it starts today and ends in 30 days, and its minutes
    // overwrite what was left rather than adding to it.
    m_db.prepare("UPDATE account SET package = ?, package_start = ?, package_end = ?, "
                 "package_minutes_left = ?, user_type = 1, valid_until = max(valid_until, ?) "
                 "WHERE uid = ?")
        .bind(1, package.product)
        .bind(2, dateText())
        .bind(3, dateText(kPackageDays))
        .bind(4, std::int64_t(package.minutes))
        .bind(5, dateText(kPackageDays))
        .bind(6, uid)
        .run();
    transaction.commit();
    return true;
}

std::vector<RechargeRecord> RechargeStore::history(std::int64_t uid)
{
    auto lock = m_db.lock();
    // Newest first, by the insertion order of the recharge rows.
    auto query = m_db.prepare("SELECT time, paytype, goodstype, money_yuan FROM recharge "
                              "WHERE uid = ? ORDER BY id DESC");
    query.bind(1, uid);
    std::vector<RechargeRecord> records;
    while (query.step())
        records.push_back(
            {query.text(0), query.text(1), query.text(2), static_cast<int>(query.number(3))});
    return records;
}
