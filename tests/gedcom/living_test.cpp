// Exports that keep the living private: a small family of the living and the dead through each mode
// and both versions. Nothing of those who may be alive but what the mode allows is in the file, every
// pointer finds its record, every family has members, and Gramps and the 7.0 validator read it.
#include "familyfile.h"
#include "gedcomfiles.h"
#include "gedcomfixture.h"
#include "grampsreading.h"
#include "living.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace
{

const QDate Today(2027, 1, 2);

// Born 1930 and 1920 without a death: alive. Dead with a death recorded, or born long ago. No dates:
// alive. Only a child's birth known: alive by a child of 1991, dead by a child of 1850.
std::vector<Person> family()
{
    return {
        {.name = QStringLiteral("Ann Young"), .sex = QStringLiteral("Female"), .born = QStringLiteral("1930-05-01"),
         .spouses = {QStringLiteral("Carl Dead")}, .periods = {{QStringLiteral("1950-06-01"), std::nullopt}}},
        {.name = QStringLiteral("Bert Older"), .sex = QStringLiteral("Male"), .born = QStringLiteral("1920-02-02")},
        {.name = QStringLiteral("Carl Dead"), .sex = QStringLiteral("Male"), .born = QStringLiteral("1925-03-03"),
         .died = QStringLiteral("1990-04-04"), .spouses = {QStringLiteral("Ann Young")},
         .children = {QStringLiteral("Fay Child")}, .periods = {{QStringLiteral("1950-06-01"), std::nullopt}}},
        {.name = QStringLiteral("Dora Nodate"), .sex = QStringLiteral("Female")},
        {.name = QStringLiteral("Eve Parent"), .sex = QStringLiteral("Female"), .children = {QStringLiteral("Fay Child")}},
        {.name = QStringLiteral("Fay Child"), .sex = QStringLiteral("Female"), .born = QStringLiteral("1991-07-07"),
         .father = QStringLiteral("Carl Dead"), .mother = QStringLiteral("Eve Parent")},
        {.name = QStringLiteral("Gus Elder"), .sex = QStringLiteral("Male"), .children = {QStringLiteral("Hal Long")}},
        {.name = QStringLiteral("Hal Long"), .sex = QStringLiteral("Male"), .born = QStringLiteral("1850-08-08"),
         .died = QStringLiteral("1920-09-09"), .father = QStringLiteral("Gus Elder")},
    };
}

const QStringList Living = {QStringLiteral("Ann Young"), QStringLiteral("Bert Older"), QStringLiteral("Dora Nodate"),
                            QStringLiteral("Eve Parent"), QStringLiteral("Fay Child")};
const QStringList Dead = {QStringLiteral("Carl Dead"), QStringLiteral("Gus Elder"), QStringLiteral("Hal Long")};

struct LivingCase {
    LivingPrivacy mode;
    GedcomVersion version;
};

void PrintTo(const LivingCase& c, std::ostream* os)
{
    *os << LivingPrivacyName(c.mode).toStdString() << " " << GedcomVersionName(c.version).toStdString();
}

class LivingTest : public testing::TestWithParam<LivingCase>
{
};

// What the file says wrong of its structure: pointers to no record, families without members.
QStringList brokenLinks(const GedcomFile& gedcom)
{
    QSet<QString> xrefs;
    for (const GedcomLine& l : gedcom.lines()) {
        if (l.level == 0 && !l.xref.isEmpty()) xrefs.insert(l.xref);
    }
    QStringList broken;
    for (int i = 0; i < static_cast<int>(gedcom.lines().size()); ++i) {
        const GedcomLine& l = gedcom.at(i);
        if (l.pointer && !xrefs.contains(l.value)) broken << QStringLiteral("%1 @%2@").arg(l.tag, l.value);
        if (l.level == 0 && l.tag == QLatin1String("FAM")) {
            int members = 0;
            for (const char* tag : {"HUSB", "WIFE", "CHIL"})
                members += gedcom.child(i, QString::fromLatin1(tag)) >= 0;
            if (members == 0) broken << QStringLiteral("@%1@ FAM without members").arg(l.xref);
        }
    }
    return broken;
}

// "Ann /Young/" as "Ann Young".
QString nameOf(const QString& value)
{
    return QString(value).remove(QLatin1Char('/')).simplified();
}

TEST_P(LivingTest, WritesNothingOfTheLivingButTheMode)
{
    const LivingCase c = GetParam();
    FamilyFile file;
    for (const Person& p : family())
        file.addPerson(p);
    // A remark and places that only a full export may carry of the living.
    file.exec(QStringLiteral("UPDATE Individual SET Remark = 'remark of ' || Name, BornPlace = 'place of ' || Name"));
    const QString out = file.folder() + QStringLiteral("/out.ged");
    const GedcomOutcome outcome = ExportFamilyFile(file.path(), out, {c.version, c.mode}, nullptr, Today);
    ASSERT_TRUE(outcome.done()) << outcome.failure().toStdString();
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    const GedcomFile gedcom = GedcomFile::read(bytes);

    QSet<QString> names;
    for (const GedcomLine& l : gedcom.lines()) {
        if (l.tag == QLatin1String("NAME")) names.insert(nameOf(l.value));
    }
    const QString text = QString::fromUtf8(bytes);
    for (const QString& dead : Dead) {
        EXPECT_TRUE(names.contains(dead)) << dead.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("place of ") + dead)) << dead.toStdString();
    }
    for (const QString& living : Living) {
        const bool named = c.mode == LivingPrivacy::Include || c.mode == LivingPrivacy::Name;
        EXPECT_EQ(names.contains(living), named) << living.toStdString();
        const bool full = c.mode == LivingPrivacy::Include;
        EXPECT_EQ(text.contains(QStringLiteral("place of ") + living), full) << living.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("remark of ") + living), full) << living.toStdString();
    }
    if (c.mode == LivingPrivacy::Surname) {
        EXPECT_TRUE(names.contains(QStringLiteral("Living Young")));
        EXPECT_TRUE(names.contains(QStringLiteral("Living Child")));
    }
    // The births of 1930, 1920 and 1991 and the marriage of 1950 belong to the living.
    for (const char* date : {"1930", "2 FEB 1920", "1991", "1950"})
        EXPECT_EQ(text.contains(QString::fromLatin1(date)), c.mode == LivingPrivacy::Include) << date;

    EXPECT_EQ(brokenLinks(gedcom), QStringList());
    if (c.version == GedcomVersion::V70) {
        EXPECT_EQ(ValidatorFaults(out), QString());
    } else if (c.mode != LivingPrivacy::Include) {
        EXPECT_EQ(ReadWithGramps(out).complaints, QStringList());
    }
}

