#include "errors.h"
#include "exporter.h"
#include "familyfile.h"
#include "familyinmemory.h"
#include "gedcomfixture.h"
#include "generatedfamily.h"
#include "importer.h"

#include <QFile>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <string_view>

namespace
{

class RoundTripTest : public testing::TestWithParam<unsigned>
{
};

// Family file -> GEDCOM -> a new family file gives back every record, slot for slot.
TEST_P(RoundTripTest, SameRecordsSlotForSlot)
{
    const GeneratedFamily family = GenerateFamily(400, GetParam());
    FamilyFile original(QStringLiteral("original.mdb"));
    WriteFamilyFile(original.path(), family.records);

    const ExportResult exported = ExportGedcom(ReadFamilyFile(original.path()));
    EXPECT_TRUE(exported.report.notCarried.empty());
    const ImportResult imported = ImportGedcom(exported.gedcom);
    EXPECT_TRUE(imported.report.notCarried.empty());
    EXPECT_TRUE(imported.report.renamed.empty());
    EXPECT_TRUE(imported.report.inexact.empty());
    EXPECT_TRUE(imported.report.skipped.isEmpty());
    FamilyFile copy(QStringLiteral("copy.mdb"));
    WriteFamilyFile(copy.path(), imported.records);

    const long long records = original.count();
    ASSERT_EQ(copy.count(), records + family.relativesOnly.size());
    for (long long rowid = 1; rowid <= records; ++rowid) {
        const auto before = original.row(rowid), after = copy.row(rowid);
        ASSERT_EQ(before.size(), after.size());
        for (size_t p = 0; p < before.size(); ++p)
            EXPECT_EQ(before[p], after[p]) << "record " << rowid << " position " << p << " "
                                           << before[0].value_or(QString()).toStdString();
    }
    // A spouse known only by name arrives as a record of that name, married to the one who named it.
    QStringList extra;
    for (long long rowid = records + 1; rowid <= copy.count(); ++rowid) {
        extra << *copy.field(rowid, 0);
        EXPECT_TRUE(copy.field(rowid, 11).has_value());
    }
    EXPECT_EQ(extra, family.relativesOnly);
}

INSTANTIATE_TEST_SUITE_P(Gedcom, RoundTripTest, testing::Values(1u, 2u, 3u),
                         [](const testing::TestParamInfo<unsigned>& p) {
                             return "Seed" + std::to_string(p.param);
                         });

// Names with "/", which marks the surname in GEDCOM, and sexes GEDCOM has no letter for: the file stays
// valid, our import gives the names back exactly, and both reports say what did not travel as stored.
TEST(GedcomRoundTrip, SlashedNamesComeBackExactlyAndOddSexesAreReported)
{
    const QStringList slashed = {"Anne/Marie Smith", "<b>Bold</b> & Kid", "Smith/Jones", "/Lead", "Ann /"};
    std::vector<IndividualRecord> records;
    for (const QString& name : slashed) {
        records.emplace_back();
        records.back().name = name;
        records.back().sex = QStringLiteral("Male");
    }
    records[1].father = slashed[0];
    records[1].mother = QStringLiteral("Unknown");
    records[0].children = {slashed[1]};
    records[0].spouses = {{QStringLiteral("Odd/Spouse Name"), std::nullopt, std::nullopt}};
    records[2].sex = QStringLiteral("f");
    records[3].sex = QStringLiteral("Unknown");

    const ExportResult exported = ExportGedcom(records);
    QStringList reported;
    for (const ReportItem& item : exported.report.notCarried)
        reported << item.text.section(QStringLiteral(": "), 0, 0);
    EXPECT_EQ(reported, QStringList({slashed[0], slashed[1], slashed[2], slashed[2], slashed[3], slashed[3],
                                     slashed[4], "Odd/Spouse Name"}))
        << exported.report.exportText({}, {}).toStdString();
    EXPECT_TRUE(exported.report.notCarried[3].text.contains(QStringLiteral("sex \"f\"")));
    for (const QByteArray& line : exported.gedcom.mid(exported.gedcom.indexOf("0 @I1@ INDI")).split('\n')) {
        if (line.startsWith("1 NAME ")) {
            EXPECT_EQ(line.count('/'), 2) << line.toStdString();
        }
    }

    const ImportResult imported = ImportGedcom(exported.gedcom);
    QStringList names;
    for (const IndividualRecord& r : imported.records)
        names << r.name;
    EXPECT_EQ(names, QStringList(slashed + QStringList{"Odd/Spouse Name"}));
    EXPECT_EQ(imported.records[1].father, slashed[0]);
    EXPECT_EQ(imported.records[0].spouses.at(0).name, QStringLiteral("Odd/Spouse Name"));
    EXPECT_FALSE(imported.records[2].sex.has_value());
    EXPECT_EQ(imported.records[3].remark, QStringLiteral("Sex: Unknown"));
    ASSERT_EQ(imported.report.notCarried.size(), 2u);
    EXPECT_TRUE(
        imported.report.notCarried[0].text.startsWith(QStringLiteral("Smith/Jones: the note \"Sex: f\"")));
    EXPECT_TRUE(
        imported.report.notCarried[1].text.startsWith(QStringLiteral("/Lead: the note \"Sex: Unknown\"")));
}

QStringList nameLines(const QByteArray& gedcom)
{
    QStringList names;
    for (const QByteArray& line : gedcom.split('\n')) {
        if (line.startsWith("1 NAME ")) names << QString::fromUtf8(line.mid(7)).trimmed();
    }
    return names;
}

// A suffix goes back after the surname, a name made distinct on import goes back as it came in, and a
// real "Unknown" never becomes the partner not given; a second import gives the same records.
TEST(GedcomRoundTrip, NamesGoBackAsTheyCameIn)
{
    const ImportResult first = ImportGedcom(Sample(QStringLiteral("names.ged")));
    const ExportResult exported = ExportGedcom(first.records);
    EXPECT_EQ(nameLines(exported.gedcom), QStringList({"Quendry", "Bernice /Pauahi/", "Charles /Reed/ Jr.",
                                                       "/Unknown/", "Lena /Reed/", "Lena /Reed/"}));
    EXPECT_FALSE(exported.gedcom.contains("1 HUSB @I3@"));
    const ImportResult second = ImportGedcom(exported.gedcom);
    EXPECT_EQ(second.records, first.records);
}

TEST(GedcomExport, ARecordNamedUnknownIsNoMissingParent)
{
    std::vector<IndividualRecord> records(2);
    records[0].name = QStringLiteral("Unknown");
    records[1].name = QStringLiteral("Ann Lee");
    records[1].father = QStringLiteral("Unknown");
    records[1].mother = QStringLiteral("Eve Lee");
    const ExportResult exported = ExportGedcom(records);
    EXPECT_FALSE(exported.gedcom.contains("1 HUSB @I1@"));
    EXPECT_TRUE(exported.gedcom.contains("1 WIFE @I3@"));
    ASSERT_EQ(exported.report.notCarried.size(), 1u);
    EXPECT_TRUE(exported.report.notCarried[0].text.startsWith(QStringLiteral("Unknown: is written")));
}

// Every row of every table of a family file, in rowid order, one a line.
std::string everyRow(const QString& path, const char* only = nullptr)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement tables(
        db, "SELECT name FROM sqlite_master WHERE type = 'table' AND (?1 IS NULL OR name = ?1) "
            "ORDER BY name");
    if (only) tables.bind(1, only);
    std::string rows;
    while (tables.executeStep()) {
        const std::string table = tables.getColumn(0).getString();
        SQLite::Statement all(db, "SELECT * FROM \"" + table + "\" ORDER BY rowid");
        while (all.executeStep()) {
            rows += table + ":";
            for (int c = 0; c < all.getColumnCount(); ++c)
                rows += all.getColumn(c).isNull() ? " NULL" : " '" + all.getColumn(c).getString() + "'";
            rows += '\n';
        }
    }
    return rows;
}

