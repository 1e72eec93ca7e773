#include "history.h"

#include "recordlayout.h"

#include "largercache.h"
#include "recordset.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

// A step's first changeset sits in its own row, so that a field write adds one row to the file; the
// further ones of a large step, or of a gesture's later writes, go to UndoChange, which is read only
// when a step is undone or redone.
constexpr const char* HistorySchema =
    "CREATE TABLE IF NOT EXISTS UndoStep (Step INTEGER PRIMARY KEY, Name TEXT NOT NULL, Made TEXT NOT NULL, "
    "Individuals INTEGER NOT NULL, Bytes INTEGER NOT NULL, Undone INTEGER NOT NULL DEFAULT 0, Changes BLOB);"
    "CREATE TABLE IF NOT EXISTS UndoChange (Part INTEGER PRIMARY KEY, Step INTEGER NOT NULL, "
    "Changes BLOB NOT NULL);"
    // Undoing a step and letting the oldest go find their parts without reading the whole table.
    "CREATE INDEX IF NOT EXISTS UndoChangeStep ON UndoChange (Step)";

// The gestures open on this thread, innermost last, each with a number of its own.
thread_local std::vector<std::uint64_t> openGestures;
thread_local std::uint64_t gesturesMade = 0;

std::uint64_t currentGesture()
{
    return openGestures.empty() ? 0 : openGestures.back();
}

bool ourTable(const char* table)
{
    return sqlite3_strnicmp(table, "sqlite_", 7) == 0 || sqlite3_stricmp(table, "UndoStep") == 0 ||
           sqlite3_stricmp(table, "UndoChange") == 0;
}

bool hasHistory(SQLite::Database& sql)
{
    return sqlite3_table_column_metadata(sql.getHandle(), "main", "UndoStep", nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr) == SQLITE_OK;
}

HistoryStep readStep(SQLite::Statement& s)
{
    HistoryStep step;
    step.id = s.getColumn(0).getInt64();
    step.name = QString::fromStdString(s.getColumn(1).getString());
    step.made = QDateTime::fromString(QString::fromStdString(s.getColumn(2).getString()), Qt::ISODate);
    step.individuals = s.getColumn(3).getInt64();
    step.bytes = s.getColumn(4).getInt64();
    step.undone = s.getColumn(5).getInt() != 0;
    return step;
}

// The local date may change by more than the clock's run (a time zone or a clock set anew): it is read
// again at least this often.
constexpr qint64 MaySkipDateMs = 60 * 1000;

constexpr const char* StepColumns = "SELECT Step, Name, Made, Individuals, Bytes, Undone FROM UndoStep ";

// The oldest step within the bounds: the newest steps, as many as the count and the bytes allow, and
// the newest always. Older ones wait to be dropped with the next batch and are neither listed nor undone.
constexpr const char* FloorQuery =
    "SELECT coalesce(min(Step), 0) FROM (SELECT Step, row_number() OVER newest AS n, sum(Bytes) OVER newest AS b "
    "FROM UndoStep WINDOW newest AS (ORDER BY Step DESC)) WHERE n = 1 OR (n <= ?1 AND b <= ?2)";

// Beyond the count, the oldest steps go this many at a time, so that most writes leave the oldest
// page of the history alone and write one page fewer.
constexpr long long DropBatch = 16;

} // namespace

HistoryGesture::HistoryGesture()
{
    openGestures.push_back(++gesturesMade);
}

HistoryGesture::~HistoryGesture()
{
    openGestures.pop_back();
}

History::History(Database& db) : m_db(db), m_handle(db.sql().getHandle())
{
    sqlite3_preupdate_hook(m_handle, &History::preupdate, this);
}

History::~History()
{
    sqlite3_preupdate_hook(m_handle, nullptr, nullptr);
}

void History::nameStep(const QString& name)
{
    m_pendingName = name;
}

void History::setBeforeDailyChange(std::function<void()> beforeChange)
{
    m_beforeDailyChange = std::move(beforeChange);
    m_dayEnds = 0;
}

void History::setBounds(int steps, long long bytes)
{
    m_stepLimit = steps;
    m_byteLimit = bytes;
}