std::vector<LivingCase> cases()
{
    std::vector<LivingCase> all;
    for (const GedcomVersion v : {GedcomVersion::V551, GedcomVersion::V70}) {
        for (const LivingPrivacy m : {LivingPrivacy::Include, LivingPrivacy::Surname, LivingPrivacy::Name, LivingPrivacy::Omit})
            all.push_back({m, v});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Gedcom, LivingTest, testing::ValuesIn(cases()));

// The command takes the mode and refuses one it does not know.
TEST(LivingCommand, TakesTheMode)
{
    FamilyFile file;
    for (const Person& p : family())
        file.addPerson(p);
    const QString out = file.folder() + QStringLiteral("/out.ged");
    const CommandRun run = RunGedcomCommand({QStringLiteral("export"), QStringLiteral("--living"), QStringLiteral("omit"),
                                             file.path(), out});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("may be alive were left out"))) << run.out.toStdString();
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains("Dora"));
    EXPECT_EQ(RunGedcomCommand({QStringLiteral("export"), QStringLiteral("--living"), QStringLiteral("hide"),
                                file.path(), out})
                  .status,
              2);
}

// An imported family whose deaths, births and kept records say more than the columns: a death without
// a date, a burial alone, inexact and other calendars' dates, and the notes, sources and media of the
// living, one note shared with the dead, an association and an alias pointing at the living.
const char* const Imported551 = R"(0 @I1@ INDI
1 NAME Old /Dead/
1 BIRT
2 DATE 1 JAN 1900
1 DEAT Y
1 NOTE @N1@
1 ASSO @I2@
2 RELA Godfather
0 @I2@ INDI
1 NAME Young /Alive/
1 SEX F
1 BIRT
2 DATE 5 MAY 1980
2 PLAC Secrettown
1 OCCU Spy
1 NOTE @N1@
1 NOTE Living secret inline
1 SOUR @S1@
1 OBJE @O1@
0 @I3@ INDI
1 NAME Year /Only/
1 BIRT
2 DATE 1850
0 @I4@ INDI
1 NAME Buried /Nodeath/
1 BIRT
2 DATE 1 JAN 1990
1 BURI
2 DATE 2 FEB 1991
0 @I5@ INDI
1 NAME Dead /Abt/
1 BIRT
2 DATE 1 JAN 1950
1 DEAT
2 DATE ABT 2000
0 @I6@ INDI
1 NAME Deat /Yonly/
1 BIRT
2 DATE 3 MAR 1960
1 DEAT Y
1 ALIA @I2@
0 @I7@ INDI
1 NAME After /Born/
1 BIRT
2 DATE AFT 1800
0 @I8@ INDI
1 NAME Edge /Ten/
1 BIRT
2 DATE 2 JAN 1917
0 @I9@ INDI
1 NAME Over /Ten/
1 BIRT
2 DATE 31 DEC 1916
0 @I10@ INDI
1 NAME French /Rep/
1 BIRT
2 DATE @#DFRENCH R@ 1 VEND 10
0 @I11@ INDI
1 NAME Hebrew /Late/
1 BIRT
2 DATE @#DHEBREW@ 1 TSH 5750
0 @F1@ FAM
1 HUSB @I1@
1 WIFE @I2@
1 MARR
2 PLAC Weddingplace
0 @N1@ NOTE Shared note of Young Alive
0 @S1@ SOUR
1 TITL Birth certificate of Young Alive
1 TEXT Born in Secrettown
0 @O1@ OBJE
1 FILE young-photo.jpg
2 FORM jpg
)";

