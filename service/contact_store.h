#pragma once

#include "sqlite_database.h"

#include <cstdint>
#include <string>
#include <vector>

struct Contact
{
    std::int64_t id = 0;
    std::string username;
    std::string phone;
    std::string cornet;
};

// Each subscriber's contact book.
class ContactStore
{
public:
    explicit ContactStore(SqliteDatabase& db) : m_db(db) {}

    std::vector<Contact> list(std::int64_t uid);
    std::int64_t add(std::int64_t uid, const Contact& contact);
    // False when the subscriber has no contact of that id.
    bool edit(std::int64_t uid, const Contact& contact);
    bool remove(std::int64_t uid, std::int64_t id);
    int count(std::int64_t uid);

private:
    SqliteDatabase& m_db;
};
