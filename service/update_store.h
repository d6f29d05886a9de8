#pragma once

#include "sqlite_database.h"

#include <optional>
#include <string>

// Update packages published for the updater, newest version wins.
class UpdateStore
{
public:
    explicit UpdateStore(SqliteDatabase& db) : m_db(db) {}

    // Replaces a package already published under that version.
    void publish(const std::string& version, const std::string& zipBytes);
    // The newest published version above the given one.
    std::optional<std::string> newerThan(const std::string& version);
    std::optional<std::string> package(const std::string& version);

    // Numeric comparison part by part: "1.10" is above "1.9"; a missing or
    // non-numeric part counts as 0.
    static int compareVersions(const std::string& a, const std::string& b);
    static bool isVersion(const std::string& text);

private:
    SqliteDatabase& m_db;
};
