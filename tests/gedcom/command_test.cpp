/*
 * Runs the built quendry-gedcom command as a separate process and judges it from outside: by its
 * exit status, the text on its two output streams and the files it leaves. Apart from the usage
 * cases, each test makes a FamilyFile, runs an import or export on it, and then looks at the
 * messages, the number of individuals or a digest of the file's bytes. Status 0 means done, 1 an
 * import or export that was refused or failed, and 2 a wrong use of the command line. Tests that
 * need a file size limit start the process through QProcess themselves, since the limit must hold
 * in the child alone.
 */
#include "familyfile.h"
#include "familyholder.h"
#include "familyinmemory.h"
#include "filelock.h"
#include "gedcomfixture.h"
#include "waiting.h"
#include "generatedfamily.h"
#include "testname.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <SQLiteCpp/SQLiteCpp.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <ostream>

namespace
{

// Hashes the whole content, so two equal digests mean that not a byte changed in between. That is
// stricter than finding the same number of individuals again.
QByteArray digest(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// One command line and its outcome. The args leave out the program's name, which PrintTo puts in
// front of them.
struct UsageCase {
    std::vector<const char*> args;
    int status;
    const char* says; // on stdout for status 0, else on stderr
};

// gtest finds this overload by argument-dependent lookup, so it has to stand in the namespace of
// UsageCase. Without it a failed case would be shown as raw bytes and not as the command line.
void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << "quendry-gedcom";
    for (const char* arg : c.args)
        *os << ' ' << arg;
}

class UsageTest : public testing::TestWithParam<UsageCase>
{
};

TEST_P(UsageTest, StatusAndMessage)
{
    QStringList args;
    for (const char* a : GetParam().args)
        args << QString::fromLatin1(a);
    const CommandRun run = RunGedcomCommand(args);
    EXPECT_EQ(run.status, GetParam().status) << run.err.toStdString();
    // The stream is picked by the status the run really had, not by the expected one, and both
    // streams are printed on failure, so an unexpected result can be read from the test's output.
    EXPECT_TRUE((run.status == 0 ? run.out : run.err).contains(QString::fromLatin1(GetParam().says)))
        << run.out.toStdString() << run.err.toStdString();
}

// Status 2 is for arguments the command cannot take, such as one file in place of two or an
// unknown verb. Status 1 is for a well-formed call on a file that is not there, and then the
// message has to name that file.
INSTANTIATE_TEST_SUITE_P(
    Gedcom, UsageTest,
    testing::Values(UsageCase{{"--help"}, 0, "quendry-gedcom import IN.ged FAMILY.mdb"},
                    UsageCase{{}, 2, "Usage:"}, UsageCase{{"export", "a.mdb"}, 2, "two files"},
                    UsageCase{{"merge", "a", "b"}, 2, "export or import"},
                    UsageCase{{"export", "/nonexistent/a.mdb", "/tmp/x.ged"}, 1, "a.mdb"},
                    UsageCase{{"import", "/nonexistent/a.ged", "/tmp/x.mdb"}, 1, "a.ged"}),
    [](const testing::TestParamInfo<UsageCase>& p) {
        // gtest takes only letters, digits and underscores in the name of a case and wants no two
        // alike, so arguments such as "--help" go through TestName together with the index. The
        // empty list gets words of its own because it would give no text.
        std::string args = p.param.args.empty() ? "no arguments" : "";
        for (const char* a : p.param.args)
            args += std::string(a) + " ";
        return TestName(p.index, args);
    });

// One of each is said in the singular.
TEST(GedcomCommand, TheSummariesCountOneInTheSingular)
{
    FamilyFile family;
    // One row gives two individuals: Ann has the record, while Bo is just a relative's name inside
    // it. Hence the export counts 2 individuals, 1 family and 1 individual without a record.
    family.addRow({{0, QStringLiteral("Ann Lee")}, {11, QStringLiteral("Bo Lee")}});
    const QString out = family.folder() + QStringLiteral("/out.ged");
    const CommandRun exported = RunGedcomCommand({QStringLiteral("export"), family.path(), out});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.contains(QStringLiteral("Exported 2 individuals and 1 family from")))
        << exported.out.toStdString();
    EXPECT_TRUE(exported.out.contains(
        QStringLiteral("1 of the individuals has no record and is known only by name as a relative.")))
        << exported.out.toStdString();
    // The way back needs a second family file, since an import is refused by a file that already
    // holds individuals.
    FamilyFile again;
    const CommandRun imported = RunGedcomCommand({QStringLiteral("import"), out, again.path()});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("Imported 2 individuals and 1 family from")))
        << imported.out.toStdString();
}