const char* const Imported70 = R"(0 HEAD
1 GEDC
2 VERS 7.0
0 @I1@ INDI
1 NAME Ann /Dead/
1 BIRT
2 DATE 1900
1 DEAT
2 DATE 1970
1 SNOTE @N1@
0 @I2@ INDI
1 NAME Bob /Alive/
1 SEX X
1 BIRT
2 DATE 3 MAR 1985
1 SNOTE @N1@
1 EXID 123
2 TYPE http://example.com
1 UID 9f4e4c1a-5a8b-4bde-9d3c-3b8a2c1f0e11
1 NO MARR
0 @I3@ INDI
1 NAME Jul /Old/
1 BIRT
2 DATE JULIAN 1 JAN 1800
1 ASSO @I2@
2 ROLE FRIEND
0 @N1@ SNOTE Shared by Ann and Bob
0 TRLR
)";

struct ImportedCase {
    const char* label;
    LivingPrivacy mode;
    GedcomVersion version;
    bool from70;
    std::vector<const char*> written;
    std::vector<const char*> notWritten;
};

void PrintTo(const ImportedCase& c, std::ostream* os)
{
    *os << c.label;
}

class LivingImportedTest : public testing::TestWithParam<ImportedCase>
{
};

TEST_P(LivingImportedTest, WritesNothingOfTheLivingThatAnImportKept)
{
    const ImportedCase& c = GetParam();
    const ImportResult imported =
        ImportGedcom(c.from70 ? QByteArray(Imported70) : Gedcom(QString::fromUtf8(Imported551)));
    const ExportResult exported = ExportGedcom(imported, Today, {c.version, c.mode});
    const QString text = QString::fromUtf8(exported.gedcom);
    for (const char* part : c.written)
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\nin\n" << text.toStdString();
    for (const char* part : c.notWritten)
        EXPECT_FALSE(text.contains(QString::fromUtf8(part))) << part << "\nin\n" << text.toStdString();
    EXPECT_EQ(brokenLinks(GedcomFile::read(exported.gedcom)), QStringList()) << text.toStdString();
}

