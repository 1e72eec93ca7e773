#pragma once

#include "changeset.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Database;
class History;
namespace SQLite
{
class Statement;
} // namespace SQLite

// One step of a family file's history: what one command changed, which undoing puts back.
struct HistoryStep {
    long long id = 0;
    // "Rename of John Calder", "Mend all (6 changes)", "Birth place of Ann Lee".
    QString name;
    QDateTime made;
    // The individuals the step added, changed or deleted.
    long long individuals = 0;
    // The bytes its changes take in the file.
    long long bytes = 0;
    bool undone = false;
};

// The default bound of the history: the oldest steps go first once either is passed; the newest step
// stays whatever its size, so that the last command can always be undone.
inline constexpr int HistoryStepLimit = 1000;
inline constexpr long long HistoryByteLimit = 200LL * 1000 * 1000;

// While one lives, the write transactions committed on this thread are one step: a command that writes
// twice (adding a spouse writes the new record, then the spouse slots) is undone as a whole. One opened
// inside another starts a step of its own, as a dialog's command does inside the command that opened it.
class HistoryGesture
{
public:
    HistoryGesture();
    ~HistoryGesture();
    HistoryGesture(const HistoryGesture&) = delete;
    HistoryGesture& operator=(const HistoryGesture&) = delete;
};

// While one lives, the updates that the connection's statements make themselves (a trigger's are not
// theirs) set only these columns, as bits by position: recording them reads only those. For a writer
// that sets a few columns of each of a million rows.
class UpdatedColumns
{
public:
    UpdatedColumns(Database& db, std::uint64_t columns);
    ~UpdatedColumns();
    UpdatedColumns(const UpdatedColumns&) = delete;
    UpdatedColumns& operator=(const UpdatedColumns&) = delete;

private:
    History* m_history;
};

// The history of one open family file, kept in the file itself (tables UndoStep and UndoChange) and
// written in the transaction of the change it records, so that a crash loses neither. Every change of
// every table but these two is recorded. Made by Database::KeepHistory.
class History
{
public:
    explicit History(Database& db);
    ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // The name of the step the current write transaction makes or joins. Without one, a step is named
    // from what it changed.
    void nameStep(const QString& name);
    // Runs before the first write of each day (by the local clock), before its transaction begins; a
    // failure it throws stops the write. It runs again on the next write after a failure.
    void setBeforeDailyChange(std::function<void()> beforeChange);
    void setBounds(int steps, long long bytes);

    // Newest first.
    std::vector<HistoryStep> steps();
    std::optional<HistoryStep> nextUndo();
    std::optional<HistoryStep> nextRedo();

    struct Outcome {
        // False when records differ and were not to be left: nothing was written.
        bool done = false;
        // The records another program changed since the step, by the file's present content.
        std::vector<ChangedRecord> changed;
        // The individual the undone or redone steps wrote, when they wrote only one, to show it.
        std::optional<long long> individual;
    };
    // Undoes every step from the newest not undone down to `step`, in one transaction. Records that
    // another program changed since are listed; with leaveChanged they stay as they are and the rest is
    // undone, otherwise nothing is.
    Outcome undo(long long step, bool leaveChanged = false);
    // Redoes every undone step from the oldest up to `step`, in the same way.
    Outcome redo(long long step, bool leaveChanged = false);

    // Deletes every row of the table in the current write transaction, as DELETE does, keeping them
    // for undo. The rows are read once and go to the history as they are read, and the table is then
    // emptied whole, which costs a fraction of deleting row by row with the hook watching.
    void deleteAll(const QString& table);

    // For a writer that changes each row at most once from here until the commit or the next call:
    // the changes recorded so far in the open write transaction go to the file now, and from now on
    // each part of them as soon as it is full (handOverFull, between statements, on any thread),
    // rather than wait in memory for the commit. Mend all's record of a million rows is some eighty
    // megabytes.
    void handOver();
    void handOverFull();

private:
    friend class Database;
    friend class UpdatedColumns;
    // Database's transaction points.
    void beforeBegin();
    void began();
    void beforeCommit();
    void ended(bool committed) noexcept;

    static void preupdate(void* self, sqlite3* db, int op, const char* schema, const char* table,
                          long long oldKey, long long newKey);
    bool recordable(const std::string& table);
    TableChanges& changesOf(const char* table, int columns);
    // Joins the step the same gesture wrote last, while it is the newest and not undone, or starts a
    // new one holding `ownChanges` as its first changeset; true when it started one.
    bool takeStep(const std::string* ownChanges, const StepSummary& summary, const QString& name, long long bytes);
    // The step taken joined with more changes.
    void joined(const StepSummary& summary, long long bytes);
    void addPart(const std::string& changes);
    // Parts of the open transaction's changes, to the file before its commit.
    void handParts(const std::vector<std::string>& parts, const StepSummary& summary);
    // The count and bytes of the steps and the first undone one, read again when another program
    // committed since they were last known.
    void knowSteps();
    // The statement of this text, prepared once: every write runs the same few.
    SQLite::Statement& cached(const char* sql);
    // The first step that the clause after FROM finds, ?1 in it bound to floor().
    std::optional<HistoryStep> firstStep(const char* where);
    // The oldest step within the bounds; 0 when every step is.
    long long floor();
    // Forgets what is known of the history when another connection committed since.
    void catchUp();
    void discardUndone();
    void trim();
    Outcome replay(long long step, bool leaveChanged, bool undo);

    Database& m_db;
    sqlite3* m_handle;
    std::function<void()> m_beforeDailyChange;
    QDate m_dailyDone;
    // Before this moment (ms since the epoch) the day of m_dailyDone still runs.
    qint64 m_dayEnds = 0;
    int m_stepLimit = HistoryStepLimit;
    long long m_byteLimit = HistoryByteLimit;
    // While a write transaction is open, its changes by table.
    bool m_writing = false;
    bool m_schemaMade = false;
    bool m_schemaMadeNow = false;
    std::map<const char*, std::unique_ptr<SQLite::Statement>> m_statements;
    // Its statements prepared once for every undo and redo, until another connection commits.
    std::unique_ptr<ChangeApplier> m_applier;
    bool m_recording = false;
    std::uint64_t m_updatesSet = 0;
    // Handing over each part as it fills, and the gesture of the call that began it.
    bool m_streaming = false;
    std::uint64_t m_streamGesture = 0;
    bool m_replaying = false;
    bool m_failed = false;
    std::vector<std::unique_ptr<TableChanges>> m_tables;
    QString m_pendingName;
    std::map<std::string, bool> m_recordable;
    // What the history tables hold, as this connection last wrote or read them.
    struct Known {
        bool valid = false;
        long long steps = 0;
        long long bytes = 0;
        long long firstUndone = 0;
    };
    Known m_known;
    // PRAGMA data_version when the write transaction began: it moves only when another connection
    // commits.
    long long m_dataVersion = -1;
    // The step the open write transaction writes into, once it has one, and the bytes it added.
    long long m_stepOfTransaction = 0;
    long long m_bytesOfTransaction = 0;
    // The step last written, which the same gesture's next write joins.
    struct LastStep {
        long long id = 0;
        std::uint64_t gesture = 0;
        StepSummary summary;
        QString name;
    };
    LastStep m_last;
    LastStep m_lastBeforeCommit;
};
