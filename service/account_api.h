#pragma once

#include "account_store.h"
#include "dialback_queue.h"
#include "forced_results.h"
#include "update_store.h"

#include <httplib.h>
#include <string>

// The account API and message server: login and registration, user type,
// balance, dial-back, change of number and password, version check and the
// update packages themselves.
class AccountApi
{
public:
    AccountApi(SqliteDatabase& db);

    void install(httplib::Server& server);

    std::string reg(const httplib::Request& request);
    std::string userType(const httplib::Request& request);
    std::string searchBalance(const httplib::Request& request);
    std::string call(const httplib::Request& request);
    std::string changePhone(const httplib::Request& request);
    std::string changePwd(const httplib::Request& request);
    std::string msglist(const httplib::Request& request);

private:
    using Answerer = std::string (AccountApi::*)(const httplib::Request&);

    // Serves the path with the answerer, unless a result is forced for it.
    void route(httplib::Server& server, const std::string& path, Answerer answerer,
               const char* failureCode);
    std::string login(const httplib::Request& request);
    std::string registration(const httplib::Request& request);
    void servePackage(const httplib::Request& request, httplib::Response& response);

    AccountStore m_accounts;
    DialbackQueue m_dialbacks;
    UpdateStore m_updates;
    ForcedResults m_forcedResults;
};
