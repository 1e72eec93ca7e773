#pragma once

// Inside the engine only.

#include "recordset.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <string>

// A page cache large enough for the bulk work of one transaction on a large family (Mend all, undoing
// Database > New), whose changes are then written back at its commit rather than in the middle; the
// connection's own size is back afterwards.
class LargerCache
{
public:
    // kib: the size, in KiB.
    explicit LargerCache(Database& db, int kib = 65536) : m_db(db)
    {
        m_kept = m_db.sql().execAndGet("PRAGMA cache_size").getInt();
        m_db.sql().exec("PRAGMA cache_size = -" + std::to_string(kib));
    }
    ~LargerCache()
    {
        // Called directly, since a destructor must not throw. This statement does not fail in practice,
        // and if it did the cache would only stay larger.
        sqlite3_exec(m_db.sql().getHandle(), ("PRAGMA cache_size = " + std::to_string(m_kept)).c_str(),
                     nullptr, nullptr, nullptr);
    }
    LargerCache(const LargerCache&) = delete;
    LargerCache& operator=(const LargerCache&) = delete;

private:
    Database& m_db;
    int m_kept;
};
