// quendry-gedcom's export and import of generated families of 10,000, 100,000 and 1,000,000
// individuals, each beside its bare twin: for an import, reading the GEDCOM file as cat does plus a bare
// insert of the same rows in one transaction; for an export, a bare scan of every row plus writing as
// many bytes as the export writes. Gramps's command-line import of the 100,000 has no bare twin:
// BM_GrampsImportGedcom times one Gramps import and, in the same run, one of ours, and reports both and
// the speed-up as counters.

#include "benchfiles.h"
#include "gedcominputs.h"

#include "exporter.h"
#include "familyrecords.h"
#include "familyinmemory.h"
#include "generatedfamily.h"
#include "importer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace
{

constexpr int GrampsIndividuals = 100000;

// As the command imports: the family file locked and opened first, the GEDCOM file streamed into it.
void importOnce(const QString& gedcom, const QString& target)
{
    QFile file(gedcom);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + gedcom.toStdString());
    FamilyFileWriter writer(target);
    ImportGedcom(
        file, [&](IndividualRecord&& r) { writer.add(std::move(r)); },
        [&](long long with, KeptRecord&& kept) { writer.addKept(with, std::move(kept)); });
    writer.commit();
}

const QString ExportTarget = QDir::tempPath() + QStringLiteral("/quendry-bench-export.ged");

// As the command exports: the family file scanned in one read transaction, the GEDCOM file written as it
// goes, in the version asked.
void exportGedcom(benchmark::State& state, const ExportOptions& options)
{
    const GedcomInputs in = gedcomInputs(state);
    if (in.family.isEmpty()) return;
    for (auto _ : state) {
        const FamilyFileReader reader(in.family);
        QSaveFile out(ExportTarget);
        if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the export");
        ExportGedcom(reader, out, nullptr, QDate::currentDate(), {}, options);
        if (!out.commit()) throw std::runtime_error("cannot write the export");
    }
    QFile::remove(ExportTarget);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ExportGedcom(benchmark::State& state)
{
    exportGedcom(state, {});
}

void BM_ExportGedcom70(benchmark::State& state)
{
    exportGedcom(state, {GedcomVersion::V70});
}

// Reading every row and writing as many bytes as the 5.5.1 export of the file holds; the twin of both
// exports.
void bareExport(benchmark::State& state)
{
    const GedcomInputs in = gedcomInputs(state);
    if (in.family.isEmpty()) return;
    const qint64 size = QFileInfo(in.gedcom).size();
    const QByteArray block(1 << 20, 'x');
    for (auto _ : state) {
        BareDb db(in.family.toStdString());
        BareStatement all(db, "SELECT * FROM Individual");
        BareRow row;
        while (all.step())
            readRow(all, row);
        QSaveFile out(ExportTarget);
        if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the export");
        for (qint64 left = size; left > 0; left -= block.size())
            out.write(block.constData(), std::min<qint64>(left, block.size()));
        if (!out.commit()) throw std::runtime_error("cannot write the export");
    }
    QFile::remove(ExportTarget);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BareExportGedcom(benchmark::State& state)
{
    bareExport(state);
}

void BM_BareExportGedcom70(benchmark::State& state)
{
    bareExport(state);
}

void BM_ImportGedcom(benchmark::State& state)
{
    const GedcomInputs in = gedcomInputs(state);
    if (in.gedcom.isEmpty()) return;
    for (auto _ : state) {
        const QString target = untimedEmptyFamily(state);
        importOnce(in.gedcom, target);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The rows an import of the file writes, read once from the family file it was exported from.
std::vector<BareRow> rowsOf(const QString& family)
{
    BareDb db(family.toStdString());
    BareStatement all(db, "SELECT * FROM Individual");
    std::vector<BareRow> rows;
    while (all.step()) {
        rows.emplace_back();
        readRow(all, rows.back());
    }
    return rows;
}

void BM_BareImportGedcom(benchmark::State& state)
{
    const GedcomInputs in = gedcomInputs(state);
    if (in.gedcom.isEmpty()) return;
    const std::vector<BareRow> rows = rowsOf(in.family);
    std::string insertSql = "INSERT INTO Individual VALUES (?";
    for (size_t i = 1; i < rows.at(0).size(); ++i)
        insertSql += ",?";
    insertSql += ")";
    for (auto _ : state) {
        const QString target = untimedEmptyFamily(state);
        QFile file(in.gedcom);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the GEDCOM file");
        while (!file.read(1 << 20).isEmpty()) {
        }
        BareDb db(target.toStdString());
        db.exec("BEGIN");
        BareStatement insert(db, insertSql.c_str());
        for (const BareRow& row : rows) {
            for (size_t i = 0; i < row.size(); ++i) {
                if (row[i])
                    sqlite3_bind_text16(insert.get(), static_cast<int>(i) + 1, row[i]->utf16(),
                                        static_cast<int>(row[i]->size() * 2), SQLITE_TRANSIENT);
                else
                    sqlite3_bind_null(insert.get(), static_cast<int>(i) + 1);
            }
            insert.step();
        }
        db.exec("COMMIT");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Gramps's command line: a new tree in a scratch GRAMPSHOME, then the import of the same file.
void BM_GrampsImportGedcom(benchmark::State& state)
{
    const QString gramps = QStandardPaths::findExecutable(QStringLiteral("gramps"));
    if (gramps.isEmpty()) {
        state.SkipWithError("gramps is not installed");
        return;
    }
    const GedcomInputs in = gedcomInputs(state);
    if (in.gedcom.isEmpty()) return;
    double grampsSeconds = 0;
    for (auto _ : state) {
        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GRAMPSHOME"), home.path());
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(gramps, {QStringLiteral("-y"), QStringLiteral("-C"), QStringLiteral("bench"),
                               QStringLiteral("-i"), in.gedcom});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("gramps failed");
            return;
        }
        grampsSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    }
    const QString target = emptyFamily();
    QElapsedTimer ours;
    ours.start();
    importOnce(in.gedcom, target);
    const double oursSeconds = static_cast<double>(ours.nsecsElapsed()) / 1e9;
    state.counters["gramps_s"] = grampsSeconds;
    state.counters["quendry_s"] = oursSeconds;
    state.counters["speedup"] = grampsSeconds / oursSeconds;
}

} // namespace

void GedcomSizes(benchmark::internal::Benchmark* b)
{
    // The CPU time is the whole process's, every thread of it, so that work moved to other threads still counts.
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);
}

BENCHMARK(BM_ExportGedcom)->Apply(GedcomSizes);
BENCHMARK(BM_BareExportGedcom)->Apply(GedcomSizes);
BENCHMARK(BM_ExportGedcom70)->Apply(GedcomSizes);
BENCHMARK(BM_BareExportGedcom70)->Apply(GedcomSizes);
BENCHMARK(BM_ImportGedcom)->Apply(GedcomSizes);
BENCHMARK(BM_BareImportGedcom)->Apply(GedcomSizes);
// One Gramps import takes minutes: one iteration, one repetition.
BENCHMARK(BM_GrampsImportGedcom)
    ->Arg(GrampsIndividuals)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(1);
