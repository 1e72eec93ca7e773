/*
 * Writes chosen columns of one Individual row through UPDATE statements kept in a map keyed by the
 * column bit mask. The first write with a mask prepares its statement; later ones only bind, step
 * and reset it, and the map's deleter finalizes them.
 */
#include "rowupdates.h"

#include "history.h"
#include "recordlayout.h"
#include "recordset.h"
#include "rename.h"
#include "storage.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

RowUpdates::RowUpdates(Database& db) : m_db(db) {}

RowUpdates::~RowUpdates() = default;

void RowUpdates::Finalize::operator()(sqlite3_stmt* s) const
{
    sqlite3_finalize(s);
}

void RowUpdates::write(long long rowid, std::uint64_t columns, const std::optional<std::string_view>* values)
{
    sqlite3* handle = m_db.sql().getHandle();
    auto& update = m_updates[columns];
    // A failed prepare leaves an empty entry, so the next write with this mask tries again.
    if (!update) {
        const QStringList names = ColumnNames(m_db);
        QStringList sets;
        for (int p = 0; p < LayoutFieldCount; ++p) {
            if (columns >> p & 1) sets << quoted(names[p]) + QStringLiteral(" = ?");
        }
        const QByteArray sql =
            QStringLiteral("UPDATE Individual SET %1 WHERE rowid = ?").arg(sets.join(u',')).toUtf8();
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(handle, sql.constData(), static_cast<int>(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        if (rc != SQLITE_OK) throw sqliteError(handle, rc);
        update.reset(s);
    }
    sqlite3_stmt* s = update.get();
    int k = 1;
    for (int p = 0; p < LayoutFieldCount; ++p) {
        // Values are packed, not indexed by position: mask 0b101 takes values[0] for position 0
        // and values[1] for position 2, then the rowid is parameter 3.
        if (!(columns >> p & 1)) continue;
        const std::optional<std::string_view>& value = *values++;
        if (value)
            // An empty text is no Null: its pointer must not be null.
            sqlite3_bind_text(s, k++, value->empty() ? "" : value->data(), static_cast<int>(value->size()),
                              SQLITE_STATIC);
        else
            sqlite3_bind_null(s, k++);
    }
    sqlite3_bind_int64(s, k, rowid);
    const UpdatedColumns only(m_db, columns);
    const int rc = sqlite3_step(s);
    // Reset before the check, so that a failed step also leaves the statement ready for the next
    // write.
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) throw sqliteError(handle, rc);
}
