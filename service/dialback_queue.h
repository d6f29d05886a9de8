#pragma once

#include "sqlite_database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Dialback
{
    std::int64_t id = 0;
    std::int64_t uid = 0;
    std::string phone;  // the subscriber, rung first
    std::string called; // the other party
    std::string requested;
    std::string state; // "queued", then what became of it
};

// Dial-back calls: the web API queues them, the network simulator places them
// and writes down how each ended.
class DialbackQueue
{
public:
    explicit DialbackQueue(SqliteDatabase& db) : m_db(db) {}

    std::int64_t enqueue(std::int64_t uid, const std::string& phone, const std::string& called);
    // The oldest queued call, marked as being placed.
    std::optional<Dialback> takeNext();
    void finish(std::int64_t id, const std::string& state);
    std::vector<Dialback> history(std::int64_t uid);

private:
    SqliteDatabase& m_db;
};
