// The member picker on a large family: the real window from its making to its first paint on the
// screen (run under an X server: bench/run starts one), and the paged reading of names it rests on,
// each beside a twin reading the same rows with bare SQLite.

#include "benchfiles.h"
#include "benchwidgets.h"

#include "family.h"
#include "frmlistindividual.h"
#include "nameprefix.h"
#include "namerows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <random>

namespace
{

// As many names as the picker's list shows.
constexpr int ShownRows = 16;

void PickerSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

// Makes the picker over the dialog and returns once its list has been painted on the screen.
std::unique_ptr<frmListIndividual> openPicker(QWidget& dialogBelow)
{
    auto picker = std::make_unique<frmListIndividual>(&dialogBelow, PickerTargets{});
    untilPainted(picker->listIndividual->viewport(), [&] { picker->show(); });
    return picker;
}

// At each iteration `use` opens a picker over the dialog and uses it, timed, returning the picker, or
// null after a failure; then it is closed. The counters give the memory a picker adds at most and what
// stays once it is gone. What Qt and SQLite keep after the first window of its kind (fonts, style, pages
// read) is no cost of the picker's: the levels are taken after one picker has come and gone.
template <class Use> void eachPicker(benchmark::State& state, Use&& use)
{
    benchApplication();
    if (!openFamily(state)) return;
    CloseOnReturn close;
    QWidget dialogBelow;
    dialogBelow.show();
    openPicker(dialogBelow).reset();
    QCoreApplication::processEvents();
    const double before = residentMegabytes();
    double extra = 0;
    for (auto _ : state) {
        std::unique_ptr<frmListIndividual> picker = use(dialogBelow);
        if (!picker) break;
        state.PauseTiming();
        extra = std::max(extra, residentMegabytes() - before);
        picker.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["extra_MB"] = extra;
    state.counters["kept_MB"] = residentMegabytes() - before;
}

// From the click on "Select from list" to the list drawn on the screen.
void BM_PickerOpen(benchmark::State& state)
{
    eachPicker(state, [](QWidget& dialogBelow) { return openPicker(dialogBelow); });
}

// The picker as it is used: left open while it counts the file, then End, timed from the key to the
// last name drawn on the screen.
void BM_PickerToEnd(benchmark::State& state)
{
    eachPicker(state, [&state](QWidget& dialogBelow) {
        state.PauseTiming();
        auto picker = openPicker(dialogBelow);
        QAbstractItemView* list = picker->listIndividual;
        // Counting starts a moment after opening: the moment a user takes to read the first names.
        QEventLoop reading;
        QTimer::singleShot(300, &reading, &QEventLoop::quit);
        reading.exec();
        state.ResumeTiming();
        untilPainted(list->viewport(), [list] {
            QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
            QCoreApplication::sendEvent(list, &end);
        });
        const int rows = list->model()->rowCount();
        if (rows != state.range(0) || list->currentIndex().row() != rows - 1) {
            state.SkipWithError("End did not reach the last name");
            picker.reset();
        }
        return picker;
    });
}

// What the picker reads when it opens: the first and last rowid and the first names.
void BM_NameRowsOpen(benchmark::State& state)
{
    if (!openFamily(state)) return;
    CloseOnReturn close;
    for (auto _ : state) {
        NameRows rows(*FamilyDb);
        benchmark::DoNotOptimize(rows.read(0, ShownRows));
    }
}

// The names a bound page statement gives, as the list shows them.
QStringList readNames(BareStatement& page)
{
    QStringList names;
    while (page.step())
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(page.get(), 0)),
                                   sqlite3_column_bytes(page.get(), 0));
    return names;
}

void BM_BareNameRowsOpen(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    BareDb db(path);
    for (auto _ : state) {
        BareStatement first(db, "SELECT rowid FROM Individual ORDER BY rowid LIMIT 1");
        BareStatement last(db, "SELECT rowid FROM Individual ORDER BY rowid DESC LIMIT 1");
        first.step();
        last.step();
        benchmark::DoNotOptimize(sqlite3_column_int64(last.get(), 0));
        BareStatement page(db, "SELECT Name FROM Individual WHERE rowid >= ? ORDER BY rowid LIMIT ?");
        page.bind(1, sqlite3_column_int64(first.get(), 0));
        page.bind(2, sqlite3_int64{ShownRows});
        benchmark::DoNotOptimize(readNames(page).data());
    }
}

// What the open picker does a step at a time between events: count the rows, marking their places.
void BM_NameRowsCount(benchmark::State& state)
{
    if (!openFamily(state)) return;
    CloseOnReturn close;
    for (auto _ : state) {
        NameRows rows(*FamilyDb);
        while (!rows.countSome(1 << 20)) {
        }
        benchmark::DoNotOptimize(rows.count());
    }
}

void BM_BareNameRowsCount(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    BareDb db(path);
    for (auto _ : state) {
        BareStatement count(db, "SELECT count(*) FROM Individual");
        count.step();
        benchmark::DoNotOptimize(sqlite3_column_int64(count.get(), 0));
    }
}

// A screenful anywhere in the list, as scrolling reads it once the file is counted.
void BM_NameRowsPage(benchmark::State& state)
{
    if (!openFamily(state)) return;
    CloseOnReturn close;
    NameRows rows(*FamilyDb);
    while (!rows.countSome(1 << 20)) {
    }
    std::mt19937_64 random(1);
    std::uniform_int_distribution<long long> position(0, rows.count() - ShownRows);
    for (auto _ : state)
        benchmark::DoNotOptimize(rows.read(position(random), ShownRows));
}

