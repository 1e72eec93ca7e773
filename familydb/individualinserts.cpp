#include "individualinserts.h"

#include "calendar.h"
#include "errors.h"
#include "recordlayout.h"
#include "storage.h"

#include <QStringList>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

static_assert(LayoutFieldCount <= 64, "one bit for each field written");

IndividualInserts::IndividualInserts(Database& db, const Recordset& layout)
    : m_db(db), m_values(LayoutFieldCount)
{
    for (int p = 0; p < LayoutFieldCount; ++p) {
        m_names.push_back(quoted(layout.FieldName(p)));
        m_dateField.push_back(layout.IsDateField(p));
    }
    const bool plain = storage([&] {
        SQLite::Statement columns(db.sql(), "PRAGMA table_xinfo(Individual)");
        for (int p = 0; p < LayoutFieldCount && columns.executeStep(); ++p) {
            if (!columns.isColumnNull(4) || columns.getColumn(6).getInt() != 0) return false;
        }
        return true;
    });
    if (plain) m_alwaysWritten = ~std::uint64_t(0) >> (64 - LayoutFieldCount);
}

IndividualInserts::~IndividualInserts() = default;

void IndividualInserts::set(int position, const FieldValue& value)
{
    if (position < 0 || position >= LayoutFieldCount) throw NoSuchField();
    m_set |= std::uint64_t(1) << position;
    if (!value)
        m_values[position].reset();
    else
        m_values[position] = (m_dateField[position] ? StoredDate(*value) : *value).toUtf8();
}

sqlite3_stmt* IndividualInserts::statement(std::uint64_t fields)
{
    const auto found = m_statements.find(fields);
    if (found != m_statements.end()) return found->second.get();
    QStringList names;
    for (int p = 0; p < LayoutFieldCount; ++p) {
        if (fields >> p & 1) names << m_names[p];
    }
    const QByteArray sql =
        (names.isEmpty() ? QStringLiteral("INSERT INTO Individual DEFAULT VALUES")
                         : QStringLiteral("INSERT INTO Individual (%1) VALUES (%2)")
                               .arg(names.join(QLatin1Char(',')),
                                    QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))))
            .toUtf8();
    sqlite3* h = m_db.sql().getHandle();
    sqlite3_stmt* prepared = nullptr;
    if (const int rc = sqlite3_prepare_v2(h, sql.constData(), -1, &prepared, nullptr); rc != SQLITE_OK)
        throw sqliteError(h, rc);
    return m_statements.emplace(fields, Statement(prepared, sqlite3_finalize)).first->second.get();
}

BookmarkValue IndividualInserts::insert()
{
    const std::uint64_t fields = m_set | m_alwaysWritten;
    sqlite3_stmt* insert = statement(fields);
    int k = 0;
    for (int p = 0; p < LayoutFieldCount; ++p) {
        if (!(fields >> p & 1)) continue;
        const std::optional<QByteArray>& value = m_values[p];
        // The bytes stay put until the step below has copied them into the row.
        const int rc = m_set >> p & 1 && value
                           ? sqlite3_bind_text(insert, ++k, value->constData(),
                                               static_cast<int>(value->size()), SQLITE_STATIC)
                           : sqlite3_bind_null(insert, ++k);
        if (rc != SQLITE_OK) throw sqliteError(sqlite3_db_handle(insert), rc);
    }
    m_set = 0;
    sqlite3* h = sqlite3_db_handle(insert);
    if (const int rc = sqlite3_step(insert); rc != SQLITE_DONE) {
        const StorageError error = sqliteError(h, rc);
        sqlite3_reset(insert);
        throw error;
    }
    sqlite3_reset(insert);
    return sqlite3_last_insert_rowid(h);
}
