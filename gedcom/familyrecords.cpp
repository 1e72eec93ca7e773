#include "familyrecords.h"

#include "errors.h"
#include "gedcomkept.h"
#include "handoff.h"
#include "individualrows.h"
#include "progress.h"
#include "recordlayout.h"
#include "storage.h"
#include "transaction.h"

#include <QScopeGuard>
#include <SQLiteCpp/SQLiteCpp.h>
#include <exception>
#include <iterator>
#include <thread>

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
        std::vector<int> relationFields;
        for (const SlotRange range :
             {SpouseSlots, SlotRange{FirstPeriodPosition, LastPeriodPosition}, ChildSlots, SiblingSlots}) {
            for (int p = range.base; p <= range.last; ++p)
                relationFields.push_back(p);
        }
        name = add(RecordPart::Name, {named(NameField)});
        sex = add(RecordPart::Sex, {named(SexField)});
        events = add(RecordPart::Events, {named(BirthDayField), named(BornPlaceField), named(DeathDayField),
                                          named(DeadPlaceField), named(RemarkField)});
        parents = add(RecordPart::Parents, {FatherPosition, MotherPosition});
        relations = add(RecordPart::Relations, relationFields);
    }
    std::vector<int> positions;
    int name, sex, events, parents, relations;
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
    if (layout.relations >= 0) {
        const int periods = layout.relations + SpouseSlots.capacity();
        const int children = periods + 2 * SpouseSlots.capacity();
        const int siblings = children + ChildSlots.capacity();
        const QStringList spouses = relationOf(row, layout.relations, SpouseSlots);
        for (int i = 0; i < spouses.size(); ++i)
            r.spouses.push_back({spouses[i], row.value(periods + 2 * i), row.value(periods + 2 * i + 1)});
        r.children = relationOf(row, children, ChildSlots);
        r.siblings = relationOf(row, siblings, SiblingSlots);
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

// Records handed from the reading thread in batches, a few batches ahead of the work on them.
constexpr std::size_t ScanBatch = 256;
constexpr std::size_t ScanBatchesWaiting = 4;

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

// The kept rows, in the order of their records, are read beside the records in one pass, on a thread of
// its own that holds the connection while it reads a row.
void FamilyFileReader::scan(const std::function<void(const IndividualRecord&)>& each, RecordParts parts) const
{
    Handoff<IndividualRecord> handoff{ScanBatch, ScanBatchesWaiting};
    // Set by the reading thread before it finishes the handoff, read once the handoff has ended.
    std::exception_ptr failure;
    std::thread reading([&] {
        try {
            read(parts, [&](IndividualRecord&& r) { return handoff.give(std::move(r)); });
        } catch (...) {
            failure = std::current_exception();
        }
        handoff.finish();
    });
    const auto joined = qScopeGuard([&] {
        handoff.abandon();
        reading.join();
    });
    for (std::vector<IndividualRecord> batch = handoff.take({}); !batch.empty();
         batch = handoff.take(std::move(batch))) {
        for (const IndividualRecord& r : batch)
            each(r);
    }
    if (failure) std::rethrow_exception(failure);
}

void FamilyFileReader::read(RecordParts parts, const std::function<bool(IndividualRecord&&)>& give) const
{
    const ScanLayout layout(*m_rs, parts);
    std::unique_lock connection(m_connection);
    std::optional<SQLite::Statement> kept;
    bool more = storage([&] {
        if (!m_kept || !parts.testFlag(RecordPart::Kept)) return false;
        kept.emplace(m_db->sql(), "SELECT Individual, rowid, Lines, Partner, Remark, Added FROM GedcomKept "
                                  "WHERE Individual IS NOT NULL ORDER BY Individual, rowid");
        return kept->executeStep();
    });
    // The statements go before the lock, whatever ends the reading.
    std::optional<IndividualRows> rows;
    const auto done = qScopeGuard([&] {
        if (!connection) connection.lock();
        rows.reset();
        kept.reset();
    });
    rows.emplace(*m_db, *m_rs, layout.positions);
    for (;;) {
        if (!rows->next()) return;
        IndividualRecord r = recordOf(*rows, layout);
        const long long rowid = rows->bookmark();
        storage([&] {
            while (more && kept->getColumn(0).getInt64() < rowid)
                more = kept->executeStep();
            for (; more && kept->getColumn(0).getInt64() == rowid; more = kept->executeStep())
                r.kept.push_back(keptOf(*kept, 1));
            return 0;
        });
        connection.unlock();
        if (!give(std::move(r))) return;
        connection.lock();
    }
}

std::function<std::optional<KeptRecord>()> FamilyFileReader::keptRows() const
{
    if (!m_kept) return [] { return std::optional<KeptRecord>(); };
    const std::lock_guard connection(m_connection);
    // Made, stepped and finalized while no scan's thread uses the connection.
    const std::shared_ptr<SQLite::Statement> rows(
        new SQLite::Statement(m_db->sql(), "SELECT rowid, Lines, Partner, Remark, Added FROM GedcomKept "
                                           "ORDER BY rowid"),
        [mutex = &m_connection](SQLite::Statement* statement) {
            const std::lock_guard finalize(*mutex);
            delete statement;
        });
    return [rows, mutex = &m_connection] {
        const std::lock_guard step(*mutex);
        return storage([&] { return rows->executeStep() ? std::optional(keptOf(*rows, 0)) : std::nullopt; });
    };
}

std::vector<IndividualRecord> ReadFamilyFile(const QString& path, Progress* progress)
{
    const FamilyFileReader reader(path);
    std::vector<IndividualRecord> records;
    if (progress) progress->begin(QStringLiteral("Reading the family file"), 0);
    reader.scan([&](const IndividualRecord& r) {
        records.push_back(r);
        Advance(progress, static_cast<long long>(records.size()));
    });
    if (progress) progress->end();
    return records;
}
