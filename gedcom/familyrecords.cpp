#include "familyrecords.h"

#include "errors.h"
#include "gedcomkept.h"
#include "handoff.h"
#include "individualrows.h"
#include "recordlayout.h"
#include "storage.h"
#include "transaction.h"

#include <QScopeGuard>
#include <QThread>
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

// Records handed from a reading thread in batches, a few batches ahead of the work on them.
constexpr std::size_t ScanBatch = 256;
constexpr std::size_t ScanBatchesWaiting = 4;

const QString Malformed = QStringLiteral("database disk image is malformed");

// A thread that reads records ahead of the work on them and hands them over in batches, so that reading
// and working go on at the same time.
class ReadAheadThread
{
public:
    template <class Read>
    explicit ReadAheadThread(Read read)
        : m_thread([this, read] {
              try {
                  read([this](IndividualRecord&& r) { return m_handoff.give(std::move(r)); });
              } catch (...) {
                  m_failure = std::current_exception();
              }
              m_handoff.finish();
          })
    {
    }
    ~ReadAheadThread()
    {
        m_handoff.abandon();
        m_thread.join();
    }
    ReadAheadThread(const ReadAheadThread&) = delete;
    ReadAheadThread& operator=(const ReadAheadThread&) = delete;

    // The next batch, the one before given back; empty past the last. The reading's failure is thrown
    // after the records read before it.
    std::vector<IndividualRecord> next(std::vector<IndividualRecord>&& done)
    {
        std::vector<IndividualRecord> batch = m_handoff.take(std::move(done));
        if (batch.empty() && m_failure) std::rethrow_exception(m_failure);
        return batch;
    }

private:
    Handoff<IndividualRecord> m_handoff{ScanBatch, ScanBatchesWaiting};
    std::exception_ptr m_failure; // set before the handoff is finished
    std::thread m_thread;         // last, so that it starts once the rest is there
};

} // namespace

// While the first connection holds its read transaction no one can commit to a file in rollback-journal
// mode, so a second connection that begins reading then sees the very same file. In WAL mode it would
// not; there, and wherever the second cannot read at once, every scan reads on the first alone.
struct FamilyFileReader::ListsConnection {
    static std::unique_ptr<ListsConnection> open(Database& first, const QString& path)
    {
        try {
            SQLite::Statement mode(first.sql(), "PRAGMA journal_mode");
            if (!mode.executeStep() || mode.getColumn(0).getString() == "wal") return nullptr;
            auto second = std::make_unique<ListsConnection>();
            second->db = Database::OpenDatabase(path, Database::Threads::OneAtATime);
            second->read = std::make_unique<Transaction>(*second->db, Transaction::Kind::Read);
            second->db->sql().exec("SELECT count(*) FROM sqlite_schema");
            return second;
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    std::unique_ptr<Database> db;
    std::unique_ptr<Transaction> read;
    std::mutex connection;
};

FamilyFileReader::FamilyFileReader(const QString& path)
    : m_db(Database::OpenDatabase(path, Database::Threads::OneAtATime))
{
    // One read transaction for every pass instead of one per step.
    m_read = std::make_unique<Transaction>(*m_db, Transaction::Kind::Read);
    m_rs = m_db->OpenRecordset();
    m_kept = HasKeptTable(*m_db);
    if (QThread::idealThreadCount() > 1) m_listsConnection = ListsConnection::open(*m_db, path);
}

FamilyFileReader::~FamilyFileReader() = default;

// The kept rows, in the order of their records, are read beside the records in one pass, on a thread of
// its own that holds the connection while it reads a row; the children and the brothers and sisters,
// where there is a second connection, on another beside it. With one processor, a thread beside the work
// would only take turns with it, so the records are read on the calling thread.
void FamilyFileReader::scan(const std::function<void(const IndividualRecord&)>& each, RecordParts parts) const
{
    if (QThread::idealThreadCount() <= 1) {
        read(*m_db, m_connection, parts, [&](IndividualRecord&& r) {
            each(r);
            return true;
        });
        return;
    }
    const bool beside = m_listsConnection && parts.testFlag(RecordPart::ChildrenAndSiblings) &&
                        parts != RecordPart::ChildrenAndSiblings;
    const RecordParts first = beside ? parts & ~RecordParts(RecordPart::ChildrenAndSiblings) : parts;
    ReadAheadThread reading([&](const auto& give) { read(*m_db, m_connection, first, give); });
    std::optional<ReadAheadThread> lists;
    if (beside)
        lists.emplace([&](const auto& give) {
            read(*m_listsConnection->db, m_listsConnection->connection, RecordPart::ChildrenAndSiblings, give);
        });
    std::vector<IndividualRecord> batch, listed;
    while (!(batch = reading.next(std::move(batch))).empty()) {
        if (!lists) {
            for (const IndividualRecord& r : batch)
                each(r);
            continue;
        }
        listed = lists->next(std::move(listed));
        if (listed.size() != batch.size()) {
            // When the shorter reading stopped because it failed, its own failure is thrown here.
            (listed.size() < batch.size() ? *lists : reading).next({});
            throw StorageError(SQLITE_CORRUPT, Malformed);
        }
        // The lists read on the other thread are swapped into each record only while it is handed on,
        // then swapped back: the batch returns whole to the thread that made it, which frees its own
        // memory.
        for (size_t i = 0; i < batch.size(); ++i) {
            batch[i].children.swap(listed[i].children);
            batch[i].siblings.swap(listed[i].siblings);
            each(batch[i]);
            batch[i].children.swap(listed[i].children);
            batch[i].siblings.swap(listed[i].siblings);
        }
    }
    if (lists && !lists->next(std::move(listed)).empty()) throw StorageError(SQLITE_CORRUPT, Malformed);
}

void FamilyFileReader::read(Database& db, std::mutex& lock, RecordParts parts,
                            const std::function<bool(IndividualRecord&&)>& give) const
{
    const ScanLayout layout(*m_rs, parts);
    std::unique_lock connection(lock);
    std::optional<SQLite::Statement> kept;
    bool more = storage([&] {
        if (!m_kept || !parts.testFlag(RecordPart::Kept)) return false;
        kept.emplace(db.sql(), "SELECT Individual, rowid, Lines, Partner, Remark, Added FROM GedcomKept "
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
    rows.emplace(db, *m_rs, layout.positions);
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
