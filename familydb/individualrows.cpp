/*
 * Streams table Individual through one prepared SELECT: the constructor builds it, next() steps
 * it, and bookmark() and value() read from the row reached. The rowid is selected ahead of the
 * requested fields, for next() to check the order.
 */
#include "individualrows.h"

#include "storage.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

IndividualRows::IndividualRows(Database& db, const Recordset& layout, const std::vector<int>& positions)
    : m_select(nullptr, sqlite3_finalize)
{
    std::string sql = "SELECT rowid";
    for (const int position : positions)
        sql += ", " + quoted(layout.FieldName(position)).toStdString();
    sql += " FROM Individual ORDER BY rowid";
    sqlite3* h = db.sql().getHandle();
    sqlite3_stmt* statement = nullptr;
    // A failed prepare leaves the statement null, so throwing before m_select takes ownership
    // leaks nothing.
    if (const int rc = sqlite3_prepare_v2(h, sql.c_str(), -1, &statement, nullptr); rc != SQLITE_OK)
        throw sqliteError(h, rc);
    m_select.reset(statement);
}

IndividualRows::~IndividualRows() = default;

bool IndividualRows::next()
{
    const int rc = sqlite3_step(m_select.get());
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) throw sqliteError(sqlite3_db_handle(m_select.get()), rc);
    // A damaged table can answer with a rowid that does not move forward; walking on would never end.
    const BookmarkValue rowid = sqlite3_column_int64(m_select.get(), 0);
    // m_last is empty before the first row, so a first rowid of zero or below passes too.
    if (m_last && rowid <= *m_last)
        throw StorageError(SQLITE_CORRUPT, QStringLiteral("database disk image is malformed"));
    m_last = rowid;
    return true;
}

BookmarkValue IndividualRows::bookmark() const
{
    if (!m_last) throw NoCurrentRecord();
    return *m_last;
}

FieldValue IndividualRows::value(int k) const
{
    // Column 0 holds the rowid, so field 0 is column 1. The text is fetched before its byte count,
    // because fetching may convert the value and change its length.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_select.get(), k + 1));
    if (!text) return std::nullopt;
    return QString::fromUtf8(text, sqlite3_column_bytes(m_select.get(), k + 1));
}