// A GEDCOM file without the header's date, which is the day of the export.
std::string withoutExportDate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "cannot read " + path.toStdString();
    std::string text;
    int records = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        records += line.startsWith("0 ");
        if (records > 1 || !line.startsWith("1 DATE ")) text += line.toStdString() + '\n';
    }
    return text;
}

// Runs the command once for each step, in order, until one fails.
bool ranAll(const std::vector<QStringList>& steps)
{
    for (const QStringList& step : steps) {
        const CommandRun run = RunGedcomCommand(step);
        if (run.status != 0) {
            ADD_FAILURE() << step.join(' ').toStdString() << ": " << run.err.toStdString();
            return false;
        }
    }
    return true;
}

// As a user makes it with the command, through family files: import -> export -> import gives a family
// file equal to the first, and export -> import -> export the same GEDCOM file, for an invented family
// that holds much a family file has no column for, and for the files of other programs.
struct RoundTripCase {
    const char* file;
    const char* version;
    bool converted; // exported in the other version than the file's, so its kept lines take that form
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.file << " as " << c.version;
}

class IdempotentTest : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(IdempotentTest, ASecondRoundTripChangesNothing)
{
    const FamilyFile first, second;
    const QString once = first.folder() + QStringLiteral("/once.ged");
    const QString twice = second.folder() + QStringLiteral("/twice.ged");
    const QString version = QString::fromLatin1(GetParam().version);
    ASSERT_TRUE(ranAll({{"import", SamplePath(QString::fromLatin1(GetParam().file)), first.path()},
                        {"export", "--gedcom", version, first.path(), once},
                        {"import", once, second.path()},
                        {"export", "--gedcom", version, second.path(), twice}}));
    const char* tables = GetParam().converted ? "Individual" : nullptr;
    EXPECT_EQ(everyRow(second.path(), tables), everyRow(first.path(), tables));
    EXPECT_EQ(withoutExportDate(twice), withoutExportDate(once));
}