void History::preupdate(void* self, sqlite3* db, int op, const char* schema, const char* table, long long oldKey,
                        long long newKey)
{
    auto* h = static_cast<History*>(self);
    if (!h->m_recording || std::strcmp(schema, "main") != 0 || ourTable(table)) return;
    // Nothing may leave this C callback: a failure here fails the commit instead.
    try {
        // What a trigger writes is not what the statement said it sets.
        const std::uint64_t only = sqlite3_preupdate_depth(db) == 0 ? h->m_updatesSet : 0;
        h->changesOf(table, sqlite3_preupdate_count(db)).add(db, op, oldKey, newKey, only);
    } catch (...) {
        h->m_failed = true;
    }
}

UpdatedColumns::UpdatedColumns(Database& db, std::uint64_t columns) : m_history(db.history())
{
    if (m_history) m_history->m_updatesSet = columns;
}

UpdatedColumns::~UpdatedColumns()
{
    if (m_history) m_history->m_updatesSet = 0;
}

TableChanges& History::changesOf(const char* table, int columns)
{
    for (auto& t : m_tables) {
        if (sqlite3_stricmp(t->table().c_str(), table) == 0) return *t;
    }
    m_tables.push_back(std::make_unique<TableChanges>(table, columns));
    return *m_tables.back();
}

void History::beforeBegin()
{
    if (!m_beforeDailyChange) return;
    // The local date is read only once the day known last may be over: reading it costs a look at
    // the time zone, on every write otherwise.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now < m_dayEnds) return;
    const QDate today = QDate::currentDate();
    if (m_dailyDone != today) {
        m_beforeDailyChange();
        m_dailyDone = today;
    }
    m_dayEnds = std::min(now + MaySkipDateMs, today.addDays(1).startOfDay().toMSecsSinceEpoch());
}

void History::began()
{
    m_writing = true;
    m_streaming = false;
    m_tables.clear();
    m_failed = false;
    m_stepOfTransaction = 0;
    m_bytesOfTransaction = 0;
    if (m_replaying) return;
    storage([&] {
        catchUp();
        if (!m_schemaMade) {
            m_db.sql().exec(HistorySchema);
            m_schemaMade = m_schemaMadeNow = true;
        }
        return 0;
    });
    m_recording = true;
}

bool History::recordable(const std::string& table)
{
    const auto known = m_recordable.find(table);
    if (known != m_recordable.end()) return known->second;
    // Only plain rowid tables: a virtual table's own tables are written through it, and a table
    // without rowid has no key that the changes could name.
    const bool plain = storage([&] {
        SQLite::Statement kind(m_db.sql(),
                               "SELECT type = 'table' AND NOT wr FROM pragma_table_list WHERE schema = 'main' "
                               "AND name = ?1");
        kind.bind(1, table);
        return kind.executeStep() && kind.getColumn(0).getInt() != 0;
    });
    m_recordable.emplace(table, plain);
    return plain;
}

void History::beforeCommit()
{
    if (!m_recording) return;
    m_recording = false;
    if (m_failed) throw StorageError(SQLITE_NOMEM, QStringLiteral("the change could not be kept for undo"));
    std::vector<std::string> parts;
    StepSummary summary;
    for (auto& t : m_tables) {
        if (t->empty() || !recordable(t->table())) continue;
        std::vector<std::string> finished = t->finish();
        if (sqlite3_stricmp(t->table().c_str(), "Individual") == 0)
            summary = storage([&] {
                StepSummary s = t->summary(finished);
                s.readName(cached("SELECT Name FROM Individual WHERE rowid = ?1"));
                return s;
            });
        for (std::string& part : finished)
            parts.push_back(std::move(part));
    }
    m_tables.clear();
    const QString explicitName = std::exchange(m_pendingName, QString());
    if (parts.empty() && m_stepOfTransaction == 0) return;
    long long bytes = 0;
    for (const std::string& part : parts)
        bytes += static_cast<long long>(part.size());

    storage([&] {
        // A step started here is written whole at once: a field write adds one row and nothing more.
        const bool started = m_stepOfTransaction == 0 &&
                             takeStep(parts.empty() ? nullptr : &parts.front(), summary, explicitName, bytes);
        if (started) {
            parts.erase(parts.begin());
        } else {
            joined(summary, bytes);
            if (!explicitName.isEmpty()) m_last.name = explicitName;
        }
        for (const std::string& changes : parts)
            addPart(changes);
        if (!started) {
            const StepSummary& s = m_last.summary;
            SQLite::Statement& update =
                cached("UPDATE UndoStep SET Name = ?1, Individuals = ?2, Bytes = Bytes + ?3 WHERE Step = ?4");
            update.bind(1, (m_last.name.isEmpty() ? s.name() : m_last.name).toStdString());
            update.bind(2, static_cast<int64_t>(s.inserted + s.updated + s.deleted));
            update.bind(3, static_cast<int64_t>(m_bytesOfTransaction));
            update.bind(4, static_cast<int64_t>(m_last.id));
            update.exec();
        }
        trim();
        return 0;
    });
}

