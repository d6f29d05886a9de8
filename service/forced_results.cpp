/*
 * Reads and sets forced results in the forced_result table, one row per path.
 */
#include "forced_results.h"

std::optional<std::string> ForcedResults::forPath(const std::string& path)
{
    auto lock = m_db.lock();
    auto query = m_db.prepare("SELECT result FROM forced_result WHERE path = ?");
    if (!query.bind(1, path).step())
        return std::nullopt;
    return query.text(0);
}

void ForcedResults::set(const std::string& path, const std::string& result)
{
    auto lock = m_db.lock();
    // An empty result deletes the row, so set never stores an empty result.
    if (result.empty()) {
        m_db.prepare("DELETE FROM forced_result WHERE path = ?").bind(1, path).run();
        return;
    }
    m_db.prepare("INSERT OR REPLACE INTO forced_result (path, result) VALUES (?, ?)")
        .bind(1, path)
        .bind(2, result)
        .run();
}