// A family made in the program, with names that only a relation holds: export -> import -> export
// gives the same GEDCOM file, though the second export writes those names from records of their own.
TEST(GedcomRoundTrip, AFamilyFileExportedTwiceGivesTheSameFile)
{
    const GeneratedFamily family = GenerateFamily(400, 5);
    ASSERT_FALSE(family.relativesOnly.isEmpty());
    const FamilyFile first, second;
    WriteFamilyFile(first.path(), family.records);
    const QString once = first.folder() + QStringLiteral("/once.ged");
    const QString twice = second.folder() + QStringLiteral("/twice.ged");
    ASSERT_TRUE(ranAll(
        {{"export", first.path(), once}, {"import", once, second.path()}, {"export", second.path(), twice}}));
    EXPECT_EQ(withoutExportDate(twice), withoutExportDate(once));
}

// The form of the places in the header tells a reader how to split a place into its parts.
TEST(GedcomRoundTrip, TheHeaderKeepsTheFormOfThePlaces)
{
    const FamilyFile family;
    const QString exported = family.folder() + QStringLiteral("/export.ged");
    ASSERT_TRUE(ranAll({{"import", SamplePath(QStringLiteral("kennedy.ged")), family.path()},
                        {"export", family.path(), exported}}));
    const std::string text = withoutExportDate(exported);
    const auto form = text.find("1 PLAC\r\n2 FORM City, Zip_Code, County, State, Country\r\n");
    ASSERT_NE(form, std::string::npos) << text.substr(0, 600);
    EXPECT_LT(form, text.find("\n0 "));
}