bool History::takeStep(const std::string* ownChanges, const StepSummary& summary, const QString& name, long long bytes)
{
    knowSteps();
    const std::uint64_t gesture = m_streaming ? m_streamGesture : currentGesture();
    bool joins = gesture != 0 && gesture == m_last.gesture && m_last.id != 0;
    if (joins) {
        // Only while it is still the newest step and not undone.
        SQLite::Statement& newest = cached("SELECT Step, Undone FROM UndoStep ORDER BY Step DESC LIMIT 1");
        joins = newest.executeStep() && newest.getColumn(0).getInt64() == m_last.id &&
                newest.getColumn(1).getInt() == 0;
        newest.reset();
    }
    if (joins) {
        m_stepOfTransaction = m_last.id;
        return false;
    }
    discardUndone();
    m_last = {};
    m_last.gesture = gesture;
    m_last.summary = summary;
    m_last.name = name;
    SQLite::Statement& step = cached(
        "INSERT INTO UndoStep (Name, Made, Individuals, Bytes, Changes) VALUES (?1, ?2, ?3, ?4, ?5)");
    step.bind(1, (name.isEmpty() ? summary.name() : name).toStdString());
    step.bind(2, QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString());
    step.bind(3, static_cast<int64_t>(summary.inserted + summary.updated + summary.deleted));
    step.bind(4, static_cast<int64_t>(bytes));
    if (ownChanges) step.bindNoCopy(5, static_cast<const void*>(ownChanges->data()), static_cast<int>(ownChanges->size()));
    step.exec();
    m_last.id = m_db.sql().getLastInsertRowid();
    m_stepOfTransaction = m_last.id;
    ++m_known.steps;
    m_known.bytes += bytes;
    return true;
}

void History::joined(const StepSummary& summary, long long bytes)
{
    m_last.summary.merge(summary);
    m_bytesOfTransaction += bytes;
    m_known.bytes += bytes;
}

void History::addPart(const std::string& changes)
{
    SQLite::Statement& part = cached("INSERT INTO UndoChange (Step, Changes) VALUES (?1, ?2)");
    part.bind(1, static_cast<int64_t>(m_stepOfTransaction));
    part.bindNoCopy(2, static_cast<const void*>(changes.data()), static_cast<int>(changes.size()));
    part.exec();
}

void History::handParts(const std::vector<std::string>& parts, const StepSummary& summary)
{
    long long bytes = 0;
    for (const std::string& part : parts)
        bytes += static_cast<long long>(part.size());
    if (parts.empty()) return;
    const bool started = m_stepOfTransaction == 0 && takeStep(&parts.front(), summary, QString(), bytes);
    if (!started) joined(summary, bytes);
    for (std::size_t i = started ? 1 : 0; i < parts.size(); ++i)
        addPart(parts[i]);
}

void History::handOver()
{
    if (!m_recording) return;
    storage([&] {
        for (auto& t : m_tables) {
            if (t->empty() || !recordable(t->table())) continue;
            const std::vector<std::string> parts = t->finish();
            StepSummary summary;
            if (sqlite3_stricmp(t->table().c_str(), "Individual") == 0) {
                summary = t->summary(parts);
                summary.readName(cached("SELECT Name FROM Individual WHERE rowid = ?1"));
            }
            handParts(parts, summary);
            t = std::make_unique<TableChanges>(t->table(), t->columns());
        }
        return 0;
    });
    // A step begun by a later part on another thread belongs to this call's gesture.
    m_streaming = true;
    m_streamGesture = currentGesture();
}

