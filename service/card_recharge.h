#pragma once

#include "account_store.h"
#include "forced_results.h"
#include "recharge_store.h"

#include <httplib.h>
#include <string>

// The card-recharge service: checks a prepaid card against its type and
// value and credits the balance or buys the monthly package.
class CardRecharge
{
public:
    CardRecharge(SqliteDatabase& db);

    void install(httplib::Server& server);

    std::string pay(const httplib::Request& request);

private:
    AccountStore m_accounts;
    RechargeStore m_recharges;
    ForcedResults m_forcedResults;
};
