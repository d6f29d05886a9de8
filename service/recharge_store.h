#pragma once

#include "sqlite_database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PrepaidCard
{
    std::string number;
    std::string password;
    std::string payType; // "29" mobile, "36" unicom, "98" kelvox
    int valueYuan = 0;
    bool used = false;
};

// A monthly package as sold for its price.
struct MonthlyPackage
{
    int priceYuan;
    const char* product;
    int minutes;
};

struct RechargeRecord
{
    std::string time;
    std::string payType;
    std::string goodsType;
    int moneyYuan = 0;
};

// Prepaid cards and what was bought with them.
class RechargeStore
{
public:
    explicit RechargeStore(SqliteDatabase& db) : m_db(db) {}

    static const MonthlyPackage* packageForPrice(int priceYuan);

    std::optional<PrepaidCard> card(const std::string& number);
    // Uses the card up and credits the account in one step; false when the
    // card was used in the meantime. A balance recharge also makes the
    // account a formal one valid for a year.
    bool redeemForBalance(std::int64_t uid, const PrepaidCard& card);
    bool redeemForPackage(std::int64_t uid, const PrepaidCard& card, const MonthlyPackage& package);
    std::vector<RechargeRecord> history(std::int64_t uid);

private:
    bool useCard(std::int64_t uid, const PrepaidCard& card, const char* goodsType);

    SqliteDatabase& m_db;
};