void History::handOverFull()
{
    if (!m_recording || !m_streaming) return;
    storage([&] {
        for (auto& t : m_tables) {
            if (!t->full() || !recordable(t->table())) continue;
            StepSummary summary;
            if (sqlite3_stricmp(t->table().c_str(), "Individual") == 0) {
                summary = t->tally();
                summary.readName(cached("SELECT Name FROM Individual WHERE rowid = ?1"));
            }
            handParts(t->takeParts(), summary);
        }
        return 0;
    });
}

void History::deleteAll(const QString& table)
{
    const std::string name = table.toStdString();
    const QString statement = QStringLiteral("DELETE FROM ") + quoted(table);
    if (!m_recording || !recordable(name)) {
        m_db.Execute(statement.toUtf8().constData());
        return;
    }
    storage([&] {
        // Raw, since the recorder copies each column's sqlite3_value as it is, which SQLiteCpp's Column
        // does not give.
        sqlite3_stmt* raw = nullptr;
        const QByteArray select = (QStringLiteral("SELECT rowid, * FROM ") + quoted(table)).toUtf8();
        const int prepared = sqlite3_prepare_v2(m_handle, select.constData(), static_cast<int>(select.size()), &raw, nullptr);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> all(raw, &sqlite3_finalize);
        if (prepared != SQLITE_OK) throw sqliteError(m_handle, prepared);
        const int columns = sqlite3_column_count(raw) - 1;
        TableChanges& changes = changesOf(name.c_str(), columns);
        if (changes.columns() != columns)
            throw StorageError(SQLITE_SCHEMA, QStringLiteral("the table %1 changed its layout").arg(table));
        // A table that this transaction has not changed yet names each row once, so its changesets
        // need no merging and go to the file as they fill, rather than wait in memory.
        const bool streamed = changes.empty();
        const bool individuals = sqlite3_stricmp(name.c_str(), "Individual") == 0;
        StepSummary deleted;
        const auto hand = [&] {
            handParts(changes.takeParts(), deleted);
            deleted = {};
        };
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            changes.addDeleted(sqlite3_column_int64(raw, 0), raw);
            if (individuals && deleted.deleted++ == 0 && sqlite3_column_type(raw, NameField.position + 1) == SQLITE_TEXT)
                deleted.firstName = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, NameField.position + 1)),
                                                      sqlite3_column_bytes(raw, NameField.position + 1));
            if (streamed && changes.bytes() > TableChanges::PartBytes) hand();
        }
        if (rc != SQLITE_DONE) throw sqliteError(m_handle, rc);
        if (streamed) hand();
        // With the hook away, SQLite empties the table by dropping its pages whole.
        struct HookAway {
            History& h;
            explicit HookAway(History& history) : h(history) { sqlite3_preupdate_hook(h.m_handle, nullptr, nullptr); }
            ~HookAway() { sqlite3_preupdate_hook(h.m_handle, &History::preupdate, &h); }
        } away(*this);
        m_db.sql().exec(statement.toStdString());
        return 0;
    });
}

void History::knowSteps()
{
    if (m_known.valid) return;
    SQLite::Statement& known =
        cached("SELECT count(*), total(Bytes), min(CASE WHEN Undone THEN Step END) FROM UndoStep");
    known.executeStep();
    m_known.steps = known.getColumn(0).getInt64();
    m_known.bytes = static_cast<long long>(known.getColumn(1).getDouble());
    m_known.firstUndone = known.getColumn(2).isNull() ? 0 : known.getColumn(2).getInt64();
    known.reset();
    m_known.valid = true;
}

void History::ended(bool committed) noexcept
{
    if (!std::exchange(m_writing, false)) return;
    m_recording = false;
    m_streaming = false;
    // Tables made in a transaction that was rolled back are not there.
    if (!committed && m_schemaMadeNow) m_schemaMade = false;
    m_schemaMadeNow = false;
    m_tables.clear();
    m_stepOfTransaction = 0;
    m_bytesOfTransaction = 0;
    if (!committed) {
        // The step written in the transaction went with it.
        m_last = m_lastBeforeCommit;
        m_pendingName.clear();
        m_recordable.clear();
        m_known.valid = false;
    }
    m_lastBeforeCommit = m_last;
}

