// Opening the member picker on a large family, beside reading the names alone (BM_GetAllNames) in the
// same run, so the ratio of the two is the cost of the list itself.

#include "benchfiles.h"
#include "benchwidgets.h"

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

// From the click on "Select from list" to the list drawn: load, show, lay out, paint; then closed.
void BM_PickerOpen(benchmark::State& state)
{
    benchApplication();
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