TEST(GedcomCommand, ImportThenExport)
{
    FamilyFile family;
    const CommandRun imported =
        RunGedcomCommand({QStringLiteral("import"), SamplePath(QStringLiteral("basic.ged")), family.path()});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("Imported 5 individuals and 2 families")));
    EXPECT_TRUE(imported.out.contains(QStringLiteral("line 120: John Smith: Married Mary Jones: 1945")));
    EXPECT_EQ(family.count(), 5);

    // Taken after the first import and compared after the later runs: the refused import, the
    // export, and the refused export onto the family file itself must all leave these bytes alone.
    const QByteArray before = digest(family.path());
    const CommandRun again =
        RunGedcomCommand({QStringLiteral("import"), SamplePath(QStringLiteral("basic.ged")), family.path()});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("already holds 5 individuals")));
    EXPECT_EQ(digest(family.path()), before);

    const QString out = family.folder() + QStringLiteral("/out.ged");
    const CommandRun exported = RunGedcomCommand({QStringLiteral("export"), family.path(), out});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.contains(QStringLiteral("Exported 5 individuals and 2 families")));
    EXPECT_EQ(digest(family.path()), before);
    EXPECT_TRUE(QFile::exists(out));
    // Input and output are the same path here, so writing would destroy the data being read. This
    // counts as wrong use, status 2, and not as a failed export.
    EXPECT_EQ(RunGedcomCommand({QStringLiteral("export"), family.path(), family.path()}).status, 2);
    EXPECT_EQ(digest(family.path()), before);
}