void History::discardUndone()
{
    // Something else changes: what was undone can no longer be redone. Undone steps are the newest.
    if (m_known.firstUndone == 0) return;
    SQLite::Statement& changes =
        cached("DELETE FROM UndoChange WHERE Step IN (SELECT Step FROM UndoStep WHERE Step >= ?1 AND Undone)");
    changes.bind(1, static_cast<int64_t>(m_known.firstUndone));
    changes.exec();
    SQLite::Statement& steps = cached("DELETE FROM UndoStep WHERE Step >= ?1 AND Undone");
    steps.bind(1, static_cast<int64_t>(m_known.firstUndone));
    steps.exec();
    m_known.valid = false;
    knowSteps();
}

void History::trim()
{
    if (m_known.steps <= m_stepLimit && m_known.bytes <= m_byteLimit) return;
    // Beyond the bytes, the oldest go at once, to free their room.
    if (m_known.bytes <= m_byteLimit && m_known.steps < m_stepLimit + DropBatch) return;
    long long last = 0;
    SQLite::Statement& oldest = cached("SELECT Step, Bytes FROM UndoStep ORDER BY Step");
    while (m_known.steps > 1 && (m_known.steps > m_stepLimit || m_known.bytes > m_byteLimit) && oldest.executeStep()) {
        last = oldest.getColumn(0).getInt64();
        m_known.bytes -= oldest.getColumn(1).getInt64();
        --m_known.steps;
    }
    oldest.reset();
    if (last == 0) return;
    SQLite::Statement& changes = cached("DELETE FROM UndoChange WHERE Step <= ?1");
    changes.bind(1, static_cast<int64_t>(last));
    changes.exec();
    SQLite::Statement& steps = cached("DELETE FROM UndoStep WHERE Step <= ?1");
    steps.bind(1, static_cast<int64_t>(last));
    steps.exec();
}

void History::catchUp()
{
    // Another program may have changed the history, or taken its tables away, since this connection
    // last looked.
    SQLite::Statement& version = cached("PRAGMA data_version");
    const long long now = version.executeStep() ? version.getColumn(0).getInt64() : -1;
    version.reset();
    if (now != m_dataVersion) {
        m_schemaMade = false;
        m_known.valid = false;
        m_applier.reset();
        m_dataVersion = now;
    }
}

long long History::floor()
{
    catchUp();
    knowSteps();
    if (m_known.steps <= m_stepLimit && m_known.bytes <= m_byteLimit) return 0;
    if (m_known.bytes <= m_byteLimit) {
        // Beyond the count alone: the oldest steps that wait for their batch to go.
        SQLite::Statement& first = cached("SELECT Step FROM UndoStep ORDER BY Step LIMIT 1 OFFSET ?1");
        first.bind(1, static_cast<int64_t>(m_known.steps - m_stepLimit));
        const long long step = first.executeStep() ? first.getColumn(0).getInt64() : 0;
        first.reset();
        return step;
    }
    SQLite::Statement& oldest = cached(FloorQuery);
    oldest.bind(1, static_cast<int64_t>(m_stepLimit));
    oldest.bind(2, static_cast<int64_t>(m_byteLimit));
    const long long step = oldest.executeStep() ? oldest.getColumn(0).getInt64() : 0;
    oldest.reset();
    return step;
}

SQLite::Statement& History::cached(const char* sql)
{
    std::unique_ptr<SQLite::Statement>& s = m_statements[sql];
    if (!s) s = std::make_unique<SQLite::Statement>(m_db.sql(), sql);
    s->tryReset();
    s->clearBindings();
    return *s;
}

std::vector<HistoryStep> History::steps()
{
    return storage([&] {
        std::vector<HistoryStep> result;
        if (!hasHistory(m_db.sql())) return result;
        SQLite::Statement s(m_db.sql(), std::string(StepColumns) + "WHERE Step >= ?1 ORDER BY Step DESC");
        s.bind(1, static_cast<int64_t>(floor()));
        while (s.executeStep())
            result.push_back(readStep(s));
        return result;
    });
}

std::optional<HistoryStep> History::firstStep(const char* where)
{
    return storage([&]() -> std::optional<HistoryStep> {
        if (!hasHistory(m_db.sql())) return std::nullopt;
        SQLite::Statement s(m_db.sql(), std::string(StepColumns) + where);
        s.bind(1, static_cast<int64_t>(floor()));
        if (!s.executeStep()) return std::nullopt;
        return readStep(s);
    });
}

