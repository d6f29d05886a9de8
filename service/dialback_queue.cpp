/*
 * Keeps dial-back requests in the dialback table as a queue. enqueue adds a 'queued' row, takeNext
 * claims the oldest one by setting it to 'placing', and finish writes its final state. history
 * reads a subscriber's latest 100 back, newest first.
 */
#include "dialback_queue.h"

#include "calendar.h"

std::int64_t DialbackQueue::enqueue(std::int64_t uid, const std::string& phone,
                                    const std::string& called)
{
    auto lock = m_db.lock();
    m_db.prepare("INSERT INTO dialback (uid, phone, called, requested, state) "
                 "VALUES (?, ?, ?, ?, 'queued')")
        .bind(1, uid)
        .bind(2, phone)
        .bind(3, called)
        .bind(4, timeText())
        .run();
    return m_db.lastInsertId();
}

std::optional<Dialback> DialbackQueue::takeNext()
{
    auto lock = m_db.lock();
    // The lock and the transaction cover both the select and the update, so two takers cannot
    // claim the same row.
    SqliteTransaction transaction(m_db);
    Dialback call;
    {
        auto query = m_db.prepare("SELECT id, uid, phone, called, requested FROM dialback "
                                  "WHERE state = 'queued' ORDER BY id LIMIT 1");
        // With nothing queued, the method returns before the commit, having changed nothing.
        if (!query.step())
            return std::nullopt;
        call = {query.number(0), query.number(1), query.text(2),
                query.text(3),   query.text(4),   "placing"};
    }
    // The braces above end the query object before this update runs.
    m_db.prepare("UPDATE dialback SET state = 'placing' WHERE id = ?").bind(1, call.id).run();
    transaction.commit();
    return call;
}

void DialbackQueue::finish(std::int64_t id, const std::string& state)
{
    auto lock = m_db.lock();
    m_db.prepare("UPDATE dialback SET state = ? WHERE id = ?").bind(1, state).bind(2, id).run();
}

std::vector<Dialback> DialbackQueue::history(std::int64_t uid)
{
    auto lock = m_db.lock();
    auto query = m_db.prepare("SELECT id, uid, phone, called, requested, state FROM dialback "
                              "WHERE uid = ? ORDER BY id DESC LIMIT 100");
    query.bind(1, uid);
    std::vector<Dialback> calls;
    while (query.step())
        calls.push_back({query.number(0), query.number(1), query.text(2), query.text(3),
                         query.text(4), query.text(5)});
    return calls;
}
