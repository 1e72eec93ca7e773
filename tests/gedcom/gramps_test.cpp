#include "exporter.h"
#include "familyfile.h"
#include "gedcomfixture.h"
#include "generatedfamily.h"
#include "grampsreading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

bool grampsMissing()
{
    return QStandardPaths::findExecutable(QStringLiteral("gramps")).isEmpty();
}

// The lines of one reading that the other lacks, each as often as it is missing.
QString differences(const QStringList& original, const QStringList& exported)
{
    QMap<QString, int> balance;
    for (const QString& line : original)
        ++balance[line];
    for (const QString& line : exported)
        --balance[line];
    QString text;
    for (auto it = balance.cbegin(); it != balance.cend(); ++it) {
        for (int n = it.value(); n > 0; --n)
            text += QStringLiteral("lost:  ") + it.key() + QLatin1Char('\n');
        for (int n = it.value(); n < 0; ++n)
            text += QStringLiteral("added: ") + it.key() + QLatin1Char('\n');
    }
    return text;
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
    // The media files a sample links to, which it does not ship, stand empty beside the export, so that
    // Gramps finds every file the export links to as it would beside the user's own file.
    for (const QByteArray& line : gedcom.split('\n')) {
        const QString media = QString::fromUtf8(line).trimmed().section(QLatin1Char(' '), 2);
        if (!line.contains(" FILE ") || media.startsWith(QLatin1Char('/')) || media.contains(QLatin1String("..")))
            continue;
        QDir(home.path()).mkpath(QFileInfo(home.filePath(media)).path());
        QFile(home.filePath(media)).open(QIODevice::WriteOnly);
    }

    const GrampsRun run = RunGramps(home.path(), {QStringLiteral("-y"), QStringLiteral("-C"),
                                                  QStringLiteral("check"), QStringLiteral("-i"), path});
    EXPECT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("GEDCOM import report: No errors detected")))
        << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Gedcom, GrampsTest, testing::Values("", "kennedy.ged", "bach.ged"), [](const auto& p) {
        return p.param[0] ? QString::fromLatin1(p.param).section(QLatin1Char('.'), 0, 0).toStdString()
                          : std::string("generated");
    });

// The round trip as a user makes it: the GEDCOM file imported into a new family file and exported
// again. Gramps reads the same people, families, events, sources, citations, notes and places, with the
// same dates, in the export as in the original, and has nothing to complain about in the export.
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

    const QString changed = differences(GrampsReading(original), GrampsReading(exported));
    EXPECT_TRUE(changed.isEmpty()) << changed.toStdString();
    QTemporaryDir home;
    const GrampsRun check = RunGramps(home.path(), {QStringLiteral("-y"), QStringLiteral("-C"),
                                                    QStringLiteral("check"), QStringLiteral("-i"), exported});
    EXPECT_TRUE(check.output.contains(QStringLiteral("GEDCOM import report: No errors detected")))
        << check.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Gedcom, GrampsRoundTripTest, testing::Values("thorncombe.ged"), [](const auto& p) {
    return QString::fromLatin1(p.param).section(QLatin1Char('.'), 0, 0).toStdString();
});

} // namespace
