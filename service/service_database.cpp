/*
 * Creates the SIP server's and the service's tables in one SQLite file. When the account table is
 * empty, it also fills the file with demo accounts, a contact book and prepaid cards.
 * prepareServiceDatabase holds the database lock and runs everything in a single immediate
 * transaction, so the schema and the seed data appear together or not at all. Every CREATE uses IF
 * NOT EXISTS and the version rows use INSERT OR IGNORE, so the schema part adds only what is
 * missing. Seeding depends only on the account count, not on the cards or subscribers already
 * present.
 */
#include "service_database.h"

#include "account_store.h"
#include "calendar.h"
#include "contact_store.h"

#include <cstdio>

namespace {
// The SIP server's own layout (kamailio auth_db, table version 7).
constexpr char kSipSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS version (
    id INTEGER PRIMARY KEY NOT NULL,
    table_name VARCHAR(32) NOT NULL,
    table_version INTEGER DEFAULT 0 NOT NULL,
    CONSTRAINT version_table_name_idx UNIQUE (table_name)
);
INSERT OR IGNORE INTO version (table_name, table_version) VALUES ('version', 1);
CREATE TABLE IF NOT EXISTS subscriber (
    id INTEGER PRIMARY KEY NOT NULL,
    username VARCHAR(64) DEFAULT '' NOT NULL,
    domain VARCHAR(64) DEFAULT '' NOT NULL,
    password VARCHAR(64) DEFAULT '' NOT NULL,
    ha1 VARCHAR(128) DEFAULT '' NOT NULL,
    ha1b VARCHAR(128) DEFAULT '' NOT NULL,
    CONSTRAINT subscriber_account_idx UNIQUE (username, domain)
);
CREATE INDEX IF NOT EXISTS subscriber_username_idx ON subscriber (username);
INSERT OR IGNORE INTO version (table_name, table_version) VALUES ('subscriber', 7);
)sql";