// What the living leave in the kept records, in every private mode: their events, notes, sources, media
// and the note they share with the dead.
const std::vector<const char*> Theirs = {"Secrettown", "Spy", "secret", "Shared note", "Birth certificate",
                                         "young-photo", "Weddingplace", "1980"};

const ImportedCase ImportedCases[] = {
    // A death recorded without a date, a burial alone or an inexact death is a death; old births known
    // only by a year or in another calendar are old; AFT gives no latest year; 110 years count by the year.
    {"deathsAndInexactBirths", LivingPrivacy::Surname, GedcomVersion::V551, false,
     {"1 NAME Old /Dead/", "1 NAME Deat /Yonly/", "1 NAME Buried /Nodeath/", "1 NAME Dead /Abt/",
      "1 NAME Year /Only/", "1 NAME Over /Ten/", "1 NAME French /Rep/", "1 NAME Living /Alive/",
      "1 NAME Living /Born/", "1 NAME Living /Ten/", "1 NAME Living /Late/"},
     Theirs},
    // What points at the living still finds them.
    {"surnamePointers", LivingPrivacy::Surname, GedcomVersion::V551, false,
     {"1 ASSO @I2@", "1 ALIA @I2@", "0 @I2@ INDI"}, Theirs},
    {"namePointers70", LivingPrivacy::Name, GedcomVersion::V70, false,
     {"1 ASSO @I2@", "1 NAME Young /Alive/"}, Theirs},
    // Left out, nothing points at them.
    {"omitted", LivingPrivacy::Omit, GedcomVersion::V551, false, {"1 NAME Old /Dead/", "1 NAME Deat /Yonly/"},
     {"ASSO", "ALIA", "Alive", "Secrettown", "Spy", "Shared note", "Birth certificate", "young-photo"}},
    {"omitted70", LivingPrivacy::Omit, GedcomVersion::V70, false, {"1 NAME Old /Dead/"},
     {"ASSO", "ALIA", "Alive", "Shared note", "Birth certificate", "young-photo"}},
    // A 7.0 file's shared note, ids and NO of the living go; the dead keep their own lines.
    {"from70Surname", LivingPrivacy::Surname, GedcomVersion::V70, true,
     {"1 NAME Ann /Dead/", "2 DATE JULIAN 1 JAN 1800", "1 ASSO @I2@", "1 NAME Living /Alive/"},
     {"Shared by", "EXID", "UID", "NO MARR", "1985", "SEX X"}},
    {"from70Omit551", LivingPrivacy::Omit, GedcomVersion::V551, true, {"1 NAME Ann /Dead/", "@#DJULIAN@"},
     {"Shared by", "Bob", "ASSO", "_UID", "EXID", "1985"}},
};

INSTANTIATE_TEST_SUITE_P(Gedcom, LivingImportedTest, testing::ValuesIn(ImportedCases));

// The latest year a date allows, which decides whether a birth is old enough.
TEST(LivingRule, LatestYearOfADate)
{
    const std::pair<const char*, int> cases[] = {
        {"7 MAR 1950", 1950},  {"1850", 1850}, {"ABT 1850", 1850}, {"BEF 1850", 1850},
        {"AFT 1850", NoDateYear}, {"BET 1840 AND 1850", 1850}, {"FROM 1840", NoDateYear},
        {"FROM 1840 TO 1850", 1850}, {"TO 1850", 1850}, {"1750/51", 1751}, {"INT 1850 (about then)", 1850},
        {"(in the war)", NoDateYear}, {"@#DJULIAN@ 1 JAN 1800", 1800}, {"JULIAN 1 JAN 1800", 1800},
        {"@#DHEBREW@ 1 TSH 5750", 1990}, {"HEBREW 5750", 1990}, {"@#DFRENCH R@ 1 VEND 10", 1802},
        {"@#DROMAN@ 5", NoDateYear}, {"100 BCE", -1}, {"", NoDateYear},
    };
    for (const auto& [date, year] : cases)
        EXPECT_EQ(LatestYearOf(QString::fromLatin1(date)), year) << date;
}

} // namespace
