// Undoing through the history and writing backups, each beside a twin doing the same work with bare
// SQLite calls or a bare file copy on the same file.
#include "benchfiles.h"

#include "backup.h"
#include "family.h"
#include "history.h"
#include "recordlayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace
{

// Each benchmark keeps only the measured work on the clock: edits, fresh copies and cleanup sit
// between PauseTiming and ResumeTiming. The application side works through the globals FamilyDb
// and IndividualSet while an OpenFamily object lives, and undoes the step whose id nextUndo gives
// right after the change; the twins use their own BareDb or file descriptors. The registrations at
// the end fix the iteration counts. This counter runs on through both field-write benchmarks, so
// their remarks keep differing.
int writes = 0;

// The counter goes up before it is used: at 4, the call stores "Remark 5". The current record
// therefore really changes and there is a step to undo.
void writeRemark()
{
    IndividualSet->Edit();
    IndividualSet->SetValue(RemarkField, QStringLiteral("Remark %1").arg(++writes));
    IndividualSet->Update();
}

// ---- Undo of a field write ----------------------------------------------------------------------------

void BM_UndoFieldWrite(benchmark::State& state)
{
    OpenFamily family(state, scratchFile(state));
    if (state.error_occurred()) return;
    History& history = *FamilyDb->history();
    for (auto _ : state) {
        state.PauseTiming();
        writeRemark();
        const long long step = history.nextUndo()->id;
        state.ResumeTiming();
        if (!history.undo(step).done) state.SkipWithError("undo refused");
        // The recordset reads the record again, as the window does after an undo.
        IndividualSet->SetBookmark(IndividualSet->Bookmark());
    }
}

// Writing the old value back, as an undo of the field does, in one durable transaction.
void BM_BareUndoFieldWrite(benchmark::State& state)
{
    const std::string path = scratchFile(state);
    if (path.empty()) return;
    BareDb db(path);
    BareStatement update(db, "UPDATE Individual SET Remark = ? WHERE rowid = ?");
    for (auto _ : state) {
        state.PauseTiming();
        // Outside BEGIN, SQLite commits a statement by itself, so this write is finished before
        // the clock starts, and its text differs from the one written back below.
        update.bind(1, "Remark " + std::to_string(++writes));
        update.bind(2, sqlite3_int64{1});
        update.step();
        state.ResumeTiming();
        db.exec("BEGIN IMMEDIATE");
        update.bind(1, "Remark before");
        update.bind(2, sqlite3_int64{1});
        update.step();
        db.exec("COMMIT");
    }
}

// ---- Undo of Database > New: every record back --------------------------------------------------------

void BM_UndoDatabaseNew(benchmark::State& state)
{
    const std::string source = familyFile(state);
    if (source.empty()) return;
    for (auto _ : state) {
        state.PauseTiming();
        // The undo changes the file, so each iteration needs its own copy. Holding it by pointer
        // lets it be closed below while the clock is stopped, not at the end of the loop body,
        // where the clock runs again.
        auto family = std::make_unique<OpenFamily>(state, freshCopy(source));
        DeleteAllRecords();
        const long long step = FamilyDb->history()->nextUndo()->id;
        state.ResumeTiming();
        if (!FamilyDb->history()->undo(step).done) state.SkipWithError("undo refused");
        state.PauseTiming();
        family.reset();
        state.ResumeTiming();
    }
}

// The same rows inserted again with their rowids from values held in memory, in one transaction.
void BM_BareReinsert(benchmark::State& state)
{
    const std::string source = familyFile(state);
    if (source.empty()) return;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = freshCopy(source);
        auto db = std::make_unique<BareDb>(path);
        std::vector<std::vector<std::optional<std::string>>> rows;
        int columns = 0;
        {
            // Column 0 is the rowid and the table's own columns follow, so a table of three
            // columns gives columns = 4 and an insert with four parameters. The block ends the
            // SELECT before the rows are deleted.
            BareStatement all(*db, "SELECT rowid, * FROM Individual ORDER BY rowid");
            columns = sqlite3_column_count(all.get());
            while (all.step()) {
                std::vector<std::optional<std::string>> row(columns);
                for (int i = 0; i < columns; ++i) {
                    if (sqlite3_column_type(all.get(), i) != SQLITE_NULL)
                        row[i] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(all.get(), i)),
                                             sqlite3_column_bytes(all.get(), i));
                }
                rows.push_back(std::move(row));
            }
        }
        db->exec("BEGIN IMMEDIATE; DELETE FROM Individual; COMMIT");
        std::string sql = "INSERT INTO Individual (rowid";
        {
            BareStatement names(*db, "SELECT name FROM pragma_table_info('Individual')");
            while (names.step())
                sql += std::string(",\"") + reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0)) + "\"";
        }
        sql += ") VALUES (?";
        for (int i = 1; i < columns; ++i)
            sql += ",?";
        sql += ")";
        BareStatement insert(*db, sql.c_str());
        state.ResumeTiming();
        db->exec("BEGIN IMMEDIATE");
        for (const auto& row : rows) {
            for (int i = 0; i < columns; ++i) {
                // SQLite counts parameters from 1. SQLITE_STATIC makes it use the text in place
                // without copying, which holds because rows stays unchanged until the inserts are
                // done.
                if (row[i])
                    sqlite3_bind_text(insert.get(), i + 1, row[i]->data(), static_cast<int>(row[i]->size()), SQLITE_STATIC);
                else
                    sqlite3_bind_null(insert.get(), i + 1);
            }
            insert.step();
        }
        db->exec("COMMIT");
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}

