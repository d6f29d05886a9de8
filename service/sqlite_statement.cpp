/*
 * Wraps one prepared SQLite statement. Values are bound by 1-based index, rows are stepped
 * through, and columns are read by 0-based index; the statement is finalized on destruction.
 */
#include "sqlite_statement.h"

#include <sqlite3.h>
#include <stdexcept>

namespace {
[[noreturn]] void fail(sqlite3* db, const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}
} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : m_db(db)
{
    // The length is passed, so the view need not be NUL-terminated; only the first SQL statement
    // in it is compiled.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr) !=
        SQLITE_OK)
        fail(db, "prepare");
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as timeText() can be bound
    // and dropped at once.
    if (sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t number)
{
    if (sqlite3_bind_int64(m_statement, index, number) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, std::string_view bytes)
{
    if (sqlite3_bind_blob64(m_statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

// Any result other than a row or done throws, such as busy after the timeout or a constraint
// failure.
bool SqliteStatement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    fail(m_db, "step");
}

void SqliteStatement::run()
{
    // Steps until SQLITE_DONE, skipping any rows the statement returns.
    while (step()) {
    }
}

std::string SqliteStatement::text(int column) const
{
    // The blob accessor gives the stored bytes for text columns too, embedded zero bytes included.
    // The size is read after the pointer, the order SQLite documents, and NULL gives nullptr and
    // so an empty string.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

std::int64_t SqliteStatement::number(int column) const
{
    // NULL reads as 0, so a caller that must tell NULL from zero uses isNull.
    return sqlite3_column_int64(m_statement, column);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}
