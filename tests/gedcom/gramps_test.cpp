#include "exporter.h"
#include "gedcomfixture.h"
#include "generatedfamily.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The reference reader: Gramps's command line imports our export into a new tree and must find
// nothing to complain about.
class GrampsTest : public testing::TestWithParam<const char*>
{
};

TEST_P(GrampsTest, ReadsOurExportWithoutErrors)
{
    const QString gramps = QStandardPaths::findExecutable(QStringLiteral("gramps"));
    if (gramps.isEmpty()) GTEST_SKIP() << "gramps is not installed";
    const QString source = QString::fromLatin1(GetParam());
    const std::vector<IndividualRecord> records =
        source.isEmpty() ? GenerateFamily(300, 7).records : ImportGedcom(Sample(source)).records;
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("export.ged"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ExportGedcom(records).gedcom);
    file.close();

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GRAMPSHOME"), home.path());
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(gramps, {QStringLiteral("-y"), QStringLiteral("-C"), QStringLiteral("check"),
                           QStringLiteral("-i"), path});
    ASSERT_TRUE(process.waitForFinished(180000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("GEDCOM import report: No errors detected")))
        << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Gedcom, GrampsTest, testing::Values("", "kennedy.ged", "bach.ged"), [](const auto& p) {
        return p.param[0] ? QString::fromLatin1(p.param).section(QLatin1Char('.'), 0, 0).toStdString()
                          : std::string("generated");
    });

} // namespace
