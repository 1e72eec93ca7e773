// quendry-gedcom: moves a family between a family file and GEDCOM 5.5.1 or 7.0.

#include "gedcomfiles.h"
#include "progress.h"

#include <QCommandLineParser>
#include <cstdio>

namespace
{

// The three exit codes are promised to callers in the usage text, so the two have to change
// together.
constexpr int Ok = 0;
constexpr int Failed = 1;
constexpr int BadUsage = 2;

const char* const Usage =
    "Usage:\n"
    "  quendry-gedcom export [--gedcom 5.5.1|7.0] [--living include|surname|name|omit] FAMILY.mdb OUT.ged\n"
    "                                             write the family file as GEDCOM 5.5.1 (the default)\n"
    "                                             or 7.0, in UTF-8\n"
    "\n"
    "--living says how people who may be alive are written: as they are (include, the default), as\n"
    "\"Living\" with the surname only, with the name only, or not at all (omit); in the last three\n"
    "nothing else of them is written. A person may be alive when no death or burial is recorded, dated\n"
    "or not, and the birth (by the latest year an inexact one allows) is within the last 110 years; without a birth, a child's birth (a parent born at least 15 years\n"
    "before) or a spouse's (born within 25 years) is used; a person without any date may be alive.\n"
    "  quendry-gedcom import IN.ged FAMILY.mdb    read a GEDCOM file into a family file\n"
    "  quendry-gedcom --help                      show this text\n"
    "\n"
    "Export never changes the family file. Import writes into an existing family file that holds no\n"
    "individuals (a copy of Quendata.mdb) in one transaction: the whole family arrives or nothing does.\n"
    "A short report of what was carried, and of what could not be, follows on standard output.\n"
    "Exit status: 0 done, 1 failed, 2 bad usage.\n";

// Uses fputs and not a format call, so a % in a name or a path is printed as it is.
void say(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

// Returns the exit status as well, so that a caller can report and leave in one statement.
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

// What the command says of the outcome, and its exit status.
int told(const GedcomOutcome& outcome)
{
    switch (outcome.status) {
    case GedcomOutcome::Status::BadUsage:
        return badUsage(outcome.message.toLocal8Bit().constData());
    // A cancelled run ends with the same status as a failed one; the message tells them apart.
    case GedcomOutcome::Status::Failed:
    case GedcomOutcome::Status::Cancelled:
        return fail(outcome.file, outcome.message);
    case GedcomOutcome::Status::Done:
        break;
    }
    // An empty report after finished work is taken to mean that memory ran out while it was made.
    // The work itself is done, so the summary goes to standard error and the status stays 0.
    if (outcome.report.isEmpty())
        std::fprintf(stderr, "quendry-gedcom: %s There is not enough memory to show the report.\n",
                     outcome.summary.toLocal8Bit().constData());
    else
        say(outcome.report);
    return Ok;
}

int exportFamily(const QString& family, const QString& out, const ExportOptions& options)
{
    TerminalProgress progress;
    return told(ExportFamilyFile(family, out, options, &progress));
}

int importFamily(const QString& in, const QString& family)
{
    GedcomImport import(in, family);
    // run is reached only when prepare succeeds; otherwise the outcome already holds the reason.
    // The progress display is created after that, so a refused import never starts one.
    if (!import.prepare()) return told(import.outcome());
    TerminalProgress progress;
    return told(import.run(&progress));
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    // The program name stays in the list, because QCommandLineParser::parse expects it as the
    // first entry and skips it.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    const QCommandLineOption version(QStringLiteral("gedcom"), QStringLiteral("The GEDCOM version to write."),
                                     QStringLiteral("version"), GedcomVersionName(GedcomVersion::V551));
    parser.addOption(version);
    const QCommandLineOption living(QStringLiteral("living"), QStringLiteral("How the living are written."),
                                    QStringLiteral("privacy"), LivingPrivacyName(LivingPrivacy::Include));
    parser.addOption(living);
    // parse leaves errors to the caller, whereas process would print its own message and exit with
    // its own status.
    const bool parsed = parser.parse(arguments);
    // Asked before the parse result, so that help is shown even beside an option that is wrong.
    if (parser.isSet(help)) {
        say(QString::fromLatin1(Usage));
        return Ok;
    }
    if (!parsed) return badUsage(parser.errorText().toLocal8Bit().constData());
    const QStringList args = parser.positionalArguments();
    // The command word and two file names make three.
    if (args.size() != 3)
        return badUsage(args.isEmpty() ? "a command is missing" : "a command takes two files");
    ExportOptions options;
    // Without the option, value returns the default given above, so this check serves both cases.
    // An unknown name yields nothing and is refused.
    if (const auto named = GedcomVersionNamed(parser.value(version)))
        options.version = *named;
    else
        return badUsage("the GEDCOM version must be 5.5.1 or 7.0");
    if (const auto named = LivingPrivacyNamed(parser.value(living)))
        options.living = *named;
    else
        return badUsage("--living must be include, surname, name or omit");
    // isSet ignores defaults: an import is refused when the option was really typed, even with the
    // default value.
    if (parser.isSet(version) && args[0] != QLatin1String("export"))
        return badUsage("--gedcom is an option of export");
    if (parser.isSet(living) && args[0] != QLatin1String("export"))
        return badUsage("--living is an option of export");
    try {
        if (args[0] == QLatin1String("export")) return exportFamily(args[1], args[2], options);
        // An unknown command matches neither test and falls through to the last line of main.
        if (args[0] == QLatin1String("import")) return importFamily(args[1], args[2]);
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, from which bad_alloc
        // derives. It prints fixed text, so no string has to be built while memory is short.
        std::fprintf(stderr,
                     "quendry-gedcom: there is not enough memory for this work; nothing was changed\n");
        return Failed;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quendry-gedcom: the work failed (%s); nothing was changed\n", e.what());
        return Failed;
    }
    return badUsage("the command must be export or import");
}
