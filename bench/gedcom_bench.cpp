// quendry-gedcom's export and import of a generated family of 100,000 individuals, beside Gramps's
// command-line import of the same GEDCOM file, measured in the same run. Gramps has no bare twin:
// BM_GrampsImportGedcom times one Gramps import and, in the same run, one of ours, and reports both
// and the speed-up as counters.

#include "benchfiles.h"

#include "exporter.h"
#include "familyrecords.h"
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

constexpr int Individuals = 100000;

// A consistent family (spouses, parents, children and brothers and sisters naming each other) in a
// family file and its GEDCOM export, made once beside the generated family files.
struct GedcomInputs {
    QString family;
    QString gedcom;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

GedcomInputs inputs(benchmark::State& state)
{
    const std::string anchor = familyFile(state);
    if (anchor.empty()) return {};
    const QString folder = QFileInfo(QString::fromStdString(anchor)).path();
    const QString n = QString::number(state.range(0));
    GedcomInputs in{folder + QStringLiteral("/gedcom-family-") + n + QStringLiteral(".mdb"),
                    folder + QStringLiteral("/gedcom-family-") + n + QStringLiteral(".ged")};
    if (!QFile::exists(in.family)) {
        const QString partial = in.family + QStringLiteral(".part");
        QFile::remove(partial);
        QFile::copy(QStringLiteral(QUENDRY_EMPTY_FAMILY), partial);
        QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
        WriteFamilyFile(partial, GenerateFamily(static_cast<int>(state.range(0))).records);
        QFile::rename(partial, in.family);
        QFile::remove(in.gedcom);
    }
    if (!QFile::exists(in.gedcom)) writeAll(in.gedcom, ExportGedcom(ReadFamilyFile(in.family)).gedcom);
    return in;
}

void importOnce(const QString& gedcom)
{
    const QString target = QString::fromStdString(freshCopy(QUENDRY_EMPTY_FAMILY));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    WriteFamilyFile(target, ImportGedcom(readAll(gedcom)).records);
}

void BM_ExportGedcom(benchmark::State& state)
{
    const GedcomInputs in = inputs(state);
    if (in.family.isEmpty()) return;
    const QString out = QDir::tempPath() + QStringLiteral("/quendry-bench-export.ged");
    for (auto _ : state)
        writeAll(out, ExportGedcom(ReadFamilyFile(in.family)).gedcom);
    QFile::remove(out);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ImportGedcom(benchmark::State& state)
{
    const GedcomInputs in = inputs(state);
    if (in.gedcom.isEmpty()) return;
    for (auto _ : state)
        importOnce(in.gedcom);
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
    const GedcomInputs in = inputs(state);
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
    QElapsedTimer ours;
    ours.start();
    importOnce(in.gedcom);
    const double oursSeconds = static_cast<double>(ours.nsecsElapsed()) / 1e9;
    state.counters["gramps_s"] = grampsSeconds;
    state.counters["quendry_s"] = oursSeconds;
    state.counters["speedup"] = grampsSeconds / oursSeconds;
}

} // namespace

BENCHMARK(BM_ExportGedcom)->Arg(Individuals)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ImportGedcom)->Arg(Individuals)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// One Gramps import takes minutes: one iteration, one repetition.
BENCHMARK(BM_GrampsImportGedcom)
    ->Arg(Individuals)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(1);
