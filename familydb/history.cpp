#include "history.h"

#include "largercache.h"
#include "recordset.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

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
    "Changes BLOB NOT NULL)";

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

constexpr const char* StepColumns = "SELECT Step, Name, Made, Individuals, Bytes, Undone FROM UndoStep ";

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
        TableChanges* changes = nullptr;
        for (auto& t : h->m_tables) {
            if (sqlite3_stricmp(t->table().c_str(), table) == 0) changes = t.get();
        }
        if (!changes) {
            h->m_tables.push_back(std::make_unique<TableChanges>(table, sqlite3_preupdate_count(db)));
            changes = h->m_tables.back().get();
        }
        changes->add(db, op, oldKey, newKey);
    } catch (...) {
        h->m_failed = true;
    }
}

void History::beforeBegin()
{
    const QDate today = QDate::currentDate();
    if (!m_beforeDailyChange || m_dailyDone == today) return;
    m_beforeDailyChange();
    m_dailyDone = today;
}

void History::began()
{
    m_writing = true;
    m_tables.clear();
    m_failed = false;
    if (m_replaying) return;
    if (!m_schemaMade) {
        storage([&] { return m_db.sql().exec(HistorySchema); });
        m_schemaMade = m_schemaMadeNow = true;
    }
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
        if (sqlite3_stricmp(t->table().c_str(), "Individual") == 0) summary = StepSummary::of(m_handle, finished);
        for (std::string& part : finished)
            parts.push_back(std::move(part));
    }
    m_tables.clear();
    const QString explicitName = std::exchange(m_pendingName, QString());
    if (parts.empty()) return;
    long long bytes = 0;
    for (const std::string& part : parts)
        bytes += static_cast<long long>(part.size());

    m_lastBeforeCommit = m_last;
    const std::uint64_t gesture = currentGesture();
    storage([&] {
        SQLite::Database& sql = m_db.sql();
        bool joins = gesture != 0 && gesture == m_last.gesture && m_last.id != 0;
        if (joins) {
            // Only while it is still the newest step and not undone.
            SQLite::Statement& newest = cached("SELECT Step, Undone FROM UndoStep ORDER BY Step DESC LIMIT 1");
            joins = newest.executeStep() && newest.getColumn(0).getInt64() == m_last.id &&
                    newest.getColumn(1).getInt() == 0;
            newest.reset();
        }
        if (joins) {
            m_last.summary.merge(summary);
        } else {
            discardUndone();
            m_last = {};
            m_last.summary = summary;
            SQLite::Statement& step =
                cached("INSERT INTO UndoStep (Name, Made, Individuals, Bytes, Changes) VALUES ('', ?1, 0, 0, ?2)");
            step.bind(1, QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString());
            step.bindNoCopy(2, static_cast<const void*>(parts.front().data()), static_cast<int>(parts.front().size()));
            step.exec();
            m_last.id = sql.getLastInsertRowid();
            parts.erase(parts.begin());
        }
        m_last.gesture = gesture;
        if (!explicitName.isEmpty()) m_last.name = explicitName;
        SQLite::Statement& part = cached("INSERT INTO UndoChange (Step, Changes) VALUES (?1, ?2)");
        for (const std::string& changes : parts) {
            part.bind(1, static_cast<int64_t>(m_last.id));
            part.bindNoCopy(2, static_cast<const void*>(changes.data()), static_cast<int>(changes.size()));
            part.exec();
            part.reset();
        }
        const StepSummary& s = m_last.summary;
        SQLite::Statement& update =
            cached("UPDATE UndoStep SET Name = ?1, Individuals = ?2, Bytes = Bytes + ?3 WHERE Step = ?4");
        update.bind(1, (m_last.name.isEmpty() ? s.name() : m_last.name).toStdString());
        update.bind(2, static_cast<int64_t>(s.inserted + s.updated + s.deleted));
        update.bind(3, static_cast<int64_t>(bytes));
        update.bind(4, static_cast<int64_t>(m_last.id));
        update.exec();
        trim();
        return 0;
    });
}

