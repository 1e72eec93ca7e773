#include "exporter.h"
#include "familyfile.h"
#include "gedcomfixture.h"
#include "generatedfamily.h"
#include "grampsreading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

bool grampsMissing()
{
    return QStandardPaths::findExecutable(QStringLiteral("gramps")).isEmpty();
}

// The lines of the first list that the second lacks, each as often as it is missing there.
QStringList lacking(const QStringList& lines, const QStringList& in)
{
    QMap<QString, int> balance;
    for (const QString& line : lines)
        ++balance[line];
    for (const QString& line : in)
        --balance[line];
    QStringList missing;
    for (auto it = balance.cbegin(); it != balance.cend(); ++it) {
        for (int n = it.value(); n > 0; --n)
            missing << it.key();
    }
    return missing;
}

std::string listed(const char* label, const QStringList& lines)
{
    return lines.isEmpty() ? std::string()
                           : (QString::fromLatin1(label) + lines.join(QLatin1Char('\n') + QString::fromLatin1(label)) + u'\n').toStdString();
}

// The reference reader: Gramps's command line imports our export into a new tree and must find
// nothing to complain about.
class GrampsTest : public testing::TestWithParam<const char*>
{
};

TEST_P(GrampsTest, ReadsOurExportWithoutErrors)
{
    if (grampsMissing()) GTEST_SKIP() << "gramps is not installed";
    const QString source = QString::fromLatin1(GetParam());
    ImportResult imported;
    if (source.isEmpty())
        imported.records = GenerateFamily(300, 7).records;
    else
        imported = ImportGedcom(Sample(source));
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("export.ged"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray gedcom = ExportGedcom(imported).gedcom;
    file.write(gedcom);
    file.close();
    // The media files a sample links to, which it does not ship.
    StandInMedia(home.path(), gedcom);

    const GrampsRun run = RunGramps(home.path(), {QStringLiteral("-y"), QStringLiteral("-C"),
                                                  QStringLiteral("check"), QStringLiteral("-i"), path});
    EXPECT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("GEDCOM import report: No errors detected")))
        << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Gedcom, GrampsTest, testing::Values("", "kennedy.ged", "bach.ged", "seven.ged"), [](const auto& p) {
        return p.param[0] ? QString::fromLatin1(p.param).section(QLatin1Char('.'), 0, 0).toStdString()
                          : std::string("generated");
    });

// The round trip as a user makes it: the GEDCOM file imported into a new family file and exported
// again, for the invented family and for files of other programs. Gramps reads the same people, families,
// events, sources, citations, notes and places, with the same dates, in the export as in the file
// imported, and finds nothing wrong in the export that it did not find in that file.
class GrampsRoundTripTest : public testing::TestWithParam<const char*>
{
};

TEST_P(GrampsRoundTripTest, ReadsTheExportAsTheOriginal)
{
    if (grampsMissing()) GTEST_SKIP() << "gramps is not installed";
    const QString original = SamplePath(QString::fromLatin1(GetParam()));
    FamilyFile family;
    const CommandRun imported = RunGedcomCommand({QStringLiteral("import"), original, family.path()});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    const QString exported = family.folder() + QStringLiteral("/export.ged");
    const CommandRun run = RunGedcomCommand({QStringLiteral("export"), family.path(), exported});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();

    const GrampsReading before = ReadWithGramps(original);
    const GrampsReading after = ReadWithGramps(exported);
    const QStringList lost = lacking(before.lines, after.lines);
    const QStringList added = lacking(after.lines, before.lines);
    EXPECT_TRUE(lost.isEmpty() && added.isEmpty()) << listed("lost:  ", lost) << listed("added: ", added);
    const QStringList complaints = lacking(after.complaints, before.complaints);
    EXPECT_TRUE(complaints.isEmpty()) << listed("Gramps on the export: ", complaints);
}

// The grammar finds nothing in the export that it does not find in the file imported.
TEST_P(GrampsRoundTripTest, TheGrammarFindsNothingNewInTheExport)
{
    if (GrammarMissing()) GTEST_SKIP() << "libgedcom-perl is not installed";
    const QString original = SamplePath(QString::fromLatin1(GetParam()));
    FamilyFile family;
    ASSERT_EQ(RunGedcomCommand({QStringLiteral("import"), original, family.path()}).status, 0);
    const QString exported = family.folder() + QStringLiteral("/export.ged");
    ASSERT_EQ(RunGedcomCommand({QStringLiteral("export"), family.path(), exported}).status, 0);
    // Ids differ between the two files; what is said of them does not.
    static const QRegularExpression ids(QStringLiteral("\\b(FAM|INDI|SOUR|NOTE|OBJE|REPO|SUBM) \\S+ "));
    // The grammar reads nothing of a file that begins with a byte order mark, so it is given the
    // sample without one.
    const QString unmarked = family.folder() + QStringLiteral("/original.ged");
    {
        QFile in(original), out(unmarked);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        QByteArray bytes = in.readAll();
        if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
        out.write(bytes);
    }
    QStringList before = GrammarComplaints(unmarked), after = GrammarComplaints(exported);
    for (QStringList* list : {&before, &after}) {
        for (QString& line : *list)
            line.replace(ids, QStringLiteral("\\1 "));
    }
    const QStringList added = lacking(after, before);
    EXPECT_TRUE(added.isEmpty()) << listed("the grammar on the export: ", added);
}

INSTANTIATE_TEST_SUITE_P(
    Gedcom, GrampsRoundTripTest,
    testing::Values("thorncombe.ged", "kept.ged", "names.ged", "basic.ged", "bronte.ged", "shakespeare.ged",
                    "bach.ged", "twoparents.ged", "samesex.ged", "order.ged", "slots.ged", "header.ged",
                    "notes.ged"),
    [](const auto& p) { return QString::fromLatin1(p.param).section(QLatin1Char('.'), 0, 0).toStdString(); });

} // namespace
