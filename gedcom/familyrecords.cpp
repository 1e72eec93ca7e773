#include "familyrecords.h"

#include "errors.h"
#include "filelock.h"
#include "gedcomkept.h"
#include "individualinserts.h"
#include "individualrows.h"
#include "progress.h"
#include "readahead.h"
#include "recordlayout.h"
#include "storage.h"
#include "transaction.h"

#include <QScopeGuard>
#include <SQLiteCpp/SQLiteCpp.h>
#include <iterator>
#include <type_traits>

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
    for (int k = first; k < first + range.capacity() && !row.isNull(k); ++k)
        entries << *row.value(k);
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

void writeSlots(IndividualInserts& row, Relation relation, const QStringList& names)
{
    const int base = slotRange(relation).base;
    for (int i = 0; i < names.size(); ++i)
        row.set(base + i, names[i]);
}

// The named fields besides Name and the parents, in the order addRecord gives their values.
constexpr NamedField OwnFields[] = {SexField,      BirthDayField,  BornPlaceField,
                                    DeathDayField, DeadPlaceField, RemarkField};

// Where the named fields sit in this file, looked up once for a whole import.
struct NamedPositions {
    explicit NamedPositions(const Recordset& rs) : name(rs.Position(QLatin1String(NameField.name)))
    {
        for (std::size_t k = 0; k < std::size(OwnFields); ++k)
            own[k] = rs.Position(QLatin1String(OwnFields[k].name));
    }
    int name;
    int own[std::size(OwnFields)];
};

long long addRecord(IndividualInserts& row, const NamedPositions& positions, const IndividualRecord& r)
{
    row.set(positions.name, r.name);
    const FieldValue* values[] = {&r.sex, &r.birthDay, &r.bornPlace, &r.deathDay, &r.deadPlace, &r.remark};
    static_assert(std::extent_v<decltype(values)> == std::size(OwnFields));
    for (std::size_t k = 0; k < std::size(values); ++k) {
        if (*values[k]) row.set(positions.own[k], *values[k]);
    }
    if (r.father || r.mother) {
        row.set(FatherPosition, r.father);
        row.set(MotherPosition, r.mother);
    }
    QStringList spouses;
    for (int i = 0; i < static_cast<int>(r.spouses.size()); ++i) {
        spouses << r.spouses[i].name;
        if (r.spouses[i].start) row.set(periodStartPosition(i), r.spouses[i].start);
        if (r.spouses[i].end) row.set(periodEndPosition(i), r.spouses[i].end);
    }
    writeSlots(row, Relation::Spouses, spouses);
    writeSlots(row, Relation::Children, r.children);
    writeSlots(row, Relation::Siblings, r.siblings);
    return row.insert();
}

} // namespace

FamilyNotEmpty::FamilyNotEmpty(const QString& path, long long held)
    : EngineError(QStringLiteral("%1 already holds %2 individuals; import only into a family file "
                                 "without individuals, such as a copy of Quendata.mdb")
                      .arg(path)
                      .arg(held))
{
}

FamilyFileReader::FamilyFileReader(const QString& path) : m_db(Database::OpenDatabase(path))
{
    // One read transaction for every pass instead of one per step.
    m_read = std::make_unique<Transaction>(*m_db, Transaction::Kind::Read);
    m_rs = m_db->OpenRecordset();
    m_kept = HasKeptTable(*m_db);
}

FamilyFileReader::~FamilyFileReader() = default;

// The kept rows, in the order of their records, are read beside the records in one pass, on a thread of
// its own that holds the connection while it fills a batch.
void FamilyFileReader::scan(const std::function<void(const IndividualRecord&)>& each, RecordParts parts) const
{
    const ScanLayout layout(*m_rs, parts);
    std::optional<IndividualRows> rows;
    std::optional<SQLite::Statement> kept;
    bool more = false;
    const auto fill = [&](std::vector<IndividualRecord>& batch) {
        const std::lock_guard connection(m_connection);
        if (!rows) {
            more = storage([&] {
                if (!m_kept || !parts.testFlag(RecordPart::Kept)) return false;
                kept.emplace(m_db->sql(),
                             "SELECT Individual, rowid, Lines, Partner, Remark, Added FROM "
                             "GedcomKept WHERE Individual IS NOT NULL ORDER BY Individual, rowid");
                return kept->executeStep();
            });
            rows.emplace(*m_db, *m_rs, layout.positions);
        }
        while (batch.size() < ReadAhead<IndividualRecord>::BatchSize) {
            if (!rows->next()) return false;
            IndividualRecord& r = batch.emplace_back(recordOf(*rows, layout));
            const long long rowid = rows->bookmark();
            storage([&] {
                while (more && kept->getColumn(0).getInt64() < rowid)
                    more = kept->executeStep();
                for (; more && kept->getColumn(0).getInt64() == rowid; more = kept->executeStep())
                    r.kept.push_back(keptOf(*kept, 1));
                return 0;
            });
        }
        return true;
    };
    ReadAhead<IndividualRecord> records(fill);
    while (const std::vector<IndividualRecord>* batch = records.next()) {
        for (const IndividualRecord& r : *batch)
            each(r);
    }
}

