#include "familyrecords.h"

#include "errors.h"
#include "gedcomkept.h"
#include "orderedtasks.h"
#include "individualrows.h"
#include "recordlayout.h"
#include "storage.h"
#include "transaction.h"
#include "utf8.h"

#include <QScopeGuard>
#include <SQLiteCpp/SQLiteCpp.h>
#include <exception>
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
        // A relation's slots after its first Null one, and the periods of spouses not there, are not read.
        slotRunEnd.assign(positions.size(), 0);
        periodOf.assign(positions.size(), -1);
        const auto run = [&](int first, int count) {
            for (int k = first; k < first + count; ++k)
                slotRunEnd[static_cast<size_t>(k)] = first + count;
        };
        if (spouses >= 0) {
            run(spouses, SpouseSlots.capacity());
            for (int j = 0; j < 2 * SpouseSlots.capacity(); ++j)
                periodOf[static_cast<size_t>(spouses + SpouseSlots.capacity() + j)] = spouses + j / 2;
        }
        if (lists >= 0) {
            run(lists, ChildSlots.capacity());
            run(lists + ChildSlots.capacity(), SiblingSlots.capacity());
        }
    }
    std::vector<int> positions;
    int name, sex, events, parents, spouses, lists;
    std::vector<int> slotRunEnd; // of each field: past its relation's last slot, 0 for a field that is none
    std::vector<int> periodOf;   // of each field: the spouse slot a period is of, -1 for a field that is none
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

// Records read in batches, each batch read beside the work on the one before.
constexpr std::size_t ScanBatch = 256;
using Batch = std::vector<IndividualRecord>;

// Records as their fields' bytes, all in one text, each field where `at` says for it (-1 for Null).
struct LinksBatch {
    QByteArray text;
    std::vector<int> at, size; // of each record's fields in turn
    std::vector<std::vector<KeptRecord>> kept;

    bool empty() const { return kept.empty(); }
    void clear()
    {
        text.resize(0);
        at.clear();
        size.clear();
        kept.clear();
    }
    std::optional<QByteArrayView> field(std::size_t record, std::size_t fields, int k) const
    {
        const std::size_t i = record * fields + static_cast<std::size_t>(k);
        if (at[i] < 0) return std::nullopt;
        return QByteArrayView(text.constData() + at[i], size[i]);
    }
};

const QString Malformed = QStringLiteral("database disk image is malformed");

// The records of one scan in file order, each with what is kept with it, read while holding the
// connection, which other statements on it (the kept rows) share between the records.
class RecordReading
{
public:
    RecordReading(Database& db, std::mutex& lock, const Recordset& rs, RecordParts parts, bool kept)
        : m_layout(rs, parts), m_lock(lock)
    {
        const std::lock_guard connection(m_lock);
        m_more = storage([&] {
            if (!kept || !parts.testFlag(RecordPart::Kept)) return false;
            m_kept.emplace(db.sql(), "SELECT Individual, rowid, Lines, Partner, Remark, Added FROM GedcomKept "
                                     "WHERE Individual IS NOT NULL ORDER BY Individual, rowid");
            return m_kept->executeStep();
        });
        m_rows.emplace(db, rs, m_layout.positions);
    }
    // The statements go before the lock, whatever ends the reading.
    ~RecordReading()
    {
        const std::lock_guard connection(m_lock);
        m_rows.reset();
        m_kept.reset();
    }
    RecordReading(const RecordReading&) = delete;
    RecordReading& operator=(const RecordReading&) = delete;

    const ScanLayout& layout() const { return m_layout; }

    // The next row to `read`, which gives the list its kept records go into; false past the last.
    template <class Read> bool next(const Read& read)
    {
        const std::lock_guard connection(m_lock);
        if (m_ended || !m_rows->next()) {
            m_ended = true;
            return false;
        }
        std::vector<KeptRecord>& kept = read(*m_rows);
        const long long rowid = m_rows->bookmark();
        storage([&] {
            while (m_more && m_kept->getColumn(0).getInt64() < rowid)
                m_more = m_kept->executeStep();
            for (; m_more && m_kept->getColumn(0).getInt64() == rowid; m_more = m_kept->executeStep())
                kept.push_back(keptOf(*m_kept, 1));
            return 0;
        });
        return true;
    }

private:
    const ScanLayout m_layout;
    std::mutex& m_lock;
    std::optional<SQLite::Statement> m_kept;
    bool m_more = false;
    std::optional<IndividualRows> m_rows;
    bool m_ended = false; // past the last row, which a statement must not be stepped beyond
};

