// The family operations against bare SQLite doing the same work on the same file. Each BM_X has a
// BM_BareX twin; bench/run prints the ratio of their medians. The twins hand over what ours does --
// fields and names as QString -- so that the ratio is the cost of our layer, not of Qt's strings.

#include "benchfiles.h"

#include "family.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace
{

constexpr int HitNames = 64;
const char* const MissingName = "Nobody Of This Name";

void readCurrent()
{
    for (int i = 0; i < IndividualSet->FieldCount(); ++i)
        benchmark::DoNotOptimize(IndividualSet->Value(i));
}

QStringList toQt(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list << QString::fromStdString(name);
    return list;
}

// ---- Open the file and show the first record --------------------------------------------------------

void BM_OpenDB(benchmark::State& state)
{
    const QString path = QString::fromStdString(familyFile(state));
    for (auto _ : state) {
        if (!OpenDB(path)) {
            state.SkipWithError("OpenDB failed");
            break;
        }
        readCurrent();
        CloseDB();
    }
}

void BM_BareOpenDB(benchmark::State& state)
{
    const std::string path = familyFile(state);
    BareRow row;
    for (auto _ : state) {
        BareDb db(path);
        BareStatement first(db, "SELECT * FROM Individual ORDER BY rowid LIMIT 1");
        if (first.step()) readRow(first, row);
        benchmark::DoNotOptimize(row.data());
    }
}

// ---- Find an individual by name -----------------------------------------------------------------------

void BM_FindIndividual_Hit(benchmark::State& state)
{
    const std::string path = familyFile(state);
    OpenFamily family(state, path);
    if (state.error_occurred()) return;
    const QStringList names = toQt(sampleNames(path, HitNames));
    int i = 0;
    for (auto _ : state) {
        if (!FindIndividual(names[i++ % names.size()])) {
            state.SkipWithError("a name of the file was not found");
            break;
        }
        readCurrent();
    }
}

void BM_BareFindIndividual_Hit(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    const std::vector<std::string> names = sampleNames(path, HitNames);
    BareDb db(path);
    BareStatement find(db, "SELECT * FROM Individual WHERE Name = ? ORDER BY rowid LIMIT 1");
    BareRow row;
    std::size_t i = 0;
    for (auto _ : state) {
        find.bind(1, names[i++ % names.size()]);
        if (!find.step()) {
            state.SkipWithError("a name of the file was not found");
            break;
        }
        readRow(find, row);
        find.reset();
        benchmark::DoNotOptimize(row.data());
    }
}

void BM_FindIndividual_Miss(benchmark::State& state)
{
    OpenFamily family(state, familyFile(state));
    if (state.error_occurred()) return;
    const QString missing = QString::fromLatin1(MissingName);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindIndividual(missing));
}

void BM_BareFindIndividual_Miss(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    BareDb db(path);
    BareStatement find(db, "SELECT * FROM Individual WHERE Name = ? ORDER BY rowid LIMIT 1");
    const std::string missing = MissingName;
    for (auto _ : state) {
        find.bind(1, missing);
        benchmark::DoNotOptimize(find.step());
    }
}

// ---- The first find after opening ---------------------------------------------------------------------

// Each iteration opens the file afresh, so the find pays what the first one after Open pays: preparing
// its statement and reading through an empty page cache. With `open` Timed the opening is measured too,
// as the user waits for both; closing never is.
enum class Open { Untimed, Timed };

void firstFind(benchmark::State& state, Open open)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    const QString file = QString::fromStdString(path);
    const QStringList names = toQt(sampleNames(path, HitNames));
    int i = 0;
    for (auto _ : state) {
        if (open == Open::Untimed) state.PauseTiming();
        if (!OpenDB(file)) {
            state.SkipWithError("OpenDB failed");
            break;
        }
        if (open == Open::Untimed) state.ResumeTiming();
        if (!FindIndividual(names[i++ % names.size()])) {
            state.SkipWithError("a name of the file was not found");
            break;
        }
        readCurrent();
        state.PauseTiming();
        CloseDB();
        state.ResumeTiming();
    }
    CloseDB();
}

// Opening as OpenDB does it, the first record read as it shows it, then the find prepared and run.
void bareFirstFind(benchmark::State& state, Open open)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    const std::vector<std::string> names = sampleNames(path, HitNames);
    BareRow row;
    std::size_t i = 0;
    for (auto _ : state) {
        if (open == Open::Untimed) state.PauseTiming();
        auto db = std::make_unique<BareDb>(path);
        {
            BareStatement first(*db, "SELECT * FROM Individual ORDER BY rowid LIMIT 1");
            if (first.step()) readRow(first, row);
        }
        if (open == Open::Untimed) state.ResumeTiming();
        auto find = std::make_unique<BareStatement>(
            *db, "SELECT * FROM Individual WHERE Name = ? ORDER BY rowid LIMIT 1");
        find->bind(1, names[i++ % names.size()]);
        if (!find->step()) {
            state.SkipWithError("a name of the file was not found");
            break;
        }
        readRow(*find, row);
        benchmark::DoNotOptimize(row.data());
        state.PauseTiming();
        find.reset();
        db.reset();
        state.ResumeTiming();
    }
}

void BM_FirstFind(benchmark::State& state)
{
    firstFind(state, Open::Untimed);
}

void BM_BareFirstFind(benchmark::State& state)
{
    bareFirstFind(state, Open::Untimed);
}

void BM_OpenAndFirstFind(benchmark::State& state)
{
    firstFind(state, Open::Timed);
}

void BM_BareOpenAndFirstFind(benchmark::State& state)
{
    bareFirstFind(state, Open::Timed);
}

// ---- Every name, in recordset order -------------------------------------------------------------------

