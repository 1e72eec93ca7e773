// The family check and Rename against bare SQLite on the same file. The check's twin reads the same
// columns of every row in the same order and does nothing with them, so the ratio is what finding the
// faults costs on top of reading the family. Rename's twin runs the same statements in one transaction.
// Mend all's twin writes the very changes Mend all makes, one UPDATE per list entry, in one transaction.
// The check window is timed from its making to its first paint, beside the same bare scan.

#include "benchfiles.h"
#include "benchwidgets.h"

#include "family.h"
#include "familycheck.h"
#include "familycheckmend.h"
#include "familycheckwindow.h"
#include "frmmain.h"
#include "recordlayout.h"
#include "rename.h"
#include "seams.h"

#include <QApplication>
#include <QDate>
#include <QPushButton>

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace
{

const QDate Today(2026, 6, 15);

// The columns the check reads, in its order: Name, Sex, the two dates, the parents, each spouse with
// the period, the children, the brothers and sisters.
std::string checkedColumns()
{
    std::string columns = "rowid, Name, Sex, BirthDay, DeathDay, Father, Mother";
    for (int i = 1; i <= SpouseSlots.capacity(); ++i)
        columns += ", Spouse" + std::to_string(i) + ", Spouse" + std::to_string(i) + "Start, Spouse" +
                   std::to_string(i) + "End";
    for (int i = 1; i <= ChildSlots.capacity(); ++i)
        columns += ", Child" + std::to_string(i);
    for (int i = 1; i <= SiblingSlots.capacity(); ++i)
        columns += ", Sibling" + std::to_string(i);
    return columns;
}

void BM_FamilyCheck(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    const auto db = Database::OpenDatabase(QString::fromStdString(path));
    resetPeakMemory();
    for (auto _ : state) {
        const FamilyCheck check(*db, Today);
        state.counters["findings"] = static_cast<double>(check.findings().size());
    }
    // The whole process at its largest while checking: the open file and the check together.
    state.counters["peak_MB"] = peakMegabytes();
}

// Menu to window: the check, the findings listed under their groups, the window shown and painted.
// peak_MB is the whole process at its largest, the open file included.
void BM_FamilyCheckWindow(benchmark::State& state)
{
    benchApplication();
    if (!openFamily(state)) return;
    CloseOnReturn close;
    frmMain main(desktopSeams());
    resetPeakMemory();
    for (auto _ : state) {
        frmFamilyCheck window(main);
        window.show();
        QCoreApplication::processEvents();
        window.listFindings->viewport()->repaint();
        state.counters["findings"] = static_cast<double>(window.model()->findingCount());
    }
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_BareFamilyCheck(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    BareDb db(path);
    const std::string sql = "SELECT " + checkedColumns() + " FROM Individual ORDER BY rowid";
    BareStatement scan(db, sql.c_str());
    for (auto _ : state) {
        std::size_t bytes = 0;
        while (scan.step()) {
            for (int c = 0; c < sqlite3_column_count(scan.get()); ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(scan.get(), c));
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(scan.get(), c));
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
}

// Each iteration renames one individual there or back again, so every rename changes the file.
struct RenameTarget {
    long long rowid;
    std::string names[2];
};

RenameTarget renameTarget(const std::string& path)
{
    const std::vector<std::string> sample = sampleNames(path, 1);
    BareDb db(path);
    BareStatement find(db, "SELECT rowid FROM Individual WHERE Name = ? ORDER BY rowid LIMIT 1");
    find.bind(1, sample.front());
    find.step();
    const long long rowid = sqlite3_column_int64(find.get(), 0);
    find.reset();
    return {rowid, {sample.front(), sample.front() + " Renamed"}};
}

void BM_Rename(benchmark::State& state)
{
    const std::string path = scratchFile(state);
    if (path.empty()) return;
    const RenameTarget target = renameTarget(path);
    const auto db = Database::OpenDatabase(QString::fromStdString(path));
    int turn = 0;
    for (auto _ : state)
        RenameIndividual(*db, target.rowid, QString::fromStdString(target.names[++turn % 2]));
}

void BM_BareRename(benchmark::State& state)
{
    const std::string path = scratchFile(state);
    if (path.empty()) return;
    const RenameTarget target = renameTarget(path);
    BareDb db(path);
    std::string sets;
    // Each relation tested up to its first Null slot.
    std::string holds = "Father = ?1 OR Mother = ?1";
    std::vector<std::string> columns{"Father", "Mother"};
    for (const auto& [relation, range] :
         {std::pair("Spouse", SpouseSlots), {"Child", ChildSlots}, {"Sibling", SiblingSlots}}) {
        const int count = range.capacity();
        std::string test = relation + std::to_string(count) + " = ?1";
        for (int i = count - 1; i >= 1; --i) {
            const std::string c = relation + std::to_string(i);
            test = "(" + c + " IS NOT NULL AND (" + c + " = ?1 OR " + test + "))";
        }
        holds += " OR " + test;
        for (int i = 1; i <= count; ++i)
            columns.push_back(relation + std::to_string(i));
    }
    for (const std::string& c : columns)
        sets += (sets.empty() ? "" : ", ") + c + " = CASE " + c + " WHEN ?1 THEN ?2 ELSE " + c + " END";
    const std::string replace = "UPDATE Individual SET " + sets + " WHERE " + holds;
    BareStatement rename(db, "UPDATE Individual SET Name = ? WHERE rowid = ?");
    BareStatement mentions(db, replace.c_str());
    // The remarks read once more for the import's lines naming the old name.
    BareStatement remarks(db, "SELECT rowid, Remark FROM Individual WHERE instr(Remark, ?1) > 0");
    int turn = 0;
    for (auto _ : state) {
        const std::string& from = target.names[turn % 2];
        const std::string& to = target.names[++turn % 2];
        db.exec("BEGIN IMMEDIATE");
        rename.bind(1, to);
        rename.bind(2, static_cast<sqlite3_int64>(target.rowid));
        rename.step();
        mentions.bind(1, from);
        mentions.bind(2, to);
        mentions.step();
        remarks.bind(1, from);
        while (remarks.step()) {
        }
        db.exec("COMMIT");
    }
}

// Each iteration mends a fresh copy of the generated family, its changes recorded for undo as the
// program does, and with the lines of the first thousand changes, which the window lists. peak_MB is
// the process at its largest while mending: the open file, the check of each round and of the family
// afterwards, the changes, their lines and their record for undo.
void BM_MendAll(benchmark::State& state)
{
    const std::string source = familyFile(state);
    if (source.empty()) return;
    for (auto _ : state) {
        state.PauseTiming();
        const auto db = Database::OpenDatabase(QString::fromStdString(freshCopy(source)));
        // The program records every change for undo, Mend all's too.
        db->KeepHistory();
        resetPeakMemory();
        state.ResumeTiming();
        state.counters["changes"] = static_cast<double>(MendAll(*db, Today, false, {}, nullptr, 1000)->total);
        state.counters["peak_MB"] = peakMegabytes();
    }
}

// Asks nothing: a Mend all that would replace names is told No.
class NoQuestions : public MessageBoxes
{
public:
    void information(const QString&, const QString&) override {}
    bool question(const QString&, const QString&) override { return false; }
    void plain(const QString&, const QString&, const QString&) override {}
};

// Mend all from the check window on a fresh copy: the window's check, Mend all, and the findings it
// gives back, which the window then shows. peak_MB is the process at its largest from the window's opening on.
void BM_MendAllWindow(benchmark::State& state)
{
    benchApplication();
    const std::string source = familyFile(state);
    if (source.empty()) return;
    NoQuestions quiet;
    const Seams desktop = desktopSeams();
    frmMain main(Seams{quiet, desktop.openFile, desktop.clock, desktop.saveFile});
    for (auto _ : state) {
        state.PauseTiming();
        if (!OpenDB(QString::fromStdString(freshCopy(source)))) {
            state.SkipWithError("OpenDB failed");
            return;
        }
        CloseOnReturn close;
        resetPeakMemory();
        state.ResumeTiming();
        frmFamilyCheck window(main);
        window.show();
        QCoreApplication::processEvents();
        window.cMendAll->click();
        state.counters["peak_MB"] = peakMegabytes();
    }
}

// One write of Mend all: the columns of one list entry (the parents; a spouse with the period; a
// child; a brother or sister) of one row.
struct EntryWrite {
    int first; // position of the entry's first column
    sqlite3_int64 rowid;
    std::vector<std::optional<std::string>> values;
};

// The positions written together with the one given, which is the first of them.
std::vector<int> entryColumns(int first)
{
    if (first == FatherPosition) return {FatherPosition, MotherPosition};
    if (first >= SpouseSlots.base && first <= SpouseSlots.last) {
        const int i = first - SpouseSlots.base;
        return {first, periodStartPosition(i), periodEndPosition(i)};
    }
    return {first};
}

// The entry whose columns include the position.
int entryOf(int position)
{
    if (position == MotherPosition) return FatherPosition;
    if (position >= FirstPeriodPosition && position <= LastPeriodPosition)
        return SpouseSlots.base + (position - FirstPeriodPosition) / 2;
    return position;
}

std::optional<std::string> columnText(const BareStatement& s, int c)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), c));
    if (!text) return std::nullopt;
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s.get(), c)));
}

