#include "exporter.h"
#include "familyfile.h"
#include "gedcomfixture.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

namespace
{

class StreamedExportTest : public testing::TestWithParam<const char*>
{
};

// The command reads a family file in passes that each read only some fields;
// what it writes is what the records held in memory give, byte for byte, report and all.
TEST_P(StreamedExportTest, SameAsTheRecordsInMemory)
{
    const QString sample = QString::fromLatin1(GetParam());
    const QDate today(2026, 1, 2);
    const ExportResult expected = ExportGedcom(ImportGedcom(Sample(sample)), today);

    FamilyFile family;
    {
        QFile in(SamplePath(sample));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        FamilyFileWriter writer(family.path());
        ImportGedcom(
            in, [&](IndividualRecord&& r) { writer.add(std::move(r)); },
            [&](long long with, KeptRecord&& kept) { writer.addKept(with, std::move(kept)); });
        writer.commit();
    }
    QByteArray streamed;
    QBuffer out(&streamed);
    out.open(QIODevice::WriteOnly);
    const FamilyFileReader reader(family.path());
    const Report report = ExportGedcom([&](RecordParts parts, const auto& each) { reader.scan(each, parts); },
                                       [&] { return reader.keptRows(); }, out, nullptr, today);
    EXPECT_EQ(streamed.toStdString(), expected.gedcom.toStdString());
    EXPECT_EQ(report.exportText({}, {}).toStdString(), expected.report.exportText({}, {}).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Gedcom, StreamedExportTest,
                         testing::Values("kept.ged", "kennedy.ged", "names.ged", "faults.ged", "bach.ged",
                                         "thorncombe.ged"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             std::string name = p.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