// The next records, up to a batch of them, into the batch given back, whose records are freed here by
// the thread that made them; empty past the last.
Batch fill(RecordReading& reading, Batch&& batch)
{
    batch.clear();
    while (batch.size() < ScanBatch && reading.next([&](const IndividualRows& row) -> std::vector<KeptRecord>& {
        batch.push_back(recordOf(row, reading.layout()));
        return batch.back().kept;
    })) {
    }
    return std::move(batch);
}

LinksBatch fill(RecordReading& reading, LinksBatch&& batch)
{
    batch.clear();
    const ScanLayout& layout = reading.layout();
    const int fields = static_cast<int>(layout.positions.size());
    while (batch.kept.size() < ScanBatch && reading.next([&](const IndividualRows& row) -> std::vector<KeptRecord>& {
        const std::size_t first = batch.at.size();
        const auto null = [&] {
            batch.at.push_back(-1);
            batch.size.push_back(0);
        };
        for (int k = 0; k < fields;) {
            const int spouse = layout.periodOf[static_cast<size_t>(k)];
            const auto text = spouse >= 0 && batch.at[first + static_cast<size_t>(spouse)] < 0
                                  ? std::nullopt
                                  : row.text(k);
            if (!text) {
                for (const int end = std::max(k + 1, layout.slotRunEnd[static_cast<size_t>(k)]); k < end; ++k)
                    null();
                continue;
            }
            ++k;
            batch.at.push_back(static_cast<int>(batch.text.size()));
            // Bytes that another program wrote and that are no UTF-8 read as a QString reads them.
            if (IsPlainUtf8(*text))
                batch.text += *text;
            else
                batch.text += QString::fromUtf8(*text).toUtf8();
            batch.size.push_back(static_cast<int>(batch.text.size()) - batch.at.back());
        }
        return batch.kept.emplace_back();
    })) {
    }
    return std::move(batch);
}

// A reading whose batches are read by a chain of tasks, the next batch while the caller works on the
// one before.
template <class Records> class ReadAhead
{
public:
    ReadAhead(Database& db, std::mutex& lock, const Recordset& rs, RecordParts parts, bool kept)
        : m_reading(db, lock, rs, parts, kept)
    {
        readNext();
    }
    // The next batch, valid until the next call; empty past the last.
    Records& next()
    {
        m_spare = std::exchange(m_current, m_tasks.take());
        if (!m_current.empty()) readNext();
        return m_current;
    }
    const ScanLayout& layout() const { return m_reading.layout(); }

private:
    void readNext()
    {
        m_tasks.add([this, spare = std::move(m_spare)]() mutable { return fill(m_reading, std::move(spare)); });
    }
    RecordReading m_reading;
    Records m_current, m_spare;
    OrderedTasks<Records> m_tasks{1}; // last, so that a task still reading ends before the rest goes
};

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

