// The check's reading of the family file: one scan of the rows into its records and names.

#include "familycheck.h"
#include "familycheckparts.h"

#include "calendar.h"
#include "relations.h"
#include "rename.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <future>

using namespace checkparts;

namespace
{

// The column's text; nullopt for Null. The scan reads some fifty million columns this way.
std::optional<std::string_view> field(const SQLite::Statement& row, int column)
{
    const SQLite::Column c = row.getColumn(column);
    const char* t = c.getText(nullptr);
    if (!t) return std::nullopt;
    return std::string_view(t, static_cast<std::size_t>(c.getBytes()));
}

std::uint32_t digits(std::string_view t, std::size_t from, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (t[i] < '0' || t[i] > '9') return UINT32_MAX;
        value = value * 10 + static_cast<std::uint32_t>(t[i] - '0');
    }
    return value;
}

} // namespace

std::uint32_t checkparts::dateOf(std::optional<std::string_view> text)
{
    if (!text) return 0;
    const std::string_view t = *text;
    if (t.size() == 10 && t[4] == '-' && t[7] == '-') {
        const std::uint32_t y = digits(t, 0, 4), m = digits(t, 5, 2), d = digits(t, 8, 2);
        if (y != UINT32_MAX && m != UINT32_MAX && d != UINT32_MAX &&
            QDate::isValid(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)) && y >= 100)
            return y * Years + m * 100 + d;
    }
    const std::optional<QDate> date =
        ParseDate(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
    return date ? dateNumber(*date) : 0;
}

namespace
{

std::uint8_t sexOf(std::string_view sex)
{
    // The sex box stores one of these two; anything else is looked at more closely.
    if (sex == "Male") return Male;
    if (sex == "Female") return Female;
    const QString s = QString::fromUtf8(sex.data(), static_cast<qsizetype>(sex.size())).trimmed();
    if (s.compare(QLatin1String("Male"), Qt::CaseInsensitive) == 0) return Male;
    if (s.compare(QLatin1String("Female"), Qt::CaseInsensitive) == 0) return Female;
    return s.isEmpty() ? 0 : SexUnreadable;
}

// Columns of the scan, after rowid.
enum ScanColumn { ColName = 1, ColSex, ColBirth, ColDeath, ColFather, ColMother, ColSpouses };
constexpr int ColChildren = ColSpouses + 3 * SpouseCapacity;
constexpr int ColSiblings = ColChildren + ChildCapacity;
} // namespace

void FamilyCheck::read(Database& db, const std::function<void(int)>& progress)
{
    const QStringList names = ColumnNames(db);
    const auto column = [&](int position) { return quoted(names[position]); };
    const auto named = [&](const char* field) {
        for (int i = 0; i < names.size(); ++i) {
            if (names[i].compare(QLatin1String(field), Qt::CaseInsensitive) == 0) return column(i);
        }
        throw NoSuchField();
    };
    QStringList columns{QStringLiteral("rowid")};
    for (const NamedField& field : {NameField, SexField, BirthDayField, DeathDayField})
        columns << named(field.name);
    columns << column(FatherPosition) << column(MotherPosition);
    for (int i = 0; i < SpouseCapacity; ++i)
        columns << column(SpouseSlots.base + i) << column(periodStartPosition(i))
                << column(periodEndPosition(i));
    for (const Relation relation : {Relation::Children, Relation::Siblings}) {
        for (int slot = slotRange(relation).base; slot <= slotRange(relation).last; ++slot)
            columns << column(slot);
    }
    long long lastRowid = 1;
    {
        SQLite::Statement last(db.sql(), "SELECT max(rowid) FROM Individual");
        if (last.executeStep()) lastRowid = std::max<long long>(1, last.getColumn(0).getInt64());
    }
    // Room for the records and their relatives as many as the rowids suggest, and for the lists that
    // Mend all writes anew after them, so that the vectors are not copied as they grow: room never
    // used costs address space only.
    const auto expected = static_cast<std::size_t>(std::min(lastRowid, 1LL << 22));
    m_records.reserve(expected);
    m_relatives.reserve(12 * expected);
    // One view of the file for the whole pass.
    Transaction view(db, Transaction::Kind::Read);
    SQLite::Statement rows(
        db.sql(),
        QStringLiteral("SELECT %1 FROM Individual ORDER BY rowid").arg(columns.join(u',')).toStdString());
    // The reading is shared with a second thread: this one steps through the rows and copies the
    // fields read into a batch, the other makes the records of the batch before. A relation is read
    // up to its first Null slot; the fields not read are Null in the batch.
    constexpr int Fields = ColSiblings + SiblingCapacity;
    constexpr std::size_t BatchRows = 4096;
    Batch filling, taken;
    std::future<void> making;
    const auto copy = [&](int col) {
        const std::optional<std::string_view> t = field(rows, col);
        const std::size_t at = static_cast<std::size_t>(filling.rowids.size() - 1) * Fields + col;
        filling.at[at] = static_cast<std::uint32_t>(filling.text.size());
        filling.size[at] = t ? static_cast<std::int32_t>(t->size()) : -1;
        if (t) filling.text.append(*t);
        return t.has_value();
    };
    while (rows.executeStep()) {
        if (filling.rowids.empty()) {
            filling.at.assign(BatchRows * Fields, 0);
            filling.size.assign(BatchRows * Fields, -1);
        }
        filling.rowids.push_back(rows.getColumn(0).getInt64());
        for (int col = ColName; col < ColSpouses; ++col)
            copy(col);
        int s = 0;
        for (; s < SpouseCapacity && copy(ColSpouses + 3 * s); ++s) {
            copy(ColSpouses + 3 * s + 1);
            copy(ColSpouses + 3 * s + 2);
        }
        int c = 0;
        while (c < ChildCapacity && copy(ColChildren + c))
            ++c;
        int b = 0;
        while (b < SiblingCapacity && copy(ColSiblings + b))
            ++b;
        // Names after a list's first empty slot are not read; a mend that fills the slot must know.
        const auto after = [&](int empty, int capacity, int first, int stride) {
            for (int k = empty + 1; k < capacity; ++k) {
                if (!rows.isColumnNull(first + stride * k)) return true;
            }
            return false;
        };
        filling.hidden.push_back(static_cast<std::uint8_t>(
            (after(s, SpouseCapacity, ColSpouses, 3) ? SpousesHidden : 0) |
            (after(c, ChildCapacity, ColChildren, 1) ? ChildrenHidden : 0) |
            (after(b, SiblingCapacity, ColSiblings, 1) ? SiblingsHidden : 0)));
        if (filling.rowids.size() < BatchRows) continue;
        progress(static_cast<int>(filling.rowids.back() * 1000 / lastRowid));
        if (making.valid()) making.get();
        std::swap(filling, taken);
        filling.rowids.clear();
        filling.hidden.clear();
        filling.text.clear();
        making = std::async(std::launch::async, [this, &taken] { make(taken, Fields); });
    }
    if (making.valid()) making.get();
    make(filling, Fields);
    view.commit();
    m_placeholder = m_names.find(UnknownRelativeName);
    m_names.freeLookup();
    m_firstBearer.assign(m_names.size(), NoRecord);
    m_bearers.assign(m_names.size(), 0);
    for (std::uint32_t i = 0; i < m_records.size(); ++i) {
        const NameId n = m_records[i].name;
        if (m_firstBearer[n] == NoRecord) m_firstBearer[n] = i;
        if (m_bearers[n] < 2) ++m_bearers[n];
    }
    for (std::uint32_t i = 0; i < m_records.size(); ++i) {
        if (m_bearers[m_records[i].name] > 1) m_sharedBearers.emplace_back(m_records[i].name, i);
    }
    // Told once for every name here, rather than at each of its millions of mentions far apart.
    m_blank.assign(m_names.size(), false);
    for (NameId n = 0; n < m_names.size(); ++n)
        m_blank[n] = m_names.text(n).find_first_not_of(" \t") == std::string_view::npos;
    std::sort(m_sharedBearers.begin(), m_sharedBearers.end());
}

