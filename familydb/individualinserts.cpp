#include "individualinserts.h"

#include "errors.h"
#include "recordlayout.h"
#include "storage.h"

#include <QScopeGuard>
#include <QStringList>
#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>

static_assert(LayoutFieldCount <= 64, "one bit for each field written");

namespace
{

// Copies an ASCII text straight into `out`, a byte for each code unit, which spares most texts a
// conversion to UTF-8. False for a text with any other character: `out` then holds only part of it,
// and the caller converts the text instead.
bool copyAscii(std::string& out, const QString& text)
{
    out.resize(static_cast<std::size_t>(text.size()));
    const QChar* in = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (in[i].unicode() >= 0x80) return false;
        out[static_cast<std::size_t>(i)] = static_cast<char>(in[i].unicode());
    }
    return true;
}

} // namespace

IndividualInserts::IndividualInserts(Database& db, const Recordset& layout)
    : m_db(db), m_texts(LayoutFieldCount)
{
    for (int p = 0; p < LayoutFieldCount; ++p)
        m_names.push_back(quoted(layout.FieldName(p)));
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
    m_null |= std::uint64_t(1) << position;
}

void IndividualInserts::set(int position, const QString& text)
{
    if (position < 0 || position >= LayoutFieldCount) throw NoSuchField();
    m_set |= std::uint64_t(1) << position;
    m_null &= ~(std::uint64_t(1) << position);
    std::string& out = m_texts[static_cast<std::size_t>(position)];
    if (!copyAscii(out, text)) {
        // As QString writes UTF-8, an unpaired surrogate included.
        const QByteArray utf8 = text.toUtf8();
        out.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    }
}

SQLite::Statement& IndividualInserts::statement(std::uint64_t fields)
{
    const auto found = m_statements.find(fields);
    if (found != m_statements.end()) return found->second;
    QStringList names;
    for (int p = 0; p < LayoutFieldCount; ++p) {
        if (fields >> p & 1) names << m_names[p];
    }
    const std::string sql =
        (names.isEmpty() ? QStringLiteral("INSERT INTO Individual DEFAULT VALUES")
                         : QStringLiteral("INSERT INTO Individual (%1) VALUES (%2)")
                               .arg(names.join(QLatin1Char(',')),
                                    QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))))
            .toStdString();
    return m_statements.try_emplace(fields, m_db.sql(), sql).first->second;
}

BookmarkValue IndividualInserts::insert()
{
    return storage([this] {
        const std::uint64_t fields = m_set | m_alwaysWritten;
        SQLite::Statement& insert = statement(fields);
        // Clearing the bindings after the last row (or preparing the statement) left every parameter
        // Null, so only the texts need binding. They are bound without a copy, since m_texts keeps them
        // unchanged until the row is written.
        const auto cleared = qScopeGuard([&] {
            insert.tryReset();
            insert.clearBindings();
        });
        const std::uint64_t texts = m_set & ~m_null;
        int k = 0;
        for (int p = 0; p < LayoutFieldCount; ++p) {
            if (!(fields >> p & 1)) continue;
            ++k;
            if (texts >> p & 1) insert.bindNoCopy(k, m_texts[static_cast<std::size_t>(p)]);
        }
        m_set = 0;
        insert.exec();
        return static_cast<BookmarkValue>(m_db.sql().getLastInsertRowid());
    });
}
