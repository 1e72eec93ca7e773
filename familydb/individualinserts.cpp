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
// conversion to UTF-8; false, `out` unchanged, for a text with any other character. The test and the
// copy are separate loops over the whole text, which the compiler does many units at a time.
bool copyAscii(std::string& out, const QString& text)
{
    const auto* in = reinterpret_cast<const char16_t*>(text.constData());
    const auto size = static_cast<std::size_t>(text.size());
    char16_t high = 0;
    for (std::size_t i = 0; i < size; ++i)
        high |= in[i];
    if (high >= 0x80) return false;
    out.resize(size);
    char* to = out.data();
    for (std::size_t i = 0; i < size; ++i)
        to[i] = static_cast<char>(in[i]);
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

IndividualInserts::Prepared& IndividualInserts::statement(std::uint64_t fields)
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
        Prepared& prepared = statement(fields);
        SQLite::Statement& insert = prepared.statement;
        const auto reset = qScopeGuard([&] { insert.tryReset(); });
        // The texts are bound without a copy, since m_texts keeps them unchanged until the row is
        // written. Only the parameters that held a text for the row before and hold none now are made
        // Null again: clearing them all would touch every parameter of every row.
        const std::uint64_t texts = m_set & ~m_null;
        const std::uint64_t stale = prepared.texts & ~texts;
        prepared.texts = texts | stale; // until every binding is made, should one fail
        int k = 0;
        for (int p = 0; p < LayoutFieldCount; ++p) {
            if (!(fields >> p & 1)) continue;
            ++k;
            if (texts >> p & 1)
                insert.bindNoCopy(k, m_texts[static_cast<std::size_t>(p)]);
            else if (stale >> p & 1)
                insert.bind(k);
        }
        prepared.texts = texts;
        m_set = 0;
        insert.exec();
        return static_cast<BookmarkValue>(m_db.sql().getLastInsertRowid());
    });
}
