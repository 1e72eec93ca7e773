// quendry-gedcom: moves a family between a family file and GEDCOM 5.5.1 or 7.0.

#include "errors.h"
#include "exporter.h"
#include "familyrecords.h"
#include "gedcomerror.h"
#include "gedcomreader.h"
#include "importer.h"
#include "progress.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{

constexpr int Ok = 0;
constexpr int Failed = 1;
constexpr int BadUsage = 2;

const char* const Usage =
    "Usage:\n"
    "  quendry-gedcom export [--gedcom 5.5.1|7.0] FAMILY.mdb OUT.ged\n"
    "                                             write the family file as GEDCOM 5.5.1 (the default)\n"
    "                                             or 7.0, in UTF-8\n"
    "  quendry-gedcom import IN.ged FAMILY.mdb    read a GEDCOM file into a family file\n"
    "  quendry-gedcom --help                      show this text\n"
    "\n"
    "Export never changes the family file. Import writes into an existing family file that holds no\n"
    "individuals (a copy of Quendata.mdb) in one transaction: the whole family arrives or nothing does.\n"
    "A short report of what was carried, and of what could not be, follows on standard output.\n"
    "Exit status: 0 done, 1 failed, 2 bad usage.\n";

void say(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

int fail(const QString& file, const QString& message)
{
    std::fprintf(stderr, "quendry-gedcom: %s: %s\n", file.toLocal8Bit().constData(),
                 message.toLocal8Bit().constData());
    return Failed;
}

int badUsage(const char* message)
{
    std::fprintf(stderr, "quendry-gedcom: %s\n%s", message, Usage);
    return BadUsage;
}

// The report of one command, the items past the first few of each kind in a file beside the output,
// which goes again when the work fails.
struct CommandReport {
    explicit CommandReport(const QString& output)
        : rest(std::make_shared<ReportFile>(output + QStringLiteral(".report.txt")))
    {
        report.writeRestTo(rest);
    }
    int failed(const QString& file, const QString& message)
    {
        rest->remove();
        return fail(file, message);
    }
    // Telling the report of work that is done cannot undo the work, so no failure here fails it.
    int done(const std::function<QString()>& text, const QString& summary)
    {
        if (rest->used()) rest->finish();
        try {
            say(text());
        } catch (...) {
            std::fprintf(stderr, "quendry-gedcom: %s There is not enough memory to show the report.\n",
                         summary.toLocal8Bit().constData());
        }
        return Ok;
    }
    std::shared_ptr<ReportFile> rest;
    Report report;
};

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

int exportFamily(const QString& family, const QString& out, const ExportOptions& options)
{
    if (sameFile(family, out)) return badUsage("the GEDCOM file would overwrite the family file");
    TerminalProgress progress;
    QSaveFile file(out);
    CommandReport run(out);
    Report& report = run.report;
    try {
        const FamilyFileReader reader(family);
        if (!file.open(QIODevice::WriteOnly)) return run.failed(out, file.errorString());
        report = ExportGedcom([&](RecordParts parts, const auto& each) { reader.scan(each, parts); },
                              [&] { return reader.keptRows(); }, file, &progress, QDate::currentDate(),
                              std::move(report), options);
    } catch (const EngineError& e) {
        return run.failed(family, e.description());
    }
    // A failed write (a full disk) is told here with its reason, which commit() forgets; the bytes still
    // buffered are written first, so that their failure is told too.
    file.flush();
    if (file.error() != QFileDevice::NoError || !file.commit()) return run.failed(out, file.errorString());
    return run.done([&] { return report.exportText(family, out); },
                QStringLiteral("Exported %1 individuals.").arg(report.individuals));
}

int importFamily(const QString& in, const QString& family)
{
    if (sameFile(in, family)) return badUsage("the GEDCOM file and the family file are the same file");
    QFile file(in);
    if (!file.open(QIODevice::ReadOnly)) return fail(in, file.errorString());
    TerminalProgress progress;
    const QString nothing = QStringLiteral("; nothing was imported");
    CommandReport run(family);
    Report& report = run.report;
    try {
        if (file.isSequential()) {
            // The import reads its file twice; what is no GEDCOM is still told so.
            GedcomReader(file).next();
            return fail(in,
                        QStringLiteral("the import reads a GEDCOM file twice, so it must be a file on disk") +
                            nothing);
        }
        // The family file is locked and checked first, so a refusal comes before any reading.
        FamilyFileWriter writer(family);
        report = ImportGedcom(
            file, [&](IndividualRecord&& r) { writer.add(std::move(r)); },
            [&](long long with, KeptRecord&& kept) { writer.addKept(with, std::move(kept)); }, &progress,
            std::move(report));
        writer.commit();
    } catch (const GedcomError& e) {
        return run.failed(in, QString::fromUtf8(e.what()) + nothing);
    } catch (const EngineError& e) {
        return run.failed(family, e.description() + nothing);
    } catch (const std::bad_alloc&) {
        return run.failed(in, QStringLiteral("there is not enough memory to read it") + nothing);
    }
    // The family is in the file from here on.
    return run.done([&] { return report.importText(in, family); },
                QStringLiteral("Imported %1 individuals and %2 families.").arg(report.individuals).arg(report.families));
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    const QCommandLineOption version(QStringLiteral("gedcom"), QStringLiteral("The GEDCOM version to write."),
                                     QStringLiteral("version"), GedcomVersionName(GedcomVersion::V551));
    parser.addOption(version);
    const bool parsed = parser.parse(arguments);
    if (parser.isSet(help)) {
        say(QString::fromLatin1(Usage));
        return Ok;
    }
    if (!parsed) return badUsage(parser.errorText().toLocal8Bit().constData());
    const QStringList args = parser.positionalArguments();
    if (args.size() != 3)
        return badUsage(args.isEmpty() ? "a command is missing" : "a command takes two files");
    ExportOptions options;
    if (const auto named = GedcomVersionNamed(parser.value(version)))
        options.version = *named;
    else
        return badUsage("the GEDCOM version must be 5.5.1 or 7.0");
    if (parser.isSet(version) && args[0] != QLatin1String("export"))
        return badUsage("--gedcom is an option of export");
    try {
        if (args[0] == QLatin1String("export")) return exportFamily(args[1], args[2], options);
        if (args[0] == QLatin1String("import")) return importFamily(args[1], args[2]);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr,
                     "quendry-gedcom: there is not enough memory for this work; nothing was changed\n");
        return Failed;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quendry-gedcom: the work failed (%s); nothing was changed\n", e.what());
        return Failed;
    }
    return badUsage("the command must be export or import");
}
