#pragma once

#include "sqlite_statement.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

// One SQLite file shared with the SIP server and the network simulator, so it
// runs in WAL mode and waits for other writers instead of failing at once.
// Access from the request threads is serialised by the caller through lock().
class SqliteDatabase
{
public:
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(m_mutex); }

    void exec(std::string_view sql);
    SqliteStatement prepare(std::string_view sql) { return SqliteStatement(m_db, sql); }
    std::int64_t lastInsertId() const;
    int changes() const;

private:
    sqlite3* m_db = nullptr;
    std::recursive_mutex m_mutex;
};

// Commits when committed, otherwise rolls back as it goes out of scope (also
// when a statement threw).
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();

private:
    SqliteDatabase& m_db;
    bool m_done = false;
};
