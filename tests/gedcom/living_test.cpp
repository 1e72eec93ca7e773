// Exports that keep the living private: a small family of the living and the dead through each mode
// and both versions. Nothing of those who may be alive but what the mode allows is in the file, every
// pointer finds its record, every family has members, and Gramps and the 7.0 validator read it.
#include "familyfile.h"
#include "gedcomfiles.h"
#include "gedcomfixture.h"
#include "grampsreading.h"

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

    QSet<QString> names, xrefs;
    for (const GedcomLine& l : gedcom.lines()) {
        if (l.level == 0 && !l.xref.isEmpty()) xrefs.insert(l.xref);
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

    // Every pointer finds its record; every family has a member.
    for (int i = 0; i < static_cast<int>(gedcom.lines().size()); ++i) {
        const GedcomLine& l = gedcom.at(i);
        if (l.pointer) {
            EXPECT_TRUE(xrefs.contains(l.value)) << l.tag.toStdString() << " @" << l.value.toStdString() << "@";
        }
        if (l.level == 0 && l.tag == QLatin1String("FAM")) {
            int members = 0;
            for (const char* tag : {"HUSB", "WIFE", "CHIL"})
                members += gedcom.child(i, QString::fromLatin1(tag)) >= 0;
            EXPECT_GT(members, 0) << l.xref.toStdString();
        }
    }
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

} // namespace
