#pragma once

#include "sqlite_database.h"

#include <string>

// Creates the tables of the service (and the SIP server's "subscriber" table
// when it is missing) and, on a file without accounts, the demo data the
// README lists.
void prepareServiceDatabase(SqliteDatabase& db);