// The kept rows, in the order of their records, are read beside the records in one pass, by a chain of
// tasks that holds the connection while it reads a row.
void FamilyFileReader::scan(const std::function<void(const IndividualRecord&)>& each, RecordParts parts) const
{
    ReadAhead<Batch> reading(*m_db, m_connection, *m_rs, parts, m_kept);
    for (;;) {
        const Batch& batch = reading.next();
        if (batch.empty()) return;
        for (const IndividualRecord& r : batch)
            each(r);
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

void FamilyFileReader::scanLinks(const std::function<void(const RecordLinks&)>& each) const
{
    ReadAhead<LinksBatch> reading(*m_db, m_connection, *m_rs, EveryPart & ~RecordParts(RecordPart::Events), m_kept);
    const ScanLayout& layout = reading.layout();
    const std::size_t fields = layout.positions.size();
    RecordLinks links; // its lists keep their room from record to record
    std::vector<QByteArrayView> spouses;
    for (;;) {
        const LinksBatch& batch = reading.next();
        if (batch.empty()) return;
        for (std::size_t r = 0; r < batch.kept.size(); ++r) {
            const auto field = [&](int k) { return batch.field(r, fields, k); };
            // A relation's slots by the reading rule: up to the first Null one.
            const auto relation = [&](std::vector<QByteArrayView>& entries, int first, SlotRange range) {
                entries.clear();
                for (int k = first; k < first + range.capacity(); ++k) {
                    const auto entry = field(k);
                    if (!entry) break;
                    entries.push_back(*entry);
                }
            };
            links.name = field(layout.name).value_or(QByteArrayView());
            links.sex = field(layout.sex);
            links.father = field(layout.parents);
            links.mother = field(layout.parents + 1);
            relation(spouses, layout.spouses, SpouseSlots);
            links.spouses.clear();
            const int periods = layout.spouses + SpouseSlots.capacity();
            for (int i = 0; i < static_cast<int>(spouses.size()); ++i)
                links.spouses.push_back({spouses[static_cast<std::size_t>(i)], field(periods + 2 * i),
                                         field(periods + 2 * i + 1)});
            relation(links.children, layout.lists, ChildSlots);
            relation(links.siblings, layout.lists + ChildSlots.capacity(), SiblingSlots);
            links.kept = batch.kept[r];
            each(links);
        }
    }
}

void LinksOf(const IndividualRecord& record, std::vector<QByteArray>& texts, RecordLinks& links)
{
    texts.clear();
    texts.reserve(4 + 3 * record.spouses.size() + static_cast<std::size_t>(record.children.size() + record.siblings.size()));
    const auto bytes = [&](const QString& text) { return QByteArrayView(texts.emplace_back(text.toUtf8())); };
    const auto field = [&](const FieldValue& value) {
        return value ? std::optional(bytes(*value)) : std::nullopt;
    };
    links.name = bytes(record.name);
    links.sex = field(record.sex);
    links.father = field(record.father);
    links.mother = field(record.mother);
    links.spouses.clear();
    for (const IndividualRecord::Spouse& s : record.spouses)
        links.spouses.push_back({bytes(s.name), field(s.start), field(s.end)});
    links.children.clear();
    for (const QString& name : record.children)
        links.children.push_back(bytes(name));
    links.siblings.clear();
    for (const QString& name : record.siblings)
        links.siblings.push_back(bytes(name));
    links.kept = record.kept;
}

void FamilyFileReader::scanFields(const std::function<void(const RecordFields&)>& each) const
{
    ReadAhead<LinksBatch> reading(*m_db, m_connection, *m_rs, RecordPart::Sex | RecordPart::Events | RecordPart::Kept,
                                  m_kept);
    const ScanLayout& layout = reading.layout();
    const std::size_t fields = layout.positions.size();
    RecordFields record;
    for (;;) {
        const LinksBatch& batch = reading.next();
        if (batch.empty()) return;
        for (std::size_t r = 0; r < batch.kept.size(); ++r) {
            record.sex = batch.field(r, fields, layout.sex);
            std::optional<QByteArrayView>* events[] = {&record.birthDay, &record.bornPlace, &record.deathDay,
                                                       &record.deadPlace, &record.remark};
            for (int k = 0; k < static_cast<int>(std::size(events)); ++k)
                *events[k] = batch.field(r, fields, layout.events + k);
            record.kept = batch.kept[r];
            each(record);
        }
    }
}

namespace
{

// A record's own fields in its two forms.
constexpr std::pair<FieldValue IndividualRecord::*, std::optional<QByteArrayView> RecordFields::*> OwnFields[] = {
    {&IndividualRecord::sex, &RecordFields::sex},           {&IndividualRecord::birthDay, &RecordFields::birthDay},
    {&IndividualRecord::bornPlace, &RecordFields::bornPlace}, {&IndividualRecord::deathDay, &RecordFields::deathDay},
    {&IndividualRecord::deadPlace, &RecordFields::deadPlace}, {&IndividualRecord::remark, &RecordFields::remark}};

} // namespace

void FieldsOf(const IndividualRecord& record, std::vector<QByteArray>& texts, RecordFields& fields)
{
    texts.clear();
    texts.reserve(std::size(OwnFields));
    for (const auto& [value, text] : OwnFields) {
        const FieldValue& v = record.*value;
        fields.*text = v ? std::optional(QByteArrayView(texts.emplace_back(v->toUtf8()))) : std::nullopt;
    }
    fields.kept = record.kept;
}

IndividualRecord RecordOf(const RecordFields& fields)
{
    IndividualRecord r;
    for (const auto& [value, text] : OwnFields) {
        const std::optional<QByteArrayView>& t = fields.*text;
        r.*value = t ? FieldValue(QString::fromUtf8(*t)) : std::nullopt;
    }
    r.kept.assign(fields.kept.begin(), fields.kept.end());
    return r;
}