std::optional<HistoryStep> History::nextUndo()
{
    return firstStep("WHERE NOT Undone AND Step >= ?1 ORDER BY Step DESC LIMIT 1");
}

std::optional<HistoryStep> History::nextRedo()
{
    return firstStep("WHERE Undone AND Step >= ?1 ORDER BY Step LIMIT 1");
}

History::Outcome History::undo(long long step, bool leaveChanged)
{
    return replay(step, leaveChanged, true);
}

History::Outcome History::redo(long long step, bool leaveChanged)
{
    return replay(step, leaveChanged, false);
}

History::Outcome History::replay(long long step, bool leaveChanged, bool undo)
{
    Outcome outcome;
    struct Replaying {
        bool& flag;
        explicit Replaying(bool& f) : flag(f) { flag = true; }
        ~Replaying() { flag = false; }
    } replaying(m_replaying);
    const LargerCache cache(m_db);
    Transaction write(m_db);
    std::vector<long long> ids;
    // A replay that failed halfway may have left the applier's statements anywhere: they are made anew.
    struct DropOnFailure {
        std::unique_ptr<ChangeApplier>& applier;
        bool done = false;
        ~DropOnFailure()
        {
            if (!done) applier.reset();
        }
    } drop{m_applier};
    storage([&] {
        SQLite::Database& sql = m_db.sql();
        if (!hasHistory(sql)) return 0;
        SQLite::Statement& steps = cached(undo ? "SELECT Step FROM UndoStep WHERE NOT Undone AND Step >= max(?1, ?2) ORDER BY Step DESC"
                                               : "SELECT Step FROM UndoStep WHERE Undone AND Step <= ?1 AND Step >= ?2 ORDER BY Step");
        steps.bind(1, static_cast<int64_t>(step));
        steps.bind(2, static_cast<int64_t>(floor()));
        while (steps.executeStep())
            ids.push_back(steps.getColumn(0).getInt64());
        steps.reset();
        const auto direction = undo ? ChangeApplier::Direction::Undo : ChangeApplier::Direction::Redo;
        if (!m_applier) m_applier = std::make_unique<ChangeApplier>(sql, direction);
        m_applier->begin(direction);
        ChangeApplier& applier = *m_applier;
        // A step's own changeset comes first, then its further ones in the order they were made.
        SQLite::Statement& parts = cached(undo ? "SELECT Changes FROM (SELECT 0 AS Part, Changes FROM UndoStep WHERE Step = ?1 "
                                                 "UNION ALL SELECT Part, Changes FROM UndoChange WHERE Step = ?1) "
                                                 "WHERE Changes IS NOT NULL ORDER BY Part DESC"
                                               : "SELECT Changes FROM (SELECT 0 AS Part, Changes FROM UndoStep WHERE Step = ?1 "
                                                 "UNION ALL SELECT Part, Changes FROM UndoChange WHERE Step = ?1) "
                                                 "WHERE Changes IS NOT NULL ORDER BY Part");
        SQLite::Statement& mark = cached("UPDATE UndoStep SET Undone = ?1 WHERE Step = ?2");
        for (const long long id : ids) {
            parts.bind(1, static_cast<int64_t>(id));
            while (parts.executeStep()) {
                const SQLite::Column changes = parts.getColumn(0);
                applier.apply(changes.getBlob(), changes.getBytes());
            }
            parts.reset();
            mark.bind(1, undo ? 1 : 0);
            mark.bind(2, static_cast<int64_t>(id));
            mark.exec();
            mark.reset();
        }
        outcome.changed = applier.changed();
        outcome.individual = applier.individual();
        return 0;
    });
    drop.done = true;
    if (!outcome.changed.empty() && !leaveChanged) return outcome;
    write.commit();
    // Undone steps are the newest, so the first undone is the oldest one undone now; after a redo it
    // is read again.
    if (undo && !ids.empty())
        m_known.firstUndone = m_known.firstUndone == 0 ? ids.back() : std::min(m_known.firstUndone, ids.back());
    else if (!ids.empty())
        m_known.valid = false;
    // The next change starts a step of its own, whatever gesture it belongs to.
    m_last = {};
    m_lastBeforeCommit = m_last;
    outcome.done = true;
    return outcome;
}