// The writes Mend all makes on the family, found by mending a copy and comparing it row by row.
std::vector<EntryWrite> mendWrites(const std::string& source, std::vector<std::string>& columnNames)
{
    const std::string mended = freshCopy(source);
    MendAll(*Database::OpenDatabase(QString::fromStdString(mended)), Today, false);
    BareDb before(source);
    BareDb after(mended);
    BareStatement a(before, "SELECT rowid, * FROM Individual ORDER BY rowid");
    BareStatement b(after, "SELECT rowid, * FROM Individual ORDER BY rowid");
    std::vector<EntryWrite> writes;
    for (int c = 1; c < sqlite3_column_count(a.get()); ++c)
        columnNames.emplace_back(sqlite3_column_name(a.get(), c));
    while (a.step() && b.step()) {
        std::set<int> written;
        for (int c = 1; c < sqlite3_column_count(a.get()); ++c) {
            const int entry = entryOf(c - 1);
            if (written.count(entry) || columnText(a, c) == columnText(b, c)) continue;
            written.insert(entry);
            EntryWrite write{entry, sqlite3_column_int64(a.get(), 0), {}};
            for (const int p : entryColumns(entry))
                write.values.push_back(columnText(b, p + 1));
            writes.push_back(std::move(write));
        }
    }
    return writes;
}

