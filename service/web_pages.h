#pragma once

#include "account_store.h"
#include "call_charges.h"
#include "dialback_queue.h"
#include "recharge_store.h"

#include <httplib.h>
#include <string>

// The web site and the information pages the softphone shows in a browser:
// home page, descriptions, pay centre and the user centre with the
// subscriber's dial-back calls and recharges.
class WebPages
{
public:
    WebPages(SqliteDatabase& db);

    void install(httplib::Server& server);

private:
    std::string callSearch(const httplib::Request& request);
    std::string chargeLog(const httplib::Request& request);
    std::string payCenter(const httplib::Request& request);
    // The account the user-centre query names, when phone and uid agree.
    std::optional<Account> namedAccount(const httplib::Request& request);

    AccountStore m_accounts;
    CallCharges m_charges;
    DialbackQueue m_dialbacks;
    RechargeStore m_recharges;
};