void BM_BareNameRowsPage(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    BareDb db(path);
    // The generated files have no missing rowid: position p is rowid p + 1.
    std::mt19937_64 random(1);
    std::uniform_int_distribution<long long> position(0, state.range(0) - ShownRows);
    BareStatement page(db, "SELECT Name FROM Individual WHERE rowid >= ? ORDER BY rowid LIMIT ?");
    for (auto _ : state) {
        page.bind(1, sqlite3_int64{position(random) + 1});
        page.bind(2, sqlite3_int64{ShownRows});
        benchmark::DoNotOptimize(readNames(page).data());
    }
}

// Type-ahead once the file is counted: a name three quarters into the file typed in small letters,
// letter by letter, each letter searching on from the name found before as the list's keyboard search
// does; then one letter more, which no name has.
void BM_NameRowsFind(benchmark::State& state)
{
    if (!openFamily(state)) return;
    CloseOnReturn close;
    const QString typed = QString::fromStdString(sampleNames(familyFile(state), 4).back()).toLower();
    NameRows rows(*FamilyDb);
    while (!rows.countSome(1 << 20)) {
    }
    for (auto _ : state) {
        long long at = 0;
        for (qsizetype letters = 1; letters <= typed.size(); ++letters) {
            const std::optional<long long> found = rows.findPrefix(typed.left(letters), at, true);
            if (!found) {
                state.SkipWithError("a typed name was not found");
                return;
            }
            at = *found;
        }
        benchmark::DoNotOptimize(rows.findPrefix(typed + QLatin1Char('q'), at, true));
    }
    state.counters["letters"] = static_cast<double>(typed.size() + 1);
}

void BM_BareNameRowsFind(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return;
    BareDb db(path);
    const QString typed = QString::fromStdString(sampleNames(path, 4).back()).toLower();
    // The rows near the start first, as NameRows searches them, then the name index.
    constexpr sqlite3_int64 NearRows = 4096;
    BareStatement near(db, "SELECT rowid FROM Individual WHERE rowid >= ? AND rowid < ? AND Name LIKE ? "
                           "ESCAPE '\\' ORDER BY rowid LIMIT 1");
    BareStatement indexed(db, "SELECT min(rowid) FROM Individual WHERE Name >= ? AND Name < ? AND "
                              "+rowid >= ? AND +rowid < ? AND Name LIKE ? ESCAPE '\\'");
    const auto find = [&](const QString& prefix, sqlite3_int64 from) -> std::optional<sqlite3_int64> {
        const PrefixSearch search = prefixSearch(prefix);
        near.bind(1, from);
        near.bind(2, from + NearRows);
        near.bind(3, search.pattern);
        if (near.step()) {
            const sqlite3_int64 found = sqlite3_column_int64(near.get(), 0);
            near.reset();
            return found;
        }
        const auto firstIn = [&](sqlite3_int64 low, sqlite3_int64 high) {
            std::optional<sqlite3_int64> first;
            for (const NameRange& range : search.ranges) {
                indexed.bind(1, range.low);
                if (range.high)
                    indexed.bind(2, *range.high);
                else
                    sqlite3_bind_blob(indexed.get(), 2, "", 0, SQLITE_STATIC);
                indexed.bind(3, low);
                indexed.bind(4, high);
                indexed.bind(5, search.pattern);
                if (indexed.step() && sqlite3_column_type(indexed.get(), 0) != SQLITE_NULL)
                    first = std::min(first.value_or(high), sqlite3_column_int64(indexed.get(), 0));
                indexed.reset();
            }
            return first;
        };
        std::optional<sqlite3_int64> found = firstIn(from + NearRows, state.range(0) + 1);
        return found ? found : firstIn(1, from);
    };
    for (auto _ : state) {
        sqlite3_int64 at = 1;
        for (qsizetype letters = 1; letters <= typed.size(); ++letters) {
            const std::optional<sqlite3_int64> found = find(typed.left(letters), at);
            if (!found) {
                state.SkipWithError("a typed name was not found");
                return;
            }
            at = *found;
        }
        benchmark::DoNotOptimize(find(typed + QLatin1Char('q'), at));
    }
    state.counters["letters"] = static_cast<double>(typed.size() + 1);
}

} // namespace

BENCHMARK(BM_PickerOpen)->Apply(PickerSizes);
// Each iteration waits for counting: a few of them give a steady median.
BENCHMARK(BM_PickerToEnd)->Apply(PickerSizes)->Iterations(3);
BENCHMARK(BM_NameRowsOpen)->Apply(PickerSizes);
BENCHMARK(BM_BareNameRowsOpen)->Apply(PickerSizes);
BENCHMARK(BM_NameRowsCount)->Apply(PickerSizes);
BENCHMARK(BM_BareNameRowsCount)->Apply(PickerSizes);
BENCHMARK(BM_NameRowsPage)->Apply(PickerSizes);
BENCHMARK(BM_NameRowsFind)->Apply(PickerSizes);
BENCHMARK(BM_BareNameRowsFind)->Apply(PickerSizes);
BENCHMARK(BM_BareNameRowsPage)->Apply(PickerSizes);
