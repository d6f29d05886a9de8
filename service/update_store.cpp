/*
 * Keeps update packages as zip blobs keyed by version text and finds the newest one above a
 * client's version. Versions compare numerically part by part, and both missing trailing parts and
 * non-numeric parts count as zero. Each database method takes the lock for its single statement.
 */
#include "update_store.h"

#include "calendar.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {
std::vector<long> versionParts(const std::string& version)
{
    std::vector<long> parts;
    std::size_t start = 0;
    // The <= lets a trailing dot yield one more empty part: "1." gives [1, 0], and "" gives [0].
    while (start <= version.size()) {
        const std::size_t dot = std::min(version.find('.', start), version.size());
        const std::string part = version.substr(start, dot - start);
        // Parts of 10 or more digits count as zero, which keeps std::stol within the range of
        // long.
        const bool numeric =
            !part.empty() && part.size() < 10 &&
            std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); });
        parts.push_back(numeric ? std::stol(part) : 0);
        start = dot + 1;
    }
    return parts;
}
} // namespace

int UpdateStore::compareVersions(const std::string& a, const std::string& b)
{
    std::vector<long> left = versionParts(a);
    std::vector<long> right = versionParts(b);
    const std::size_t size = std::max(left.size(), right.size());
    // Padding with zeros makes "1.2" equal to "1.2.0". The vectors then compare lexicographically,
    // so "1.10" is above "1.9".
    left.resize(size);
    right.resize(size);
    return left < right ? -1 : (left > right ? 1 : 0);
}

bool UpdateStore::isVersion(const std::string& text)
{
    // Up to 20 characters of digits and dots, starting with a digit; "1..2" and "1." also pass.
    return !text.empty() && text.size() <= 20 &&
           std::isdigit(static_cast<unsigned char>(text[0])) &&
           std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}

void UpdateStore::publish(const std::string& version, const std::string& zipBytes)
{
    auto lock = m_db.lock();
    // Publishing the same version text again replaces its package and its publish time.
    m_db.prepare(
            "INSERT OR REPLACE INTO update_package (version, published, data) VALUES (?, ?, ?)")
        .bind(1, version)
        .bind(2, timeText())
        .bindBlob(3, zipBytes)
        .run();
}

std::optional<std::string> UpdateStore::newerThan(const std::string& version)
{
    auto lock = m_db.lock();
    auto query = m_db.prepare("SELECT version FROM update_package");
    std::optional<std::string> newest;
    while (query.step()) {
        const std::string candidate = query.text(0);
        // Compares against the best so far or, until one is found, the client's version, so only a
        // strictly newer version is returned. Among equal versions such as "1.2" and "1.2.0", the
        // first row read wins.
        if (compareVersions(candidate, newest.value_or(version)) > 0)
            newest = candidate;
    }
    return newest;
}

std::optional<std::string> UpdateStore::package(const std::string& version)
{
    auto lock = m_db.lock();
    auto query = m_db.prepare("SELECT data FROM update_package WHERE version = ?");
    if (!query.bind(1, version).step())
        return std::nullopt;
    // The blob's bytes come back unchanged, zero bytes included.
    return query.text(0);
}
