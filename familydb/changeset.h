#pragma once

// What one write transaction changed, kept in the changeset format of SQLite's session extension, with
// the rowid as the key column before the table's own columns. The session extension of SQLite 3.40
// records only tables with a declared PRIMARY KEY, which table Individual does not have and may not
// gain; so the rows are caught by the preupdate hook, which the session extension itself is built on,
// and written in its format, which sqlite3changeset_* read and sqlite3changegroup_* merge.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
namespace SQLite
{
class Database;
class Statement;
} // namespace SQLite

// For table Individual, what a step did to which individuals: enough to name the step.
struct StepSummary {
    long long inserted = 0;
    long long updated = 0;
    long long deleted = 0;
    // The first individual changed, with its name after the change (before, when deleted), and the
    // fields an update changed, as bits by position.
    QString firstName;
    std::uint64_t firstFields = 0;
    bool firstUpdated = false;
    // Another individual was updated too.
    bool moreUpdated = false;

    // The update whose individual names the step; its name is read once the changes are all noted.
    std::optional<long long> namingUpdate;

    // Notes one more change of the row `key`; fields are the columns an update changed. True when
    // this change names the step: the caller then gives firstName for an insert or delete.
    bool note(int op, long long key, std::uint64_t fields);
    // What the finished changesets of table Individual did.
    static StepSummary of(const std::vector<std::string>& parts);
    // The name of the updated individual that names the step, read from the file inside the
    // transaction that changed it by `nameOf` (its rowid bound as ?1).
    void readName(SQLite::Statement& nameOf);
    void merge(const StepSummary& later);
    // "Birth place of John Calder", "Adding Mary Bell", "Delete of Ann Lee", "Changes to 12 individuals".
    QString name() const;
};

// The changes of one table, as the preupdate hook reports them, cut into changesets of a bounded size.
class TableChanges
{
public:
    // A changeset is cut when its bytes pass this, so that no single value of the history is huge.
    static constexpr std::size_t PartBytes = 8 << 20;

    TableChanges(std::string table, int columns);

    // One row as the hook reports it: op is SQLITE_INSERT, SQLITE_UPDATE or SQLITE_DELETE. An update
    // known to set only some columns (bits by position; 0 for any) has only those compared.
    void add(sqlite3* db, int op, std::int64_t oldKey, std::int64_t newKey, std::uint64_t only = 0);
    // The deletion of the row a statement has stepped to, its columns after the first (the rowid).
    void addDeleted(std::int64_t key, sqlite3_stmt* row);
    const std::string& table() const noexcept { return m_table; }
    int columns() const noexcept { return m_columns; }
    bool empty() const noexcept { return m_keys.empty(); }
    // The bytes of the changesets not yet handed over.
    std::size_t bytes() const noexcept { return m_bytes + m_current.size(); }
    // The changesets, finished; a row changed more than once is merged into one change, as the session
    // extension does, so that each changeset names each row at most once.
    std::vector<std::string> finish();
    // What the finished changesets did, counted as the changes came rather than read from them again.
    StepSummary summary(const std::vector<std::string>& finished) const
    {
        return m_merged ? StepSummary::of(finished) : m_tally;
    }
    // What the changes not yet handed over did, for takeParts.
    const StepSummary& tally() const noexcept { return m_tally; }
    // Whether a part is full.
    bool full() const noexcept { return !m_parts.empty(); }
    // The changesets so far, unmerged, for a caller that knows no row repeats in them; the table's
    // next change starts a changeset of its own.
    std::vector<std::string> takeParts();

private:
    void startPart();
    // The op and key of one change; its records follow.
    void startChange(int op, std::int64_t key);
    void putValue(sqlite3_value* value);

    std::string m_table;
    int m_columns;
    std::vector<std::string> m_parts;
    std::size_t m_bytes = 0;
    std::string m_current;
    std::vector<std::int64_t> m_keys;
    StepSummary m_tally;
    bool m_merged = false;
    // The old and new values of an update, kept between rows to spare their allocation.
    std::vector<sqlite3_value*> m_before;
    std::vector<sqlite3_value*> m_after;
    std::vector<char> m_changed;
    bool m_individual;
};

// A record that a step changed and the file no longer holds as the step left it.
struct ChangedRecord {
    QString table;
    // The individual's name, for a record of table Individual.
    QString name;
};

// Applies stored changesets in either direction: undoing puts back what each change found, redoing
// does it again. Kept between replays while the file's tables keep their layout. A change is applied only where the file still holds what the other direction left
// (the rows another program changed since are listed, never overwritten).
class ChangeApplier
{
public:
    enum class Direction { Undo, Redo };
    ChangeApplier(SQLite::Database& db, Direction direction);
    ~ChangeApplier();
    ChangeApplier(const ChangeApplier&) = delete;
    ChangeApplier& operator=(const ChangeApplier&) = delete;

    // Starts another replay in this direction; the statements prepared for earlier ones are kept.
    void begin(Direction direction);
    // One changeset; rows that differ are listed in changed() and left as they are.
    void apply(const void* data, int size);
    const std::vector<ChangedRecord>& changed() const noexcept { return m_changed; }
    // The rowid of the individual written, when only one was, to show it afterwards.
    std::optional<long long> individual() const noexcept
    {
        return m_severalIndividuals ? std::nullopt : m_individual;
    }

private:
    struct Table;
    Table& table(const char* name, int columns);

    SQLite::Database& m_sql;
    sqlite3* m_db;
    Direction m_direction;
    std::vector<std::unique_ptr<Table>> m_tables;
    std::vector<ChangedRecord> m_changed;
    std::optional<long long> m_individual;
    bool m_severalIndividuals = false;
};
