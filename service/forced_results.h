#pragma once

#include "sqlite_database.h"

#include <optional>
#include <string>

// Results an endpoint is told to answer whatever it is asked, so that a test
// can reach the branches of a real service fault ("后台程序错误" and the
// like). Set from the command line; empty unless someone sets one.
class ForcedResults
{
public:
    explicit ForcedResults(SqliteDatabase& db) : m_db(db) {}

    std::optional<std::string> forPath(const std::string& path);
    // An empty result lifts the path's forced result.
    void set(const std::string& path, const std::string& result);

private:
    SqliteDatabase& m_db;
};