// Balances are kept in fen, cards and recharges in whole yuan; card.used_by stays NULL until the
// card is claimed.
constexpr char kServiceSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS account (
    uid INTEGER PRIMARY KEY,
    phone TEXT NOT NULL UNIQUE,
    password TEXT NOT NULL,
    agent_id TEXT NOT NULL DEFAULT '',
    user_type INTEGER NOT NULL DEFAULT 0,
    balance_fen INTEGER NOT NULL DEFAULT 0,
    valid_until TEXT NOT NULL,
    frozen INTEGER NOT NULL DEFAULT 0,
    package TEXT NOT NULL DEFAULT '',
    package_start TEXT NOT NULL DEFAULT '',
    package_end TEXT NOT NULL DEFAULT '',
    package_minutes_left INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS contact (
    id INTEGER PRIMARY KEY,
    uid INTEGER NOT NULL REFERENCES account (uid),
    username TEXT NOT NULL,
    phone TEXT NOT NULL,
    cornet TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS contact_uid_idx ON contact (uid);
CREATE TABLE IF NOT EXISTS card (
    cardno TEXT PRIMARY KEY,
    cardpwd TEXT NOT NULL,
    paytype TEXT NOT NULL,
    value_yuan INTEGER NOT NULL,
    used_by INTEGER REFERENCES account (uid),
    used_at TEXT
);
CREATE TABLE IF NOT EXISTS recharge (
    id INTEGER PRIMARY KEY,
    uid INTEGER NOT NULL REFERENCES account (uid),
    time TEXT NOT NULL,
    paytype TEXT NOT NULL,
    goodstype TEXT NOT NULL,
    money_yuan INTEGER NOT NULL,
    cardno TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS update_package (
    version TEXT PRIMARY KEY,
    published TEXT NOT NULL,
    data BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS network_call (
    id INTEGER PRIMARY KEY,
    uid INTEGER NOT NULL REFERENCES account (uid),
    time TEXT NOT NULL,
    called TEXT NOT NULL,
    kind TEXT NOT NULL,
    seconds INTEGER NOT NULL,
    package_minutes INTEGER NOT NULL,
    charge_fen INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS forced_result (
    path TEXT PRIMARY KEY,
    result TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS dialback (
    id INTEGER PRIMARY KEY,
    uid INTEGER NOT NULL REFERENCES account (uid),
    phone TEXT NOT NULL,
    called TEXT NOT NULL,
    requested TEXT NOT NULL,
    state TEXT NOT NULL
);
)sql";

// Every demo account and its SIP subscriber row get this same password.
constexpr char kDemoPassword[] = "123456";

struct DemoAccount
{
    std::int64_t uid;
    const char* phone;
    int userType;
    std::int64_t balanceFen;
    int validDays; // from today; negative: expired
    bool frozen;
    // When true, the account starts mid-package: 10 days in, 20 days left and 420 minutes.
    bool package;
};

// Besides plain accounts these cover user type 0, an expiry of yesterday (validDays -1), a frozen
// account and a zero balance; only the first account has a package and a contact book.
constexpr DemoAccount kDemoAccounts[] = {
    {100001, "13800000001", 1, 10000, 365, false, true},
    {100002, "13800000002", 1, 2550, 365, false, false},
    {100003, "13800000003", 0, 500, 30, false, false},
    {100004, "13800000004", 1, 800, -1, false, false},
    {100005, "13800000005", 1, 5000, 365, true, false},
    {100006, "13800000006", 1, 0, 365, false, false},
};

struct DemoContact
{
    const char* username;
    const char* phone;
};

// The first demo subscriber's book: the other subscribers and the numbers of
// the network simulator.
constexpr DemoContact kDemoContacts[] = {
    {"张三", "13800000002"},     {"李四", "13800000003"},   {"回声测试", "02000000002"},
    {"忙音测试", "02000000003"}, {"提示音", "02000000001"}, {"聊天助手", "900900"},
};

// Prepaid cards: type code, number length, password length.
struct DemoCardType
{
    const char* payType;
    int numberLength;
    int passwordLength;
};

// Three types with six values each give 18 cards; the card number and the password both come from
// demoCardDigits, each at its own length.
constexpr DemoCardType kDemoCardTypes[] = {{"29", 17, 18}, {"36", 15, 19}, {"98", 21, 6}};
// Indexed by card index minus one, so index 1 is a 30-yuan card and index 6 a 100-yuan one.
constexpr int kDemoCardValues[] = {30, 50, 100, 300, 50, 100};

// Type code, zeros, and the two-digit card index: "29" "0000000000000" "01".
std::string demoCardDigits(const char* payType, int length, int index)
{
    // Three bytes hold the two digits and the terminating NUL.
    char suffix[3];
    std::snprintf(suffix, sizeof suffix, "%02d", index);
    std::string digits = payType;
    // The zeros fill whatever the type code and the two index digits leave: "98" at length 6 and
    // index 1 gives "98", "00", "01", that is "980001".
    digits.append(static_cast<std::size_t>(length) - digits.size() - 2, '0');
    return digits + suffix;
}

void seedAccounts(SqliteDatabase& db)
{
    for (const DemoAccount& demo : kDemoAccounts) {
        db.prepare("INSERT INTO account (uid, phone, password, user_type, balance_fen, "
                   "valid_until, frozen, package, package_start, package_end, "
                   "package_minutes_left) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(1, demo.uid)
            .bind(2, demo.phone)
            .bind(3, kDemoPassword)
            .bind(4, std::int64_t(demo.userType))
            .bind(5, demo.balanceFen)
            .bind(6, dateText(demo.validDays))
            .bind(7, std::int64_t(demo.frozen))
            .bind(8, demo.package ? "product:18" : "")
            .bind(9, demo.package ? dateText(-10) : "")
            .bind(10, demo.package ? dateText(20) : "")
            .bind(11, std::int64_t(demo.package ? 420 : 0))
            .run();
        // The SIP login is the phone number; INSERT OR REPLACE overwrites an existing subscriber
        // with that name in the default domain instead of failing on the unique key.
        db.prepare("INSERT OR REPLACE INTO subscriber (username, password) VALUES (?, ?)")
            .bind(1, demo.phone)
            .bind(2, kDemoPassword)
            .run();
    }
    ContactStore contacts(db);
    for (const DemoContact& contact : kDemoContacts) {
        const std::string phone = contact.phone;
        // Every demo contact goes into the first account's book. The cornet is the phone's last
        // four digits, so "900900" gets "0900".
        contacts.add(kDemoAccounts[0].uid,
                     {0, contact.username, phone, phone.substr(phone.size() - 4)});
    }
}

void seedCards(SqliteDatabase& db)
{
    for (const DemoCardType& type : kDemoCardTypes) {
        // index runs from 1 to 6, so demoCardDigits receives two-digit suffixes from "01" upwards.
        for (int index = 1; index <= int(std::size(kDemoCardValues)); ++index) {
            db.prepare(
                  "INSERT INTO card (cardno, cardpwd, paytype, value_yuan) VALUES (?, ?, ?, ?)")
                .bind(1, demoCardDigits(type.payType, type.numberLength, index))
                .bind(2, demoCardDigits(type.payType, type.passwordLength, index))
                .bind(3, type.payType)
                .bind(4, std::int64_t(kDemoCardValues[index - 1]))
                .run();
        }
    }
}
} // namespace

void prepareServiceDatabase(SqliteDatabase& db)
{
    auto lock = db.lock();
    // BEGIN IMMEDIATE takes the write lock at once, so a second run of this code on the same file
    // waits here and then finds the accounts already present.
    SqliteTransaction transaction(db);
    db.exec(kSipSchema);
    db.exec(kServiceSchema);
    bool empty = false;
    {
        // Scoped so the counting statement is finalized before the seeding and the commit.
        auto count = db.prepare("SELECT COUNT(*) FROM account");
        count.step();
        empty = count.number(0) == 0;
    }
    if (empty) {
        seedAccounts(db);
        seedCards(db);
    }
    transaction.commit();
}