// ---- A backup of the whole file -----------------------------------------------------------------------

void removeBackups(const std::string& path)
{
    for (const Backup& backup : ListBackups(QString::fromStdString(path)))
        QFile::remove(backup.path);
}

void BM_Backup(benchmark::State& state)
{
    const std::string path = scratchFile(state);
    OpenFamily family(state, path);
    if (state.error_occurred()) return;
    for (auto _ : state) {
        WriteBackup(*FamilyDb);
        state.PauseTiming();
        // Done off the clock, so that backups do not pile up from one iteration to the next.
        removeBackups(path);
        state.ResumeTiming();
    }
}

// The file's bytes copied to a new file beside it and made durable, as the backup is.
void BM_BareFileCopy(benchmark::State& state)
{
    const std::string path = scratchFile(state);
    if (path.empty()) return;
    const std::string copy = path + ".copy";
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        const int in = open(path.c_str(), O_RDONLY);
        const int out = open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A file of 2.5 MiB takes three reads through the 1 MiB buffer; the fourth returns 0 and
        // ends the loop. A write shorter than its read counts as a failure.
        for (ssize_t n; (n = read(in, buffer.data(), buffer.size())) > 0;) {
            if (write(out, buffer.data(), static_cast<size_t>(n)) != n) state.SkipWithError("write failed");
        }
        // Without this the timing would cover little more than a copy into the system's page
        // cache.
        fsync(out);
        close(out);
        close(in);
        state.PauseTiming();
        unlink(copy.c_str());
        state.ResumeTiming();
    }
}

void FewRuns(benchmark::internal::Benchmark* b)
{
    FamilySizes(b);
    // A fixed count keeps the library from repeating the loop until enough time is measured, which
    // would repeat the untimed copying as well.
    b->Iterations(3);
}

void Undos(benchmark::internal::Benchmark* b)
{
    FamilySizes(b);
    b->Iterations(50);
}

} // namespace

BENCHMARK(BM_UndoFieldWrite)->Apply(Undos);
BENCHMARK(BM_BareUndoFieldWrite)->Apply(Undos);
BENCHMARK(BM_UndoDatabaseNew)->Apply(FewRuns);
BENCHMARK(BM_BareReinsert)->Apply(FewRuns);
BENCHMARK(BM_Backup)->Apply(FewRuns);
BENCHMARK(BM_BareFileCopy)->Apply(FewRuns);
