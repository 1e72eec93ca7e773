// Opening the member picker on a large family, beside reading the names alone (BM_GetAllNames) in the
// same run, so the ratio of the two is the cost of the list itself.

#include "benchfiles.h"

#include "family.h"
#include "frmlistindividual.h"

#include <QApplication>
#include <QListView>
#include <QWidget>

namespace
{

void PickerSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

QApplication& application()
{
    static int argc = 1;
    static char name[] = "picker_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// The family open, first record current, for one benchmark run; false (benchmark skipped) when not.
bool openFamily(benchmark::State& state)
{
    const std::string path = familyFile(state);
    if (path.empty()) return false;
    if (!OpenDB(QString::fromStdString(path))) {
        state.SkipWithError("OpenDB failed");
        return false;
    }
    return true;
}

struct CloseOnReturn {
    ~CloseOnReturn() { CloseDB(); }
};

// From the click on "Select from list" to the list drawn: load, show, lay out, paint; then closed.
void BM_PickerOpen(benchmark::State& state)
{
    application();
    if (!openFamily(state)) return;
    CloseOnReturn close;
    QWidget dialogBelow;
    for (auto _ : state) {
        frmListIndividual picker(&dialogBelow, PickerTargets{});
        picker.show();
        QCoreApplication::processEvents();
        picker.listIndividual->viewport()->repaint();
        benchmark::DoNotOptimize(picker.listIndividual->model()->rowCount());
    }
}

void BM_GetAllNames(benchmark::State& state)
{
    if (!openFamily(state)) return;
    CloseOnReturn close;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetAllNames());
}

} // namespace

BENCHMARK(BM_PickerOpen)->Apply(PickerSizes);
BENCHMARK(BM_GetAllNames)->Apply(PickerSizes);
