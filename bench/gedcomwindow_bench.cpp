// The window's GEDCOM import and export of generated families of 100,000 and 1,000,000 individuals,
// each beside its twin, the command's own run of the same work on the same files: the window's run is
// the command's plus its thread, its progress dialog and the window painting meanwhile. Counters say
// when the progress first showed and the longest the window went without painting while it ran.

#include "benchfiles.h"
#include "gedcominputs.h"
#include "benchwidgets.h"

#include "family.h"
#include "familyrecords.h"
#include "gedcomfiles.h"
#include "progress.h"
#include "gedcomprogress.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

namespace
{

const QString ExportTarget = QDir::tempPath() + QStringLiteral("/quendry-bench-window-export.ged");

// A window asked to paint every 16 ms while the work runs, as an animation would: the gaps between its
// paints and the moment the progress dialog first showed are measured.
class PaintedWindow : public QWidget
{
public:
    PaintedWindow()
    {
        resize(400, 300);
        show();
        m_tick.setInterval(16);
        QObject::connect(&m_tick, &QTimer::timeout, this, [this] {
            update();
            if (m_firstProgress < 0) {
                if (auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
                    progress && progress->isVisible())
                    m_firstProgress = m_clock.elapsed();
            }
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_firstProgress = -1;
        m_tick.start();
    }
    void stop() { m_tick.stop(); }
    qint64 longestGap() const { return m_longest; }
    qint64 firstProgress() const { return m_firstProgress; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_longest = 0, m_firstProgress = -1;
};

// The work run as the window runs it, with its progress dialog, while the window paints.
template <class Work> void inTheWindow(benchmark::State& state, Work work)
{
    benchApplication();
    PaintedWindow window;
    qint64 longest = 0, first = 0;
    for (auto _ : state) {
        window.start();
        const GedcomOutcome outcome =
            RunWithProgress(&window, QStringLiteral("Bench"), [&](Progress* progress) { return work(state, progress); });
        window.stop();
        if (!outcome.done()) state.SkipWithError(outcome.failure().toStdString().c_str());
        longest = std::max(longest, window.longestGap());
        first = window.firstProgress();
    }
    state.counters["longest_paint_gap_ms"] = static_cast<double>(longest);
    state.counters["first_progress_ms"] = static_cast<double>(first);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WindowImportGedcom(benchmark::State& state)
{
    const GedcomInputs in = gedcomInputs(state);
    if (in.gedcom.isEmpty()) return;
    // As the window imports into a new family file: prepared on its thread, read and written beside it.
    inTheWindow(state, [&](benchmark::State& s, Progress* progress) {
        const QString target = untimedEmptyFamily(s);
        GedcomImport import(in.gedcom, target);
        return import.prepare() ? import.run(progress) : import.outcome();
    });
}

// The import into the open empty family file, as one step of its history: the rows written through the
// window's own connection, which records them for the undo in the same transaction.
void BM_WindowImportIntoOpenFile(benchmark::State& state)
{
    const GedcomInputs in = gedcomInputs(state);
    if (in.gedcom.isEmpty()) return;
    const CloseOnReturn close;
    inTheWindow(state, [&](benchmark::State& s, Progress* progress) {
        s.PauseTiming();
        const QString target = emptyFamily();
        if (!OpenDB(target)) throw std::runtime_error("cannot open the family file");
        s.ResumeTiming();
        GedcomImport import(in.gedcom, target);
        if (!import.prepare([] { return std::make_unique<FamilyFileWriter>(*FamilyDb); })) return import.outcome();
        FamilyDb->NameStep(QStringLiteral("Import of the bench"));
        return import.run(progress);
    });
}

void BM_BareWindowImportGedcom(benchmark::State& state)
{
    const GedcomInputs in = gedcomInputs(state);
    if (in.gedcom.isEmpty()) return;
    for (auto _ : state) {
        const QString target = untimedEmptyFamily(state);
        GedcomImport import(in.gedcom, target);
        TerminalProgress progress;
        const GedcomOutcome outcome = import.prepare() ? import.run(&progress) : import.outcome();
        if (!outcome.done()) state.SkipWithError(outcome.failure().toStdString().c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WindowExportGedcom(benchmark::State& state)
{
    const GedcomInputs in = gedcomInputs(state);
    if (in.family.isEmpty()) return;
    inTheWindow(state, [&](benchmark::State&, Progress* progress) {
        return ExportFamilyFile(in.family, ExportTarget, {}, progress);
    });
    QFile::remove(ExportTarget);
}

void BM_BareWindowExportGedcom(benchmark::State& state)
{
    const GedcomInputs in = gedcomInputs(state);
    if (in.family.isEmpty()) return;
    for (auto _ : state) {
        TerminalProgress progress;
        const GedcomOutcome outcome = ExportFamilyFile(in.family, ExportTarget, {}, &progress);
        if (!outcome.done()) state.SkipWithError(outcome.failure().toStdString().c_str());
    }
    QFile::remove(ExportTarget);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

void WindowGedcomSizes(benchmark::internal::Benchmark* b)
{
    // The CPU time is the whole process's, every thread of it.
    b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);
}

BENCHMARK(BM_WindowImportGedcom)->Apply(WindowGedcomSizes);
BENCHMARK(BM_BareWindowImportGedcom)->Apply(WindowGedcomSizes);
BENCHMARK(BM_WindowImportIntoOpenFile)->Apply(WindowGedcomSizes);
BENCHMARK(BM_WindowExportGedcom)->Apply(WindowGedcomSizes);
BENCHMARK(BM_BareWindowExportGedcom)->Apply(WindowGedcomSizes);
