#include "familyrecords.h"

#include "errors.h"
#include "gedcomkept.h"
#include "individualrows.h"
#include "recordlayout.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <iterator>

bool operator==(const IndividualRecord::Spouse& a, const IndividualRecord::Spouse& b)
{
    return a.name == b.name && a.start == b.start && a.end == b.end;
}

namespace
{

// The fields a scan reads, by the parts asked for, each part's in a run of its own; -1 for a part not read.
struct ScanLayout {
    explicit ScanLayout(const Recordset& rs, RecordParts parts)
    {
        const auto add = [&](RecordPart part, const std::vector<int>& fields) {
            if (!parts.testFlag(part)) return -1;
            const int first = static_cast<int>(positions.size());
            positions.insert(positions.end(), fields.begin(), fields.end());
            return first;
        };
        const auto named = [&](const NamedField& field) { return rs.Position(QLatin1String(field.name)); };
        const auto fieldsOf = [](std::initializer_list<SlotRange> ranges) {
            std::vector<int> fields;
            for (const SlotRange range : ranges) {
                for (int p = range.base; p <= range.last; ++p)
                    fields.push_back(p);
            }
            return fields;
        };
        name = add(RecordPart::Name, {named(NameField)});
        sex = add(RecordPart::Sex, {named(SexField)});
        events = add(RecordPart::Events, {named(BirthDayField), named(BornPlaceField), named(DeathDayField),
                                          named(DeadPlaceField), named(RemarkField)});
        parents = add(RecordPart::Parents, {FatherPosition, MotherPosition});
        spouses =
            add(RecordPart::Spouses, fieldsOf({SpouseSlots, {FirstPeriodPosition, LastPeriodPosition}}));
        lists = add(RecordPart::ChildrenAndSiblings, fieldsOf({ChildSlots, SiblingSlots}));
    }
    std::vector<int> positions;
    int name, sex, events, parents, spouses, lists;
};

// A relation's slots by the reading rule: up to the first Null one.
QStringList relationOf(const IndividualRows& row, int first, SlotRange range)
{
    QStringList entries;
    for (int k = first; k < first + range.capacity(); ++k) {
        FieldValue entry = row.value(k);
        if (!entry) break;
        entries << std::move(*entry);
    }
    return entries;
}

IndividualRecord recordOf(const IndividualRows& row, const ScanLayout& layout)
{
    IndividualRecord r;
    if (layout.name >= 0) r.name = row.value(layout.name).value_or(QString());
    if (layout.sex >= 0) r.sex = row.value(layout.sex);
    if (layout.events >= 0) {
        FieldValue* events[] = {&r.birthDay, &r.bornPlace, &r.deathDay, &r.deadPlace, &r.remark};
        for (int k = 0; k < static_cast<int>(std::size(events)); ++k)
            *events[k] = row.value(layout.events + k);
    }
    if (layout.parents >= 0) {
        r.father = row.value(layout.parents);
        r.mother = row.value(layout.parents + 1);
    }
    if (layout.spouses >= 0) {
        const int periods = layout.spouses + SpouseSlots.capacity();
        const QStringList spouses = relationOf(row, layout.spouses, SpouseSlots);
        for (int i = 0; i < spouses.size(); ++i)
            r.spouses.push_back({spouses[i], row.value(periods + 2 * i), row.value(periods + 2 * i + 1)});
    }
    if (layout.lists >= 0) {
        r.children = relationOf(row, layout.lists, ChildSlots);
        r.siblings = relationOf(row, layout.lists + ChildSlots.capacity(), SiblingSlots);
    }
    return r;
}

FieldValue valueOf(const SQLite::Column& c)
{
    if (c.isNull()) return std::nullopt;
    return QString::fromUtf8(c.getText(), c.getBytes());
}

// The columns rowid, Lines, Partner, Remark, Added from the first on.
KeptRecord keptOf(const SQLite::Statement& row, int first)
{
    return {valueOf(row.getColumn(first + 1)).value_or(QString()), valueOf(row.getColumn(first + 2)),
            valueOf(row.getColumn(first + 3)), valueOf(row.getColumn(first + 4)).value_or(QString()),
            row.getColumn(first).getInt64()};
}

} // namespace

FamilyFileReader::FamilyFileReader(const QString& path)
    : m_db(Database::OpenDatabase(path, Database::Threads::OneAtATime))
{
    // One read transaction for every pass instead of one per step.
    m_read = std::make_unique<Transaction>(*m_db, Transaction::Kind::Read);
    m_rs = m_db->OpenRecordset();
    m_kept = HasKeptTable(*m_db);
}

FamilyFileReader::~FamilyFileReader() = default;

// The kept rows, in the order of their records, are read beside the records in the same pass.
void FamilyFileReader::scan(const std::function<void(const IndividualRecord&)>& each, RecordParts parts) const
{
    const ScanLayout layout(*m_rs, parts);
    std::optional<SQLite::Statement> kept;
    bool more = storage([&] {
        if (!m_kept || !parts.testFlag(RecordPart::Kept)) return false;
        kept.emplace(m_db->sql(), "SELECT Individual, rowid, Lines, Partner, Remark, Added FROM GedcomKept "
                                  "WHERE Individual IS NOT NULL ORDER BY Individual, rowid");
        return kept->executeStep();
    });
    IndividualRows rows(*m_db, *m_rs, layout.positions);
    while (rows.next()) {
        IndividualRecord r = recordOf(rows, layout);
        const long long rowid = rows.bookmark();
        storage([&] {
            while (more && kept->getColumn(0).getInt64() < rowid)
                more = kept->executeStep();
            for (; more && kept->getColumn(0).getInt64() == rowid; more = kept->executeStep())
                r.kept.push_back(keptOf(*kept, 1));
            return 0;
        });
        each(r);
    }
}

std::function<std::optional<KeptRecord>()> FamilyFileReader::keptRows() const
{
    if (!m_kept) return [] { return std::optional<KeptRecord>(); };
    const auto rows = std::make_shared<SQLite::Statement>(
        m_db->sql(), "SELECT rowid, Lines, Partner, Remark, Added FROM GedcomKept ORDER BY rowid");
    return [rows] {
        return storage([&] { return rows->executeStep() ? std::optional(keptOf(*rows, 0)) : std::nullopt; });
    };
}