// The records of a batch, in order, with their names in the table: the names of one batch go in
// together, so that their lookups overlap.
void FamilyCheck::make(const Batch& batch, int fields)
{
    const auto at = [&](std::size_t row, int col) -> std::optional<std::string_view> {
        const std::size_t i = row * static_cast<std::size_t>(fields) + static_cast<std::size_t>(col);
        if (batch.size[i] < 0) return std::nullopt;
        return std::string_view(batch.text).substr(batch.at[i], static_cast<std::size_t>(batch.size[i]));
    };
    std::vector<std::string_view> texts;
    const std::uint32_t first = static_cast<std::uint32_t>(m_records.size());
    for (std::size_t row = 0; row < batch.rowids.size(); ++row) {
        const auto value = [&](int col) { return at(row, col); };
        const auto take = [&](int col) {
            const std::optional<std::string_view> t = value(col);
            if (t) texts.push_back(*t);
            return t.has_value();
        };
        Record r;
        r.rowid = batch.rowids[row];
        r.hidden = batch.hidden[row];
        texts.push_back(value(ColName).value_or(std::string_view()));
        if (const auto sex = value(ColSex)) r.sex = sexOf(*sex);
        r.birth = dateOf(value(ColBirth));
        r.death = dateOf(value(ColDeath));
        const auto father = value(ColFather);
        const auto mother = value(ColMother);
        if (father || mother) {
            // Any name but NoName: the place of the parents' names is taken.
            r.father = 0;
            texts.push_back(father.value_or(std::string_view()));
            texts.push_back(mother.value_or(std::string_view()));
        }
        r.relativesBegin = static_cast<std::uint32_t>(m_relatives.size());
        for (; r.spouses < SpouseCapacity && take(ColSpouses + 3 * r.spouses); ++r.spouses) {
            m_relatives.insert(m_relatives.end(), {NoName, dateOf(value(ColSpouses + 3 * r.spouses + 1)),
                                                   dateOf(value(ColSpouses + 3 * r.spouses + 2))});
        }
        while (r.children < ChildCapacity && take(ColChildren + r.children))
            ++r.children;
        while (r.siblings < SiblingCapacity && take(ColSiblings + r.siblings))
            ++r.siblings;
        m_relatives.resize(m_relatives.size() + r.children + r.siblings);
        m_records.push_back(r);
    }
    std::vector<NameId> ids(texts.size());
    m_names.intern(texts.data(), ids.data(), texts.size());
    std::size_t k = 0;
    for (std::uint32_t i = first; i < m_records.size(); ++i) {
        Record& r = m_records[i];
        r.name = ids[k++];
        if (r.father != NoName) {
            r.father = ids[k++];
            r.mother = ids[k++];
        }
        NameId* relatives = m_relatives.data() + r.relativesBegin;
        for (int s = 0; s < r.spouses; ++s)
            relatives[3 * s] = ids[k++];
        relatives += 3 * r.spouses;
        for (int j = 0; j < r.children + r.siblings; ++j)
            relatives[j] = ids[k++];
    }
}