std::vector<RoundTripCase> roundTripCases()
{
    std::vector<RoundTripCase> cases;
    for (const char* version : {"5.5.1", "7.0"}) {
        for (const char* file :
             {"thorncombe.ged", "kept.ged", "names.ged", "basic.ged", "bronte.ged", "shakespeare.ged",
              "bach.ged", "kennedy.ged", "twoparents.ged", "samesex.ged", "order.ged", "slots.ged",
              "header.ged", "notes.ged", "submitter.ged", "submitternote.ged", "seven.ged"})
            cases.push_back(
                {file, version,
                 (std::string_view(file) == "seven.ged") != (std::string_view(version) == "7.0")});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Gedcom, IdempotentTest, testing::ValuesIn(roundTripCases()), [](const auto& p) {
    return (QString::fromLatin1(p.param.file).section('.', 0, 0) + QLatin1Char('_') +
            QString::fromLatin1(p.param.version).remove(QLatin1Char('.')))
        .toStdString();
});

TEST(GedcomImportFile, RefusesAFileWithIndividualsUnchanged)
{
    FamilyFile file;
    file.addNamed(QStringLiteral("Already Here"));
    const ImportResult result = ImportGedcom("0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Lee/\n0 TRLR\n");
    EXPECT_THROW(WriteFamilyFile(file.path(), result.records), EngineError);
    EXPECT_EQ(file.count(), 1);
    EXPECT_EQ(file.field(1, 0), QStringLiteral("Already Here"));
}

// Many records, each with a kept row.
std::vector<IndividualRecord> manyRecords(int count)
{
    std::vector<IndividualRecord> records(count);
    for (int i = 0; i < count; ++i) {
        records[i].name = QStringLiteral("Person %1").arg(i);
        records[i].kept.push_back({QStringLiteral("0 @I%1@ INDI").arg(i), std::nullopt, std::nullopt, {}, 0});
    }
    return records;
}

// A couple past the five spouse slots of both partners is kept only with its family record, which the
// export writes back: each partner gets it again, and the report says nothing was left out.
TEST(GedcomRoundTrip, ACoupleBeyondBothPartnersSlotsComesBack)
{
    QString records;
    const auto fams = [](int first, int last) {
        QString links;
        for (int f = first; f <= last; ++f)
            links += QStringLiteral("1 FAMS @F%1@\n").arg(f);
        return links;
    };
    records += QStringLiteral("0 @A@ INDI\n1 NAME Adam /Alder/\n1 SEX M\n") + fams(1, 5) + QStringLiteral("1 FAMS @F11@\n");
    records += QStringLiteral("0 @B@ INDI\n1 NAME Beth /Birch/\n1 SEX F\n") + fams(6, 10) + QStringLiteral("1 FAMS @F11@\n");
    for (int k = 1; k <= 5; ++k) {
        records += QStringLiteral("0 @W%1@ INDI\n1 NAME Wife%1 /Wren/\n1 SEX F\n1 FAMS @F%1@\n").arg(k);
        records += QStringLiteral("0 @H%1@ INDI\n1 NAME Husband%1 /Holt/\n1 SEX M\n1 FAMS @F%2@\n").arg(k).arg(k + 5);
        records += QStringLiteral("0 @F%1@ FAM\n1 HUSB @A@\n1 WIFE @W%1@\n").arg(k);
        records += QStringLiteral("0 @F%1@ FAM\n1 HUSB @H%2@\n1 WIFE @B@\n").arg(k + 5).arg(k);
    }
    records += QStringLiteral("0 @F11@ FAM\n1 HUSB @A@\n1 WIFE @B@\n1 MARR\n2 DATE ABT 1890\n");
    const ImportResult imported = ImportText(records);
    ASSERT_EQ(Named(imported, QStringLiteral("Adam Alder")).spouses.size(), 5u);
    const ExportResult exported = ExportGedcom(imported);
    EXPECT_TRUE(exported.report.notCarried.empty()) << exported.report.exportText({}, {}).toStdString();
    const QByteArray gedcom = exported.gedcom;
    EXPECT_TRUE(gedcom.contains("0 @F11@ FAM\r\n1 HUSB @A@\r\n1 WIFE @B@\r\n1 MARR\r\n2 DATE ABT 1890\r\n"))
        << gedcom.toStdString();
    for (const char* partner : {"0 @A@ INDI", "0 @B@ INDI"}) {
        const qsizetype at = gedcom.indexOf(partner);
        ASSERT_GE(at, 0) << partner;
        EXPECT_TRUE(gedcom.mid(at, gedcom.indexOf("\r\n0 ", at) - at).contains("1 FAMS @F11@")) << partner;
    }
}

// A refused row, first, among many or last, comes back to the caller as the same StorageError and leaves
// no row and nothing kept.
class FailureHalfwayTest : public testing::TestWithParam<int>
{
};

TEST_P(FailureHalfwayTest, LeavesNothing)
{
    FamilyFile file;
    file.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Individual WHEN NEW.Name = 'Boom' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    std::vector<IndividualRecord> records = manyRecords(3000);
    records[GetParam()].name = QStringLiteral("Boom");
    try {
        WriteFamilyFile(file.path(), records);
        ADD_FAILURE() << "the refused row was not reported";
    } catch (const StorageError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("refused"))) << e.what();
    }
    EXPECT_EQ(file.count(), 0);
    const SQLite::Database db(file.path().toStdString());
    EXPECT_FALSE(db.tableExists("GedcomKept"));
}

INSTANTIATE_TEST_SUITE_P(GedcomImportFile, FailureHalfwayTest, testing::Values(0, 1500, 2999),
                         [](const auto& p) { return "Record" + std::to_string(p.param); });

// The caller failing halfway (a fault further on in the GEDCOM file) leaves nothing, and the file takes
// an import afterwards.
TEST(GedcomImportFile, AWriterLeftUncommittedLeavesNothing)
{
    FamilyFile file;
    {
        FamilyFileWriter writer(file.path());
        for (IndividualRecord& r : manyRecords(3000))
            writer.add(std::move(r));
    }
    EXPECT_EQ(file.count(), 0);
    WriteFamilyFile(file.path(), manyRecords(2));
    EXPECT_EQ(file.count(), 2);
}

} // namespace