std::function<std::optional<KeptRecord>()> FamilyFileReader::keptRows() const
{
    if (!m_kept) return [] { return std::optional<KeptRecord>(); };
    const std::lock_guard connection(m_connection);
    auto rows = std::make_shared<SQLite::Statement>(
        m_db->sql(), "SELECT rowid, Lines, Partner, Remark, Added FROM GedcomKept ORDER BY rowid");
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

struct FamilyFileWriter::State {
    // Released after the file is closed, so that SQLite's own locks stay as they are.
    FamilyFileLock lock;
    std::unique_ptr<Database> db;
    std::unique_ptr<Recordset> rs;
    std::optional<NamedPositions> positions;
    std::optional<IndividualInserts> rows;
    std::optional<Transaction> write;
    std::optional<long long> firstRowid;
    std::unique_ptr<SQLite::Statement> insertKept;
};

FamilyFileWriter::FamilyFileWriter(const QString& path)
    : m_state(new State{LockFamilyFile(path), Database::OpenDatabase(path), nullptr, std::nullopt,
                        std::nullopt, std::nullopt, std::nullopt, nullptr})
{
    m_state->rs = m_state->db->OpenRecordset();
    m_state->write.emplace(*m_state->db);
    if (const long long held = m_state->rs->RecordCount(); held > 0) throw FamilyNotEmpty(path, held);
    m_state->positions.emplace(*m_state->rs);
    m_state->rows.emplace(*m_state->db, *m_state->rs);
    // What was kept for individuals no longer there goes too.
    ForgetKept(*m_state->db);
}

// The transaction, if still open, rolls back as the state goes, before the file and then its lock.
FamilyFileWriter::~FamilyFileWriter() = default;

void FamilyFileWriter::add(const IndividualRecord& record)
{
    const long long rowid = addRecord(*m_state->rows, *m_state->positions, record);
    if (!m_state->firstRowid) m_state->firstRowid = rowid;
    for (const KeptRecord& kept : record.kept)
        addKept(m_written, kept);
    ++m_written;
}

// The table is made with the first row it holds. Rows added to a table without rows take the rowids
// that follow the first one, so a record's rowid is known from its place.
void FamilyFileWriter::addKept(long long record, const KeptRecord& kept)
{
    storage([&] {
        if (!m_state->insertKept) {
            m_state->db->sql().exec(KeptSchema);
            m_state->insertKept = std::make_unique<SQLite::Statement>(
                m_state->db->sql(),
                "INSERT INTO GedcomKept (Individual, Lines, Partner, Remark, Added) VALUES (?, ?, ?, ?, ?)");
        }
        SQLite::Statement& insert = *m_state->insertKept;
        if (record >= 0 && m_state->firstRowid)
            insert.bind(1, static_cast<int64_t>(*m_state->firstRowid + record));
        else
            insert.bind(1);
        insert.bind(2, kept.lines.toStdString());
        const FieldValue* optional[] = {&kept.partner, &kept.remark};
        for (int k = 0; k < 2; ++k) {
            if (*optional[k])
                insert.bind(k + 3, (*optional[k])->toStdString());
            else
                insert.bind(k + 3);
        }
        if (kept.added.isEmpty())
            insert.bind(5);
        else
            insert.bind(5, kept.added.toStdString());
        insert.exec();
        insert.reset();
        return 0;
    });
}

void FamilyFileWriter::commit()
{
    m_state->write->commit();
}

void WriteFamilyFile(const QString& path, const std::vector<IndividualRecord>& records, Progress* progress)
{
    FamilyFileWriter writer(path);
    if (progress)
        progress->begin(QStringLiteral("Writing the family file"), static_cast<long long>(records.size()));
    // The progress ends however the writing ends.
    const auto endProgress = qScopeGuard([progress] {
        if (progress) progress->end();
    });
    for (const IndividualRecord& r : records) {
        writer.add(r);
        Advance(progress, writer.written());
    }
    writer.commit();
}
