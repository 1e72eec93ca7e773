#include "exporter.h"
#include "familyfile.h"
#include "gedcomfixture.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <ostream>

namespace
{

struct StreamCase {
    const char* sample;
    // A WAL file, kept so by being read-only, is read on one connection: no second one sees its snapshot.
    bool wal = false;
};

void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.sample << (c.wal ? " (WAL)" : "");
}

class StreamedExportTest : public testing::TestWithParam<StreamCase>
{
};

// The command reads a family file in passes that each read only some fields, on threads of their own;
// what it writes is what the records held in memory give, byte for byte, report and all.
TEST_P(StreamedExportTest, SameAsTheRecordsInMemory)
{
    const QString sample = QString::fromLatin1(GetParam().sample);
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
    std::optional<ReadOnlyFile> readOnly;
    if (GetParam().wal) {
        family.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        readOnly.emplace(family.path());
        if (!readOnly->made) GTEST_SKIP() << "cannot make the file read-only here";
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
                         testing::Values(StreamCase{"kept.ged"}, StreamCase{"kennedy.ged"},
                                         StreamCase{"names.ged"}, StreamCase{"faults.ged"},
                                         StreamCase{"bach.ged"}, StreamCase{"thorncombe.ged"},
                                         StreamCase{"kept.ged", true}),
                         [](const testing::TestParamInfo<StreamCase>& p) {
                             const std::string name = p.param.sample;
                             return name.substr(0, name.find('.')) + (p.param.wal ? "Wal" : "");
                         });

// A family file of many records, its second half scribbled over.
void damage(const FamilyFile& file)
{
    file.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                             "INSERT INTO Individual (Name, Remark) SELECT 'Person ' || i, "
                             "printf('%.200c', 'r') FROM n"));
    QFile f(file.path());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_TRUE(f.seek(size / 2));
    f.write(QByteArray(size - size / 2, '\xA5'));
}

// The reading thread's failure reaches the export as the typed error, after the records read before it.
TEST(StreamedExport, ADamagedFileIsAStorageError)
{
    FamilyFile family;
    damage(family);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    const FamilyFileReader reader(family.path());
    long long seen = 0;
    EXPECT_THROW(reader.scan([&](const IndividualRecord&) { ++seen; }, RecordPart::Name), StorageError);
    EXPECT_GT(seen, 256) << "the records before the damage come first";
    int code = 0;
    try {
        ExportGedcom([&](RecordParts parts, const auto& each) { reader.scan(each, parts); },
                     [&] { return reader.keptRows(); }, out);
    } catch (const StorageError& e) {
        code = e.sqliteCode() & 0xff;
    }
    EXPECT_EQ(code, 11) << "SQLITE_CORRUPT";
}

// Work on the records that fails stops the reading, and the file is read again from the start.
TEST(StreamedExport, AFailureOfTheWorkStopsTheReading)
{
    FamilyFile family;
    family.exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                       "INSERT INTO Individual (Name) SELECT 'Person ' || i FROM n"));
    const FamilyFileReader reader(family.path());
    int seen = 0;
    EXPECT_THROW(reader.scan(
                     [&](const IndividualRecord&) {
                         if (++seen == 1000) throw std::runtime_error("stop");
                     },
                     RecordPart::Name),
                 std::runtime_error);
    QStringList names;
    reader.scan([&](const IndividualRecord& r) { names << r.name; }, RecordPart::Name);
    ASSERT_EQ(names.size(), 3000);
    EXPECT_EQ(names.back(), QStringLiteral("Person 3000"));
}

} // namespace
