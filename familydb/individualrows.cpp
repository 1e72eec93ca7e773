#include "individualrows.h"

#include "storage.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace
{

std::string selectSql(const Recordset& layout, const std::vector<int>& positions)
{
    std::string sql = "SELECT rowid";
    for (const int position : positions)
        sql += ", " + quoted(layout.FieldName(position)).toStdString();
    return sql + " FROM Individual ORDER BY rowid";
}

} // namespace

void IndividualRows::Finalize::operator()(sqlite3_stmt* s) const
{
    sqlite3_finalize(s);
}

IndividualRows::IndividualRows(Database& db, const Recordset& layout, const std::vector<int>& positions)
    : m_db(db.sql().getHandle())
{
    const std::string sql = selectSql(layout, positions);
    sqlite3_stmt* select = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &select, nullptr);
    m_select.reset(select);
    if (rc != SQLITE_OK) throw sqliteError(m_db, rc);
}

IndividualRows::~IndividualRows() = default;

bool IndividualRows::next()
{
    const int rc = sqlite3_step(m_select.get());
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) throw sqliteError(m_db, rc);
    // A damaged table can answer with a rowid that does not move forward; walking on would never end.
    const BookmarkValue rowid = sqlite3_column_int64(m_select.get(), 0);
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

// Most slots of a row are Null: told without making a column of them.
FieldValue IndividualRows::value(int k) const
{
    const auto bytes = text(k);
    if (!bytes) return std::nullopt;
    return QString::fromUtf8(*bytes);
}

std::optional<QByteArrayView> IndividualRows::text(int k) const
{
    sqlite3_stmt* row = m_select.get();
    if (sqlite3_column_type(row, k + 1) == SQLITE_NULL) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, k + 1));
    // Text that SQLite has no memory for reads as empty, as SQLiteCpp reads it.
    if (!text) return QByteArrayView("", 0);
    return QByteArrayView(text, sqlite3_column_bytes(row, k + 1));
}

std::pair<long long, long long> RowidRange(Database& db)
{
    SQLite::Statement bounds(db.sql(),
                             "SELECT (SELECT min(rowid) FROM Individual), (SELECT max(rowid) FROM Individual)");
    bounds.executeStep();
    return {bounds.getColumn(0).getInt64(), bounds.getColumn(1).getInt64()};
}
