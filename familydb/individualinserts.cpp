#include "individualinserts.h"

#include "errors.h"
#include "recordlayout.h"
#include "storage.h"

#include <QScopeGuard>
#include <QStringList>
#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

static_assert(LayoutFieldCount <= 64, "one bit for each field written");

namespace
{

// Most texts are ASCII: copied unit by unit, without a UTF-8 copy of their own. -1 for any other text.
qsizetype appendAscii(char* out, const QString& text)
{
    const QChar* in = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (in[i].unicode() >= 0x80) return -1;
        out[i] = static_cast<char>(in[i].unicode());
    }
    return text.size();
}

} // namespace

IndividualInserts::IndividualInserts(Database& db, const Recordset& layout)
    : m_db(db), m_values(LayoutFieldCount)
{
    for (int p = 0; p < LayoutFieldCount; ++p) {
        m_names.push_back(quoted(layout.FieldName(p)));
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
    if (value) return set(position, *value);
    if (position < 0 || position >= LayoutFieldCount) throw NoSuchField();
    m_set |= std::uint64_t(1) << position;
    m_values[position] = {};
}

void IndividualInserts::set(int position, const QString& text)
{
    if (position < 0 || position >= LayoutFieldCount) throw NoSuchField();
    m_set |= std::uint64_t(1) << position;
    // At most three bytes of UTF-8 for each UTF-16 unit.
    const qsizetype room = m_used + 3 * text.size();
    if (room > static_cast<qsizetype>(m_bytes.size()))
        m_bytes.resize(std::max<std::size_t>(room, 2 * m_bytes.size()));
    qsizetype size = appendAscii(m_bytes.data() + m_used, text);
    if (size < 0) {
        // As QString writes UTF-8, an unpaired surrogate included.
        const QByteArray utf8 = text.toUtf8();
        std::memcpy(m_bytes.data() + m_used, utf8.constData(), utf8.size());
        size = utf8.size();
    }
    m_values[position] = {m_used, size};
    m_used += size;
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
    // Every parameter is Null from the last row's clearing (or the preparing) on: only texts are bound.
    const auto cleared = qScopeGuard([&] {
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    });
    int k = 0;
    for (int p = 0; p < LayoutFieldCount; ++p) {
        if (!(fields >> p & 1)) continue;
        ++k;
        const Span value = m_values[p];
        if (!(m_set >> p & 1) || value.at < 0) continue;
        // The bytes stay put until the step below has copied them into the row.
        // An empty text needs a pointer all the same, or it is bound as Null.
        const char* bytes = value.size > 0 ? m_bytes.data() + value.at : "";
        if (const int rc = sqlite3_bind_text(insert, k, bytes, static_cast<int>(value.size), SQLITE_STATIC);
            rc != SQLITE_OK)
            throw sqliteError(sqlite3_db_handle(insert), rc);
    }
    m_set = 0;
    m_used = 0;
    sqlite3* h = sqlite3_db_handle(insert);
    if (const int rc = sqlite3_step(insert); rc != SQLITE_DONE) throw sqliteError(h, rc);
    return sqlite3_last_insert_rowid(h);
}