void BM_GetAllNames(benchmark::State& state)
{
    OpenFamily family(state, familyFile(state));
    if (state.error_occurred()) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetAllNames());
}

void BM_BareGetAllNames(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    BareDb db(path);
    for (auto _ : state) {
        BareStatement all(db, "SELECT Name FROM Individual ORDER BY rowid");
        QStringList names;
        while (all.step())
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(all.get(), 0)),
                                       sqlite3_column_bytes(all.get(), 0));
        benchmark::DoNotOptimize(names.data());
    }
}

// ---- Durable writes -------------------------------------------------------------------------------------

// A number never written before in this run: SQLite skips writing a row whose bytes do not change, so a
// value repeated from the twin's last write would cost no commit at all.
long long nextWrite()
{
    static long long written = 0;
    return ++written;
}

// A disk stall in the first repetition would fix the iteration count of all of them at one; a fixed
// count keeps every repetition a median of many commits.
void DurableWrites(benchmark::internal::Benchmark* b)
{
    FamilySizes(b);
    b->Iterations(300);
}

void BM_CreateIndividual(benchmark::State& state)
{
    OpenFamily family(state, scratchFile(state));
    if (state.error_occurred()) return;
    for (auto _ : state) {
        CreateIndividual(QStringLiteral("Bench Person %1").arg(nextWrite()));
        readCurrent();
    }
}

void BM_BareCreateIndividual(benchmark::State& state)
{
    const std::string path = scratchFile(state);
    if (path.empty()) return;
    BareDb db(path);
    BareStatement insert(db, "INSERT INTO Individual (Name) VALUES (?)");
    BareStatement select(db, "SELECT * FROM Individual WHERE rowid = ?");
    BareRow row;
    for (auto _ : state) {
        insert.bind(1, "Bench Person " + std::to_string(nextWrite()));
        insert.step();
        select.bind(1, sqlite3_last_insert_rowid(db.handle()));
        if (select.step()) readRow(select, row);
        select.reset();
        benchmark::DoNotOptimize(row.data());
    }
}

void BM_FieldWrite(benchmark::State& state)
{
    OpenFamily family(state, scratchFile(state));
    if (state.error_occurred()) return;
    for (auto _ : state) {
        IndividualSet->Edit();
        IndividualSet->SetValue(RemarkField, QStringLiteral("Remark %1").arg(nextWrite()));
        IndividualSet->Update();
    }
}

void BM_BareFieldWrite(benchmark::State& state)
{
    const std::string path = scratchFile(state);
    if (path.empty()) return;
    BareDb db(path);
    BareStatement update(db, "UPDATE Individual SET Remark = ? WHERE rowid = ?");
    BareStatement first(db, "SELECT rowid FROM Individual ORDER BY rowid LIMIT 1");
    first.step();
    const sqlite3_int64 rowid = sqlite3_column_int64(first.get(), 0);
    first.reset();
    for (auto _ : state) {
        update.bind(1, "Remark " + std::to_string(nextWrite()));
        update.bind(2, rowid);
        update.step();
    }
}

// ---- Delete every record, each time from a fresh copy ---------------------------------------------------

// Times `work` alone, on a fresh copy of the file per iteration: copying, opening and closing are not
// timed. `open` gives an owner of the open file, which closes it when destroyed.
template <class Open, class Work> void onFreshCopies(benchmark::State& state, Open open, Work work)
{
    const std::string source = familyFile(state);
    if (source.empty()) return;
    for (auto _ : state) {
        state.PauseTiming();
        auto file = open(freshCopy(source));
        if (state.error_occurred()) break;
        state.ResumeTiming();
        work(*file);
        state.PauseTiming();
        file.reset();
        state.ResumeTiming();
    }
}

void BM_DeleteAllRecords(benchmark::State& state)
{
    onFreshCopies(
        state, [&](const std::string& path) { return std::make_unique<OpenFamily>(state, path); },
        [](OpenFamily&) { DeleteAllRecords(); });
}

void BM_BareDeleteAllRecords(benchmark::State& state)
{
    onFreshCopies(
        state, [](const std::string& path) { return std::make_unique<BareDb>(path); },
        [](BareDb& db) { db.exec("BEGIN IMMEDIATE; DELETE FROM Individual; COMMIT"); });
}

} // namespace

BENCHMARK(BM_OpenDB)->Apply(FamilySizes);
BENCHMARK(BM_BareOpenDB)->Apply(FamilySizes);
BENCHMARK(BM_FindIndividual_Hit)->Apply(FamilySizes);
BENCHMARK(BM_BareFindIndividual_Hit)->Apply(FamilySizes);
BENCHMARK(BM_FindIndividual_Miss)->Apply(FamilySizes);
BENCHMARK(BM_BareFindIndividual_Miss)->Apply(FamilySizes);
BENCHMARK(BM_FirstFind)->Apply(FamilySizes);
BENCHMARK(BM_BareFirstFind)->Apply(FamilySizes);
BENCHMARK(BM_OpenAndFirstFind)->Apply(FamilySizes);
BENCHMARK(BM_BareOpenAndFirstFind)->Apply(FamilySizes);
BENCHMARK(BM_GetAllNames)->Apply(FamilySizes);
BENCHMARK(BM_BareGetAllNames)->Apply(FamilySizes);
BENCHMARK(BM_CreateIndividual)->Apply(DurableWrites);
BENCHMARK(BM_BareCreateIndividual)->Apply(DurableWrites);
BENCHMARK(BM_FieldWrite)->Apply(DurableWrites);
BENCHMARK(BM_BareFieldWrite)->Apply(DurableWrites);
BENCHMARK(BM_DeleteAllRecords)->Apply(FamilySizes);
BENCHMARK(BM_BareDeleteAllRecords)->Apply(FamilySizes);