void History::ended(bool committed) noexcept
{
    if (!std::exchange(m_writing, false)) return;
    m_recording = false;
    // Tables made in a transaction that was rolled back are not there.
    if (!committed && m_schemaMadeNow) m_schemaMade = false;
    m_schemaMadeNow = false;
    m_tables.clear();
    if (!committed) {
        // The step written in the transaction went with it.
        m_last = m_lastBeforeCommit;
        m_pendingName.clear();
        m_recordable.clear();
    }
    m_lastBeforeCommit = m_last;
}

void History::discardUndone()
{
    // Something else changes: what was undone can no longer be redone.
    cached("DELETE FROM UndoChange WHERE Step IN (SELECT Step FROM UndoStep WHERE Undone)").exec();
    cached("DELETE FROM UndoStep WHERE Undone").exec();
}

void History::trim()
{
    SQLite::Database& sql = m_db.sql();
    SQLite::Statement& total = cached("SELECT count(*), total(Bytes) FROM UndoStep");
    total.executeStep();
    long long count = total.getColumn(0).getInt64();
    long long bytes = static_cast<long long>(total.getColumn(1).getDouble());
    total.reset();
    if (count <= m_stepLimit && bytes <= m_byteLimit) return;
    long long last = 0;
    SQLite::Statement oldest(sql, "SELECT Step, Bytes FROM UndoStep ORDER BY Step");
    while (count > 1 && (count > m_stepLimit || bytes > m_byteLimit) && oldest.executeStep()) {
        last = oldest.getColumn(0).getInt64();
        bytes -= oldest.getColumn(1).getInt64();
        --count;
    }
    oldest.reset();
    if (last == 0) return;
    SQLite::Statement changes(sql, "DELETE FROM UndoChange WHERE Step <= ?1");
    changes.bind(1, static_cast<int64_t>(last));
    changes.exec();
    SQLite::Statement steps(sql, "DELETE FROM UndoStep WHERE Step <= ?1");
    steps.bind(1, static_cast<int64_t>(last));
    steps.exec();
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
        SQLite::Statement s(m_db.sql(), std::string(StepColumns) + "ORDER BY Step DESC");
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
        if (!s.executeStep()) return std::nullopt;
        return readStep(s);
    });
}

std::optional<HistoryStep> History::nextUndo()
{
    return firstStep("WHERE NOT Undone ORDER BY Step DESC LIMIT 1");
}

std::optional<HistoryStep> History::nextRedo()
{
    return firstStep("WHERE Undone ORDER BY Step LIMIT 1");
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
    storage([&] {
        SQLite::Database& sql = m_db.sql();
        if (!hasHistory(sql)) return 0;
        SQLite::Statement steps(sql, undo ? "SELECT Step FROM UndoStep WHERE NOT Undone AND Step >= ?1 ORDER BY Step DESC"
                                          : "SELECT Step FROM UndoStep WHERE Undone AND Step <= ?1 ORDER BY Step");
        steps.bind(1, static_cast<int64_t>(step));
        std::vector<long long> ids;
        while (steps.executeStep())
            ids.push_back(steps.getColumn(0).getInt64());
        ChangeApplier applier(sql.getHandle(), undo ? ChangeApplier::Direction::Undo : ChangeApplier::Direction::Redo);
        // A step's own changeset comes first, then its further ones in the order they were made.
        SQLite::Statement parts(sql, undo ? "SELECT Changes FROM (SELECT 0 AS Part, Changes FROM UndoStep WHERE Step = ?1 "
                                            "UNION ALL SELECT Part, Changes FROM UndoChange WHERE Step = ?1) "
                                            "WHERE Changes IS NOT NULL ORDER BY Part DESC"
                                          : "SELECT Changes FROM (SELECT 0 AS Part, Changes FROM UndoStep WHERE Step = ?1 "
                                            "UNION ALL SELECT Part, Changes FROM UndoChange WHERE Step = ?1) "
                                            "WHERE Changes IS NOT NULL ORDER BY Part");
        SQLite::Statement mark(sql, "UPDATE UndoStep SET Undone = ?1 WHERE Step = ?2");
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
    if (!outcome.changed.empty() && !leaveChanged) return outcome;
    write.commit();
    // The next change starts a step of its own, whatever gesture it belongs to.
    m_last = {};
    m_lastBeforeCommit = m_last;
    outcome.done = true;
    return outcome;
}
