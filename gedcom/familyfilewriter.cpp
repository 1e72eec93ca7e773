#include "familyrecords.h"
#include "orderedtasks.h"

#include "backup.h"
#include "errors.h"
#include "filelock.h"
#include "gedcomkept.h"
#include "individualinserts.h"
#include "recordlayout.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <iterator>
#include <type_traits>
#include <variant>

namespace
{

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
    for (int i = 0; i < static_cast<int>(r.spouses.size()); ++i) {
        row.set(SpouseSlots.base + i, r.spouses[i].name);
        if (r.spouses[i].start) row.set(periodStartPosition(i), r.spouses[i].start);
        if (r.spouses[i].end) row.set(periodEndPosition(i), r.spouses[i].end);
    }
    writeSlots(row, Relation::Children, r.children);
    writeSlots(row, Relation::Siblings, r.siblings);
    return row.insert();
}

} // namespace

FamilyNotEmpty::FamilyNotEmpty(const QString& path, long long held)
    : EngineError(QStringLiteral("%1 already holds %2 individuals; import only into a family file "
                                 "without individuals, such as a copy of Quendata.mdb")
                      .arg(path, QString::number(held)))
{
}

// The rows are written on a thread of their own, beside the reading of the GEDCOM file, in batches with
// a few of them queued: with only one batch in flight the two sides took turns more than they ran side
// by side.
struct FamilyFileWriter::State {
    explicit State(const QString& path)
        : lock(LockFamilyFile(path, FileHolder::Import)), owned(Database::OpenDatabase(path)), db(owned.get())
    {
    }
    explicit State(Database& open) : db(&open) {}
    void writeRecord(const IndividualRecord& record);
    void writeKept(long long record, const KeptRecord& kept);

    // A record, or what is kept with the record of the given number.
    using Item = std::variant<IndividualRecord, std::pair<long long, KeptRecord>>;
    using Batch = std::vector<Item>;
    static constexpr std::size_t BatchSize = 128;
    void queue(Item&& item);
    void handOver();
    void writeAll();

    // Released after the file is closed, so that SQLite's own locks stay as they are.
    FamilyFileLock lock;
    std::unique_ptr<Database> owned; // none when writing through a connection the caller holds
    Database* db;
    std::unique_ptr<Recordset> rs;
    std::optional<NamedPositions> positions;
    std::optional<IndividualInserts> rows;
    std::optional<Transaction> write;
    std::optional<long long> firstRowid;
    std::unique_ptr<SQLite::Statement> insertKept;
    long long written = 0;
    Batch filling;
    // Each batch comes back to be freed where it was made. Last, so that a batch being written is done
    // before the rest goes.
    OrderedTasks<Batch> writing{4, 1};
};

void FamilyFileWriter::State::queue(Item&& item)
{
    filling.push_back(std::move(item));
    if (filling.size() >= BatchSize) handOver();
}

void FamilyFileWriter::State::handOver()
{
    if (filling.empty()) return;
    if (writing.full()) writing.take();
    writing.add([this, batch = std::move(filling)]() mutable {
        for (const Item& item : batch) {
            if (const auto* record = std::get_if<IndividualRecord>(&item))
                writeRecord(*record);
            else
                writeKept(std::get<1>(item).first, std::get<1>(item).second);
        }
        return std::move(batch);
    });
    filling = Batch();
    filling.reserve(BatchSize);
}

void FamilyFileWriter::State::writeAll()
{
    handOver();
    while (!writing.empty())
        writing.take();
}

void FamilyFileWriter::State::writeRecord(const IndividualRecord& record)
{
    const long long rowid = addRecord(*rows, *positions, record);
    if (!firstRowid) firstRowid = rowid;
    for (const KeptRecord& kept : record.kept)
        writeKept(written, kept);
    ++written;
}

// The table is made with the first row it holds. Rows added to a table without rows take the rowids
// that follow the first one, so a record's rowid is known from its place.
void FamilyFileWriter::State::writeKept(long long record, const KeptRecord& kept)
{
    storage([&] {
        if (!insertKept) {
            db->sql().exec(KeptSchema);
            insertKept = std::make_unique<SQLite::Statement>(
                db->sql(),
                "INSERT INTO GedcomKept (Individual, Lines, Partner, Remark, Added) VALUES (?, ?, ?, ?, ?)");
        }
        SQLite::Statement& insert = *insertKept;
        if (record >= 0 && firstRowid)
            insert.bind(1, static_cast<int64_t>(*firstRowid + record));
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

FamilyFileWriter::FamilyFileWriter(const QString& path) : m_state(new State(path))
{
    start(path);
}

FamilyFileWriter::FamilyFileWriter(Database& open) : m_state(new State(open))
{
    start(FamilyPath(open));
}

void FamilyFileWriter::start(const QString& path)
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

void FamilyFileWriter::add(IndividualRecord&& record)
{
    m_state->queue(std::move(record));
}

void FamilyFileWriter::addKept(long long record, KeptRecord&& kept)
{
    m_state->queue(std::pair(record, std::move(kept)));
}

void FamilyFileWriter::commit()
{
    m_state->writeAll();
    m_state->write->commit();
}
