#pragma once

#include "account_store.h"
#include "contact_store.h"

#include <httplib.h>
#include <optional>
#include <string>

// The contact-book scripts. They answer plain texts of their own: the book as
// "name:phone:cornet:id" records joined by commas, "ok:" and the id after a
// save (otherwise a message for the user), "Y" or "F" after a deletion.
class ContactScripts
{
public:
    ContactScripts(SqliteDatabase& db);

    void install(httplib::Server& server);

    std::string getContacts(const httplib::Request& request);
    std::string addContact(const httplib::Request& request);
    std::string deleteContact(const httplib::Request& request);

    static constexpr int kMaxContacts = 500;

private:
    // The signed-in subscriber's uid, when uid and sign agree and it exists.
    std::optional<std::int64_t> signedUid(const httplib::Request& request);

    AccountStore m_accounts;
    ContactStore m_contacts;
};
