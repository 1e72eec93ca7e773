#include "exporter.h"
#include "familyfile.h"
#include "familyinmemory.h"
#include "gedcomfixture.h"
#include "generatedfamily.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <ostream>

namespace
{

struct StreamCase {
    const char* sample;
    // A WAL file, kept so by being read-only.
    bool wal = false;
};

void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.sample << (c.wal ? " (WAL)" : "");
}

class StreamedExportTest : public testing::TestWithParam<StreamCase>
{
};

// The command reads a family file in two passes that each read only some fields, on threads of their own;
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
    const Report report = ExportGedcom(reader, out, nullptr, today);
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
        ExportGedcom(reader, out);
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

// A name as a NAME line writes it, read back without its slashes.
QString nameOf(const GedcomFile& file, int indi)
{
    const int name = file.child(indi, QStringLiteral("NAME"));
    return name < 0 ? QString() : QString(file.at(name).value).replace(QLatin1Char('/'), QLatin1Char(' ')).simplified();
}

// The names of the people a family's lines of this tag point to.
QStringList membersOf(const GedcomFile& file, const QString& family, const char* tag)
{
    QStringList names;
    const int f = file.record(family);
    if (f < 0) return names;
    for (const int c : file.children(f)) {
        if (file.at(c).tag == QLatin1String(tag)) names << nameOf(file, file.record(file.at(c).value));
    }
    return names;
}

// A streamed export of many records, more than one part of its formatting holds, read back line by
// line and compared with the rows as SQLite gives them: each row's name, sex, birth, parents, spouses,
// children and brothers and sisters stand in its INDI record and the families it points to.
TEST(StreamedExport, SeveralThousandRecordsAsTheFamilyFileHoldsThem)
{
    FamilyFile family;
    WriteFamilyFile(family.path(), GenerateFamily(5000, 11).records);
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        const FamilyFileReader reader(family.path());
        ExportGedcom(reader, out);
    }
    const GedcomFile file = GedcomFile::read(bytes);
    const auto entries = [](const std::vector<FieldValue>& row, int first, int count) {
        QStringList names;
        for (int p = first; p < first + count && row[static_cast<size_t>(p)]; ++p)
            names << row[static_cast<size_t>(p)]->simplified();
        return names;
    };
    const long long count = family.count();
    ASSERT_EQ(count, 5000);
    for (long long rowid = 1; rowid <= count; ++rowid) {
        const std::vector<FieldValue> row = family.row(rowid);
        const QString id = QStringLiteral("I%1").arg(rowid);
        const int indi = file.record(id);
        ASSERT_GE(indi, 0) << id.toStdString();
        const QString name = row[0].value_or(QString()).simplified();
        ASSERT_EQ(nameOf(file, indi), name);
        const int sex = file.child(indi, QStringLiteral("SEX"));
        if (row[1] == QStringLiteral("Male") || row[1] == QStringLiteral("Female")) {
            EXPECT_EQ(sex >= 0 ? file.at(sex).value : QString(), row[1]->left(1)) << id.toStdString();
        }
        if (const auto day = row[2] ? QDate::fromString(*row[2], Qt::ISODate) : QDate(); day.isValid()) {
            const int birth = file.child(indi, QStringLiteral("BIRT"));
            ASSERT_GE(birth, 0) << id.toStdString();
            const int date = file.child(birth, QStringLiteral("DATE"));
            ASSERT_GE(date, 0) << id.toStdString();
            EXPECT_EQ(file.at(date).value, QLocale::c().toString(day, QStringLiteral("d MMM yyyy")).toUpper())
                << id.toStdString();
        }
        QStringList famc, partners, children, brothers;
        for (const int c : file.children(indi)) {
            const GedcomLine& l = file.at(c);
            if (l.tag == QLatin1String("FAMC")) {
                famc << l.value;
                brothers += membersOf(file, l.value, "CHIL");
            } else if (l.tag == QLatin1String("FAMS")) {
                partners += membersOf(file, l.value, "HUSB") + membersOf(file, l.value, "WIFE");
                children += membersOf(file, l.value, "CHIL");
            }
        }
        const QStringList parents = entries(row, 7, 2);
        if (parents.size() == 2 && !famc.isEmpty()) {
            for (const auto& [parent, tag] : {std::pair{parents[0], "HUSB"}, std::pair{parents[1], "WIFE"}}) {
                if (parent != QLatin1String("Unknown") && parent != name) {
                    EXPECT_EQ(membersOf(file, famc[0], tag), QStringList{parent}) << id.toStdString();
                }
            }
        }
        for (const auto& [names, found, what] :
             {std::tuple{entries(row, 11, 5), partners, "spouse"}, std::tuple{entries(row, 27, 15), children, "child"},
              std::tuple{entries(row, 43, 15), brothers, "brother or sister"}}) {
            for (const QString& relative : names) {
                if (relative != name && !relative.isEmpty()) {
                    EXPECT_TRUE(found.contains(relative)) << id.toStdString() << " " << what << " "
                                                          << relative.toStdString();
                }
            }
        }
    }
}

// Bytes that another program wrote into a family file and that are no UTF-8 name whoever bears the text
// they read as, as in the records held in memory: the father's bytes differ from his record's name but
// read as the same text.
TEST(StreamedExport, BytesThatAreNoUtf8NameWhatTheyReadAs)
{
    FamilyFile family;
    family.exec(QStringLiteral("INSERT INTO Individual (Name, Sex) VALUES (CAST(x'4A6F686E20FF' AS TEXT), 'Male'), "
                               "('Mary', 'Female'), ('Ann', NULL)"));
    family.exec(QStringLiteral("UPDATE Individual SET Father = CAST(x'4A6F686E20FE' AS TEXT), Mother = 'Mary', "
                               "Sibling1 = CAST(x'416E6EC3' AS TEXT) WHERE Name = 'Ann'"));
    const QDate today(2026, 1, 2);
    QByteArray streamed;
    QBuffer out(&streamed);
    out.open(QIODevice::WriteOnly);
    const FamilyFileReader reader(family.path());
    ExportGedcom(reader, out, nullptr, today);
    EXPECT_EQ(streamed.toStdString(), ExportGedcom(ReadFamilyFile(family.path()), nullptr, today).gedcom.toStdString());
    const GedcomFile file = GedcomFile::read(streamed);
    EXPECT_EQ(membersOf(file, QStringLiteral("F1"), "HUSB"), QStringList{QStringLiteral("John \uFFFD")});
}

} // namespace
