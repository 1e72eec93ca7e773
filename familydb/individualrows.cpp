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

IndividualRows::IndividualRows(Database& db, const Recordset& layout, const std::vector<int>& positions)
    : m_select(storage(
          [&] { return std::make_unique<SQLite::Statement>(db.sql(), selectSql(layout, positions)); }))
{
}

IndividualRows::~IndividualRows() = default;

bool IndividualRows::next()
{
    if (!storage([this] { return m_select->executeStep(); })) return false;
    // A damaged table can answer with a rowid that does not move forward; walking on would never end.
    const BookmarkValue rowid = m_select->getColumn(0).getInt64();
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
    if (m_select->isColumnNull(k + 1)) return std::nullopt;
    const SQLite::Column column = m_select->getColumn(k + 1);
    const char* text = column.getText();
    return QString::fromUtf8(text, column.getBytes());
}

std::optional<QByteArrayView> IndividualRows::text(int k) const
{
    if (m_select->isColumnNull(k + 1)) return std::nullopt;
    const SQLite::Column column = m_select->getColumn(k + 1);
    const char* text = column.getText();
    return QByteArrayView(text, column.getBytes());
}

std::pair<long long, long long> RowidRange(Database& db)
{
    SQLite::Statement bounds(db.sql(),
                             "SELECT (SELECT min(rowid) FROM Individual), (SELECT max(rowid) FROM Individual)");
    bounds.executeStep();
    return {bounds.getColumn(0).getInt64(), bounds.getColumn(1).getInt64()};
}