void BM_BareMendAll(benchmark::State& state)
{
    const std::string source = familyFile(state);
    if (source.empty()) return;
    std::vector<std::string> names;
    const std::vector<EntryWrite> writes = mendWrites(source, names);
    for (auto _ : state) {
        state.PauseTiming();
        BareDb db(freshCopy(source));
        std::map<int, std::unique_ptr<BareStatement>> updates;
        state.ResumeTiming();
        db.exec("BEGIN IMMEDIATE");
        for (const EntryWrite& write : writes) {
            std::unique_ptr<BareStatement>& update = updates[write.first];
            const std::vector<int> columns = entryColumns(write.first);
            if (!update) {
                std::string sets;
                for (const int p : columns)
                    sets += (sets.empty() ? "\"" : ", \"") + names[static_cast<std::size_t>(p)] + "\" = ?";
                update = std::make_unique<BareStatement>(
                    db, ("UPDATE Individual SET " + sets + " WHERE rowid = ?").c_str());
            }
            int k = 1;
            for (const auto& value : write.values) {
                if (value)
                    update->bind(k++, *value);
                else
                    sqlite3_bind_null(update->get(), k++);
            }
            update->bind(k, write.rowid);
            update->step();
        }
        db.exec("COMMIT");
        state.counters["changes"] = static_cast<double>(writes.size());
    }
}

} // namespace

BENCHMARK(BM_FamilyCheck)->Apply(FamilySizes);
BENCHMARK(BM_FamilyCheckWindow)->Apply(FamilySizes);
// The window's twin is the bare scan, named so that the table sets them side by side.
BENCHMARK(BM_BareFamilyCheck)->Name("BM_BareFamilyCheckWindow")->Apply(FamilySizes);
BENCHMARK(BM_BareFamilyCheck)->Apply(FamilySizes);
BENCHMARK(BM_Rename)->Apply(FamilySizes);
BENCHMARK(BM_BareRename)->Apply(FamilySizes);
BENCHMARK(BM_MendAll)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MendAllWindow)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMendAll)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMendAll)
    ->Name("BM_BareMendAllWindow")
    ->Arg(100000)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