// A write the file system refuses, here past a limit on the file's size as on a full disk, fails the export
// with the reason and leaves no file.
TEST(GedcomCommand, AnExportThatCannotBeWrittenSaysWhyAndLeavesNothing)
{
    FamilyFile family;
    // The family must be large enough for its export to outgrow the 16384 bytes allowed below; a
    // small one would fit and the export would succeed.
    WriteFamilyFile(family.path(), GenerateFamily(400, 1).records);
    const QString out = family.folder() + QStringLiteral("/out.ged");
    QProcess process;
    // The modifier runs in the child between fork and exec, so the test process keeps its own
    // limits. Both settings outlive the exec: an ignored signal stays ignored and a resource limit
    // is inherited.
    process.setChildProcessModifier([] {
        // Growing a file past the limit raises SIGXFSZ, which ends a process by default. With the
        // signal ignored the write itself fails with EFBIG, an error the command can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16384, 16384};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    process.start(QStringLiteral(QUENDRY_GEDCOM_COMMAND), {QStringLiteral("export"), family.path(), out});
    ASSERT_TRUE(process.waitForFinished(GenerousWait)) << "quendry-gedcom did not end";
    EXPECT_EQ(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // The expected text is asked of strerror and not written out, because its wording belongs to
    // the C library and the locale.
    EXPECT_TRUE(err.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

// 25 people "Person 0 Test" ... each born "ABT 1800" ..., an inexact date the import reports.
void writePeopleBornAbout(const QString& path, int count)
{
    QByteArray bytes = "0 HEAD\n1 CHAR UTF-8\n";
    for (int i = 0; i < count; ++i)
        bytes += QStringLiteral("0 @I%1@ INDI\n1 NAME Person %1 /Test/\n1 BIRT\n2 DATE ABT %2\n")
                     .arg(i)
                     .arg(1800 + i)
                     .toUtf8();
    bytes += "0 TRLR\n";
    QFile file(path);
    // An ASSERT in a helper returns from the helper only; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList linesOf(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty list, which the callers' checks on the size or the first
    // line then turn into a failure.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The report's section of a kind of `count` items about Person 0, Person 1 ...: the first ten, in
// order, then where the rest went; that file holds them, in order, each with its kind.
void expectFirstTenAndTheRestIn(const CommandRun& run, const QString& title, int count, const QString& restFile,
                                const QString& kind)
{
    const QStringList out = run.out.split(u'\n');
    // The heading must be a whole line, count included, so 25 items end it in " (25):". The ten
    // items shown take lines at + 1 to at + 10, and the line about the rest is at + 11.
    const qsizetype at = out.indexOf(QStringLiteral("%1 (%2):").arg(title).arg(count));
    ASSERT_GE(at, 0) << run.out.toStdString();
    // Guards the fixed offsets used below; without it a report cut short would be read past its
    // end.
    ASSERT_GT(out.size(), at + 11) << run.out.toStdString();
    // The blank after the number matters: without it the text for person 1 would also be found in
    // a line about person 10.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(out[at + 1 + i].contains(QStringLiteral("Person %1 ").arg(i))) << out[at + 1 + i].toStdString();
    EXPECT_EQ(out[at + 11], QStringLiteral("  ... and %1 more, listed in %2").arg(count - 10).arg(restFile));
    const QStringList rest = linesOf(restFile);
    // With 25 items the file must hold 15 lines, and its line i is about person 10 + i, so nothing
    // is lost or told twice between the report and the file.
    ASSERT_EQ(rest.size(), count - 10) << rest.join(u'\n').toStdString();
    for (int i = 0; i < rest.size(); ++i) {
        EXPECT_TRUE(rest[i].startsWith(kind + QStringLiteral(": "))) << rest[i].toStdString();
        EXPECT_TRUE(rest[i].contains(QStringLiteral("Person %1 ").arg(10 + i))) << rest[i].toStdString();
    }
}

TEST(GedcomReport, AnImportShowsTheFirstTenOfAKindAndWritesTheRestBeside)
{
    FamilyFile family;
    const QString ged = family.folder() + QStringLiteral("/many.ged");
    writePeopleBornAbout(ged, 25);
    const CommandRun run = RunGedcomCommand({QStringLiteral("import"), ged, family.path()});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(family.count(), 25);
    expectFirstTenAndTheRestIn(run, QStringLiteral("Inexact dates, kept as written in the remark"), 25,
                               family.path() + QStringLiteral(".report.txt"), QStringLiteral("Inexact date"));
    EXPECT_TRUE(linesOf(family.path() + QStringLiteral(".report.txt"))
                    .startsWith(QStringLiteral("Inexact date: line 46: Person 10 Test: Born: ABT 1810")));
}

TEST(GedcomReport, AnExportShowsTheFirstTenOfAKindAndWritesTheRestBeside)
{
    FamilyFile family;
    // "about 1850" is a text the export cannot carry as a date, so each of the 25 rows adds one
    // item of the same kind.
    for (int i = 0; i < 25; ++i)
        family.addRow({{0, QStringLiteral("Person %1 Test").arg(i)}, {2, QStringLiteral("about 1850")}});
    const QString out = family.folder() + QStringLiteral("/out.ged");
    const CommandRun run = RunGedcomCommand({QStringLiteral("export"), family.path(), out});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // An export names the file of the rest after the file it writes, whereas an import names it
    // after the family file.
    expectFirstTenAndTheRestIn(run, QStringLiteral("Not carried as stored"), 25, out + QStringLiteral(".report.txt"),
                               QStringLiteral("Not carried"));
}

// The file of the rest cannot be made (a folder of its name is in the way): the import is done all the
// same, and the report says what is missing and why.
TEST(GedcomReport, ARestThatCannotBeWrittenTakesNothingFromTheImport)
{
    FamilyFile family;
    const QString ged = family.folder() + QStringLiteral("/many.ged");
    // Twelve people leave two beyond the ten shown, so there is something to write to the blocked
    // path.
    writePeopleBornAbout(ged, 12);
    // A folder in the way stops the file from being opened for writing even for a user whom
    // permissions do not hold back.
    ASSERT_TRUE(QDir().mkdir(family.path() + QStringLiteral(".report.txt")));
    const CommandRun run = RunGedcomCommand({QStringLiteral("import"), ged, family.path()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(family.count(), 12);
    EXPECT_TRUE(run.out.contains(QStringLiteral("  ... and 2 more, which could not all be written to %1 (")
                                     .arg(family.path() + QStringLiteral(".report.txt"))))
        << run.out.toStdString();
}

// An insert that fails partway through an import, refused by the file (an injected fault) or by the file
// system (a size limit, as a full disk), is the import's error, and the family file keeps nothing of it.
struct FailedInsertCase {
    const char* label;
    long long limit;    // bytes a file may grow to, or 0 for the fault instead
    const char* says;   // on stderr
};

void PrintTo(const FailedInsertCase& c, std::ostream* os)
{
    *os << c.label;
}

class FailedInsertTest : public testing::TestWithParam<FailedInsertCase>
{
};

TEST_P(FailedInsertTest, IsTheImportsErrorAndCommitsNothing)
{
    FamilyFile family;
    // The refused row is number 2500 of 4000, so many inserts come before the failure and a commit
    // made on the way would leave rows behind.
    family.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Individual WHEN NEW.Name = "
                               "'Person 2500' BEGIN SELECT RAISE(ABORT, 'refused by the family file'); END"));
    QString records;
    for (int i = 1; i <= 4000; ++i)
        records += QStringLiteral("0 @I%1@ INDI\n1 NAME Person /%1/\n1 OCCU Miller\n").arg(i);
    const QString input = family.folder() + QStringLiteral("/input.ged");
    {
        // The block ends the file's life before the command starts, which closes it and writes out
        // its buffer.
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Gedcom(records));
    }
    const QByteArray before = digest(family.path());
    QProcess process;
    const long long limit = GetParam().limit;
    if (limit > 0) {
        // The size limit must be the one cause of failure in this case. Dropping the trigger
        // changes the family file after the digest was taken, so the digest is compared only when
        // the limit is 0.
        family.exec(QStringLiteral("DROP TRIGGER refuse"));
        process.setChildProcessModifier([limit] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit bytes{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            setrlimit(RLIMIT_FSIZE, &bytes);
        });
    }
    process.start(QStringLiteral(QUENDRY_GEDCOM_COMMAND), {QStringLiteral("import"), input, family.path()});
    ASSERT_TRUE(process.waitForFinished(GenerousWait)) << "quendry-gedcom did not end";
    EXPECT_EQ(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains(QString::fromLatin1(GetParam().says))) << err.toStdString();
    EXPECT_EQ(family.count(), 0);
    if (limit == 0) {
        EXPECT_EQ(digest(family.path()), before);
    }
    // A count of individuals would not notice a table left behind, so GedcomKept is looked for
    // apart.
    const SQLite::Database db(family.path().toStdString());
    EXPECT_FALSE(db.tableExists("GedcomKept"));
}

// The label is used as the test's name as it stands, so it must keep to letters, digits and
// underscores. The limit of 256 * 1024 = 262144 bytes has to lie above the size of the empty
// family file and below what 4000 people need.
INSTANTIATE_TEST_SUITE_P(Gedcom, FailedInsertTest,
                         testing::Values(FailedInsertCase{"injectedFault", 0, "refused by the family file"},
                                         FailedInsertCase{"fullDisk", 256 * 1024, "family.mdb"}),
                         [](const auto& p) { return std::string(p.param.label); });

TEST(GedcomCommand, ImportWaitsForTheWindowThatHasTheFileOpenExportDoesNot)
{
    FamilyFile family;
    FamilyHolder window(family.path());
    ASSERT_TRUE(window.opened());
    const QStringList import = {QStringLiteral("import"), SamplePath(QStringLiteral("basic.ged")),
                                family.path()};
    const CommandRun refused = RunGedcomCommand(import);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("open in another Quendry window")))
        << refused.err.toStdString();
    EXPECT_EQ(family.count(), 0);
    const QString out = family.folder() + QStringLiteral("/out.ged");
    EXPECT_EQ(RunGedcomCommand({QStringLiteral("export"), family.path(), out}).status, 0);

    // The holder is ended by force, and the very same import must then succeed: a window that is
    // gone must not keep the file locked.
    window.killHard();
    EXPECT_EQ(RunGedcomCommand(import).status, 0);
    EXPECT_EQ(family.count(), 5);
}

TEST(GedcomCommand, AnImportRefusedForAnotherImportSaysSo)
{
    FamilyFile family;
    // The test process holds the lock, marked as an import's, in a named variable that lives to
    // the end of the test. The command, a process of its own, has to blame an import and not an
    // open window.
    const FamilyFileLock otherImport = LockFamilyFile(family.path(), FileHolder::Import);
    const CommandRun refused =
        RunGedcomCommand({QStringLiteral("import"), SamplePath(QStringLiteral("basic.ged")), family.path()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("An import is writing into the family file")))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("has ended. Nothing was imported."))) << refused.err.toStdString();
    EXPECT_EQ(family.count(), 0);
}

TEST(GedcomCommand, ImportNeverCreatesTheFamilyFile)
{
    FamilyFile family;
    // SQLite can create a database on opening, which would leave an empty file at a mistyped path,
    // so the path must still be free afterwards.
    const QString missing = family.folder() + QStringLiteral("/missing.mdb");
    const CommandRun run =
        RunGedcomCommand({QStringLiteral("import"), SamplePath(QStringLiteral("basic.ged")), missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("missing.mdb")));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(GedcomCommand, BadGedcomNamesTheLineAndImportsNothing)
{
    FamilyFile family;
    const QString bad = family.folder() + QStringLiteral("/bad.ged");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0 HEAD\n0 @I1@ INDI\n2 FAMC @F1@\n0 TRLR\n");
    // Closing writes out the buffer; the command could otherwise find the file still empty.
    file.close();
    const CommandRun run = RunGedcomCommand({QStringLiteral("import"), bad, family.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("line 3: level 2 cannot follow level 0 of line 2")))
        << run.err.toStdString();
    EXPECT_EQ(family.count(), 0);
}

// Input that is no GEDCOM file, however long, is refused at once with the reason: endless zeros, a file
// of 2 GB of zeros (sparse, so it costs no disk), the same after a true first line, and a run of blank
// lines where 0 HEAD should be.
struct NoGedcomCase {
    const char* label;
    QByteArray head;    // the file's first bytes; the rest up to its size are zeros
    qint64 size;        // 0: /dev/zero itself
    bool blank = false; // the bytes after the head are line ends, not zeros
    const char* says;
};

void PrintTo(const NoGedcomCase& c, std::ostream* os)
{
    *os << c.label;
}

class NoGedcomTest : public testing::TestWithParam<NoGedcomCase>
{
};

TEST_P(NoGedcomTest, IsRefusedAtOnceWithTheReason)
{
    const NoGedcomCase& c = GetParam();
    FamilyFile family;
    QString input = QStringLiteral("/dev/zero");
    // With size 0 the input is the device itself, which has no end, so a reader that loads
    // everything before judging it would never return.
    if (c.size > 0) {
        input = family.folder() + QStringLiteral("/input.ged");
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.head);
        if (c.blank) file.write(QByteArray(c.size - c.head.size(), '\n'));
        // Growing a file this way fills it with zeros without writing them. For the blank lines
        // the file already has its full size and nothing changes.
        ASSERT_TRUE(file.resize(c.size));
    }
    const CommandRun run = RunGedcomCommand({QStringLiteral("import"), input, family.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(input + QStringLiteral(": ") + QString::fromLatin1(c.says)))
        << run.err.toStdString();
    EXPECT_EQ(family.count(), 0);
}

// The cast has to come before the shift: the result is 2147483648, one more than a 32-bit int can
// hold.
constexpr qint64 TwoGigabytes = qint64(2) << 30;

INSTANTIATE_TEST_SUITE_P(
    Gedcom, NoGedcomTest,
    testing::Values(NoGedcomCase{"devZero", {}, 0, false, "line 1: this is not a GEDCOM file"},
                    NoGedcomCase{"zeros", {}, TwoGigabytes, false, "line 1: this is not a GEDCOM file"},
                    NoGedcomCase{"zerosAfterHead", "0 HEAD\n1 CHAR UTF-8\n", TwoGigabytes, false,
                                 "line 3: the line is longer than 16 MB"},
                    NoGedcomCase{"blankLines", {}, 1 << 20, true, "line 4097: this is not a GEDCOM file"}),
    [](const auto& p) { return std::string(p.param.label); });

} // namespace
