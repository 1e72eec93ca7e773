/*
 * Joins three counters, since data_version moves only for other connections' commits and
 * total_changes64 only for rows this connection itself changes.
 */
#include "filestamp.h"

#include "family.h"
#include "storage.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

FileStamp StampOf(Database& db)
{
    return storage([&db] {
        SQLite::Statement version(db.sql(), "PRAGMA data_version");
        version.executeStep();
        return FileStamp{FamilyFileOpenings(), version.getColumn(0).getInt64(),
                         static_cast<long long>(sqlite3_total_changes64(db.sql().getHandle()))};
    });
}
