/*
 * Wraps one SQLite connection and a transaction guard over it; failures to open or to execute
 * become std::runtime_error carrying SQLite's message.
 */
#include "sqlite_database.h"

#include <sqlite3.h>
#include <stdexcept>

namespace {
constexpr int kBusyTimeoutMs = 5000;
}

SqliteDatabase::SqliteDatabase(const std::string& path)
{
    // FULLMUTEX makes the connection serialise its own calls; the recursive mutex behind lock()
    // still groups several statements into one unit.
    if (sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, and that handle must be
        // closed; a null handle means none could be allocated.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
    // Lets a statement wait up to 5 seconds for another process's lock before it fails as busy.
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // foreign_keys is a per-connection setting and is off unless asked for, so it is set on every
    // open.
    exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close(m_db);
}

void SqliteDatabase::exec(std::string_view sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

std::int64_t SqliteDatabase::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteDatabase::changes() const
{
    return sqlite3_changes(m_db);
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : m_db(db)
{
    // IMMEDIATE takes the write lock at the start, so the busy timeout covers waiting for it and
    // no later write fails partway through the transaction.
    m_db.exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    if (!m_done) {
        try {
            m_db.exec("ROLLBACK");
        } catch (const std::exception&) {
            // Nothing was committed; the connection stays usable.
        }
    }
}

void SqliteTransaction::commit()
{
    m_db.exec("COMMIT");
    // Set only after COMMIT succeeded; a failed commit leaves m_done false, so the destructor
    // still rolls back.
    m_done = true;
}
