/*
 * Stores each subscriber's contacts as rows of the contact table, and every method holds the
 * database lock.
 */
#include "contact_store.h"

std::vector<Contact> ContactStore::list(std::int64_t uid)
{
    auto lock = m_db.lock();
    auto query =
        m_db.prepare("SELECT id, username, phone, cornet FROM contact WHERE uid = ? ORDER BY id");
    query.bind(1, uid);
    std::vector<Contact> contacts;
    while (query.step())
        contacts.push_back({query.number(0), query.text(1), query.text(2), query.text(3)});
    return contacts;
}

std::int64_t ContactStore::add(std::int64_t uid, const Contact& contact)
{
    auto lock = m_db.lock();
    m_db.prepare("INSERT INTO contact (uid, username, phone, cornet) VALUES (?, ?, ?, ?)")
        .bind(1, uid)
        .bind(2, contact.username)
        .bind(3, contact.phone)
        .bind(4, contact.cornet)
        .run();
    return m_db.lastInsertId();
}

bool ContactStore::edit(std::int64_t uid, const Contact& contact)
{
    auto lock = m_db.lock();
    // Matching uid as well as id keeps a subscriber from changing another subscriber's contact.
    // changes() then tells whether any row matched.
    m_db.prepare("UPDATE contact SET username = ?, phone = ?, cornet = ? WHERE id = ? AND uid = ?")
        .bind(1, contact.username)
        .bind(2, contact.phone)
        .bind(3, contact.cornet)
        .bind(4, contact.id)
        .bind(5, uid)
        .run();
    return m_db.changes() > 0;
}

bool ContactStore::remove(std::int64_t uid, std::int64_t id)
{
    auto lock = m_db.lock();
    // As in edit, the uid condition limits deletion to the subscriber's own contacts.
    m_db.prepare("DELETE FROM contact WHERE id = ? AND uid = ?").bind(1, id).bind(2, uid).run();
    return m_db.changes() > 0;
}

int ContactStore::count(std::int64_t uid)
{
    auto lock = m_db.lock();
    auto query = m_db.prepare("SELECT COUNT(*) FROM contact WHERE uid = ?");
    // COUNT(*) always yields exactly one row, so the result of step need not be checked.
    query.bind(1, uid).step();
    return static_cast<int>(query.number(0));
}
