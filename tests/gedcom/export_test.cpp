/*
 * Exports records to GEDCOM in memory and checks the text, its report and the names in it.
 * ExportTest exports one set of seven records with a fixed date and reads the result back with
 * GedcomFile, so its tests put their questions about people and families to the parsed tree. The
 * tests on names check how a surname is marked and which NAME lines the export would reproduce,
 * where the quick answer of IsWrittenName must match what SplitName gives. The last suite takes
 * sample files through import and export and looks for what has to survive, what has to be gone
 * and what the two reports must say about it.
 */
#include "codepoints.h"
#include "exporter.h"
#include "gedcomfixture.h"
#include "gedcomname.h"
#include "testname.h"

#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>

namespace
{

// Without a sex the field stays as a new record has it, which keeps a person of no stated sex
// apart from one with a stored text such as "Other".
IndividualRecord person(const QString& name, const char* sex = nullptr)
{
    IndividualRecord r;
    r.name = name;
    if (sex) r.sex = QString::fromLatin1(sex);
    return r;
}

// The phrase has 37 characters, so twelve of them and the ending make 447, too long for one GEDCOM
// line of 255. The double blank tries the rule that no split may touch a blank, the é takes two
// bytes in UTF-8 and so tells bytes from characters, and the @ has to be doubled in the file and
// read back as one.
const QString LongRemark =
    QStringLiteral("Worked  at the mill for forty years; ").repeated(12) + QStringLiteral("é@x");

// Hal and Wyn, their children Al and Bo, a second record also named Hal Berg, the brothers Sol One and
// Sol Two without parents, and three people known only by name: Hal's father, a spouse and a child.
std::vector<IndividualRecord> fixture()
{
    IndividualRecord hal = person(QStringLiteral("Hal Berg"), "Male");
    hal.birthDay = QStringLiteral("1950-03-07");
    hal.bornPlace = QStringLiteral("Cork");
    hal.remark = LongRemark + QStringLiteral("\nsecond line");
    hal.father = QStringLiteral("Old Berg");
    // "Unknown" as a parent's name stands for nobody: no person is made of it, and the family of
    // Hal's parents has the father alone.
    hal.mother = QStringLiteral("Unknown");
    // Wyn tells of the same marriage in her own record, so the two accounts must become one
    // family. Zed has neither a record nor dates, which gives a person known only by name and a
    // family without a MARR.
    hal.spouses = {{QStringLiteral("Wyn Ash"), QStringLiteral("1970-05-01"), QStringLiteral("1980-12-31")},
                   {QStringLiteral("Zed Stub"), std::nullopt, std::nullopt}};
    // Al and Bo name both parents in their own records and so belong to the marriage with Wyn. Cy
    // has no record to name a second parent and ends up in a family of Hal alone.
    hal.children = {"Al Berg", "Bo Berg", "Cy Nobody"};
    IndividualRecord wyn = person(QStringLiteral("Wyn Ash"), "Female");
    wyn.spouses = {{QStringLiteral("Hal Berg"), QStringLiteral("1970-05-01"), std::nullopt}};
    // Wyn leaves out Bo, who still has to reach the marriage through the father and mother in his
    // own record.
    wyn.children = {"Al Berg"};
    IndividualRecord al = person(QStringLiteral("Al Berg"));
    al.father = QStringLiteral("Hal Berg");
    al.mother = QStringLiteral("Wyn Ash");
    al.siblings = {"Bo Berg"};
    // Texts that are no dates, as a file written by another tool may hold, and Bo named as his own brother.
    IndividualRecord bo = person(QStringLiteral("Bo Berg"), "Other");
    bo.birthDay = QStringLiteral("about 1950");
    bo.siblings = {"Bo Berg"};
    // This end is no date, so it is reported as not carried, and the merged marriage takes its end
    // from Hal's record.
    wyn.spouses[0].end = QStringLiteral("later");
    bo.father = QStringLiteral("Hal Berg");
    bo.mother = QStringLiteral("Wyn Ash");
    IndividualRecord sol1 = person(QStringLiteral("Sol One"));
    sol1.siblings = {"Sol Two"};
    IndividualRecord sol2 = person(QStringLiteral("Sol Two"));
    sol2.siblings = {"Sol One"};
    // The second Hal Berg comes after the first and has no relatives, so the links asked for under
    // that name belong to the first.
    return {hal, wyn, al, bo, person(QStringLiteral("Hal Berg"), "Male"), sol1, sol2};
}

class ExportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The fixed date makes the header's DATE predictable; "2 JAN 2026" is expected below.
        result = ExportGedcom(fixture(), nullptr, QDate(2026, 1, 2));
        tree = GedcomFile::read(result.gedcom);
        for (const GedcomLine& l : tree.lines()) {
            // Only records start at level 0, so this gathers their ids by tag in the order of the
            // file.
            if (l.level == 0) records[l.tag] << l.xref;
        }
        for (const QString& id : records[QStringLiteral("INDI")]) {
            const int i = tree.record(id);
            const QString name = tree.at(tree.child(i, QStringLiteral("NAME"))).value;
            // Keeps the first record of a name, which for the two Hal Bergs is the one with the
            // relatives. Looking up a name that is not in the map gives 0, the index of the HEAD,
            // so a test that must know whether a person exists asks contains first.
            if (!byName.contains(name)) byName.insert(name, i);
        }
    }
    // Looks at the direct children only and keeps the order of the file, so comparing the list
    // checks the number of lines and their order along with the values.
    QStringList values(int record, const QString& tag) const
    {
        QStringList out;
        for (const int c : tree.children(record)) {
            if (tree.at(c).tag == tag) out << tree.at(c).value;
        }
        return out;
    }
    // Goes two levels down, as from BIRT to its DATE. A negative index means there is no such
    // child, and a missing line at either level gives a null string.
    QString sub(int record, const QString& tag, const QString& subTag) const
    {
        const int c = tree.child(record, tag);
        return c < 0 || tree.child(c, subTag) < 0 ? QString() : tree.at(tree.child(c, subTag)).value;
    }
    int family(const QString& id) const { return tree.record(id); }

    ExportResult result;
    GedcomFile tree;
    QMap<QString, QStringList> records;
    QMap<QString, int> byName;
};

TEST_F(ExportTest, HeaderLinesAndLengths)
{
    EXPECT_TRUE(result.gedcom.startsWith("0 HEAD\r\n1 SOUR QUENDRY\r\n"));
    EXPECT_TRUE(result.gedcom.endsWith("\r\n0 TRLR\r\n"));
    EXPECT_EQ(sub(0, QStringLiteral("GEDC"), QStringLiteral("VERS")), QStringLiteral("5.5.1"));
    EXPECT_EQ(sub(0, QStringLiteral("GEDC"), QStringLiteral("FORM")), QStringLiteral("LINEAGE-LINKED"));
    EXPECT_EQ(values(0, QStringLiteral("CHAR")), QStringList{"UTF-8"});
    EXPECT_EQ(values(0, QStringLiteral("DATE")), QStringList{"2 JAN 2026"});
    // Comparing the two lists shows both that the submitter's record exists and that the header
    // points to it.
    EXPECT_EQ(records[QStringLiteral("SUBM")], values(0, QStringLiteral("SUBM")));
    // Splitting at the line feed leaves the carriage return on each piece and an empty piece after
    // the last line. The loop stops one short to skip that piece, and so lines[i + 1] can be read
    // each time.
    const QList<QByteArray> lines = result.gedcom.split('\n');
    bool conc = false;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        // The size is in bytes, and the 1 puts back the line feed that the split took away, so the
        // limit of 255 includes the line's ending.
        EXPECT_LE(lines[i].size() + 1, 255) << i;
        EXPECT_TRUE(lines[i].endsWith('\r'));
        if (lines[i + 1].contains(" CONC ")) {
            conc = true;
            // Programs may drop blanks at the end of a line or before a value, so a split next to
            // a blank could lose it. Both sides are checked: the line before the CONC and the
            // start of its value, which comes right after the 6 characters of " CONC ".
            EXPECT_FALSE(lines[i].endsWith(" \r")) << "split after a blank at line " << i + 1;
            EXPECT_FALSE(lines[i + 1].mid(lines[i + 1].indexOf(" CONC ") + 6).startsWith(' ')) << i + 2;
        }
    }
    // Without a single CONC the two checks above would never have run and the test would prove
    // nothing about splitting.
    EXPECT_TRUE(conc);
    // Reading back has to join the CONC pieces without a gap, turn the CONT into a line break and
    // the doubled @ into one, and so give the remark exactly as it was stored.
    EXPECT_EQ(values(byName.value(QStringLiteral("Hal /Berg/")), QStringLiteral("NOTE")),
              QStringList{LongRemark + QStringLiteral("\nsecond line")});
}

TEST_F(ExportTest, Individuals)
{
    // Seven records and the three people known only by name make 10; the two Hal Bergs stay two
    // individuals.
    EXPECT_EQ(records[QStringLiteral("INDI")].size(), 10);
    EXPECT_EQ(result.report.individuals, 10);
    EXPECT_EQ(result.report.relativesOnly, 3);
    const int hal = byName.value(QStringLiteral("Hal /Berg/"));
    EXPECT_EQ(values(hal, QStringLiteral("SEX")), QStringList{"M"});
    EXPECT_EQ(sub(hal, QStringLiteral("BIRT"), QStringLiteral("DATE")), QStringLiteral("7 MAR 1950"));
    EXPECT_EQ(sub(hal, QStringLiteral("BIRT"), QStringLiteral("PLAC")), QStringLiteral("Cork"));
    EXPECT_EQ(tree.child(hal, QStringLiteral("DEAT")), -1);
    const int bo = byName.value(QStringLiteral("Bo /Berg/"));
    EXPECT_EQ(values(bo, QStringLiteral("SEX")), QStringList{"U"});
    // What has no GEDCOM form goes into notes as labelled text: the SEX becomes U and no BIRT is
    // written, yet the stored words are still in the file.
    EXPECT_EQ(values(bo, QStringLiteral("NOTE")), QStringList({"Sex: Other", "Born: about 1950"}));
    EXPECT_EQ(tree.child(bo, QStringLiteral("BIRT")), -1);
    // The index expects a fixed order: what concerns spouses and siblings comes first, then the
    // sex and the date of birth of Bo's own record.
    ASSERT_EQ(result.report.notCarried.size(), 4u);
    EXPECT_TRUE(result.report.notCarried[0].text.startsWith(QStringLiteral("Wyn Ash: \"later\"")));
    EXPECT_TRUE(result.report.notCarried[1].text.startsWith(QStringLiteral("Bo Berg: brother or sister")));
    EXPECT_TRUE(result.report.notCarried[2].text.startsWith(QStringLiteral("Bo Berg: sex \"Other\"")));
    EXPECT_TRUE(result.report.notCarried[3].text.startsWith(QStringLiteral("Bo Berg: \"about 1950\"")));
    // Nothing but the name is known of these three, so no SEX may be made up for them, not even
    // for the one named as a father.
    for (const char* stub : {"Old /Berg/", "Zed /Stub/", "Cy /Nobody/"}) {
        ASSERT_TRUE(byName.contains(QString::fromLatin1(stub))) << stub;
        EXPECT_EQ(tree.child(byName.value(QString::fromLatin1(stub)), QStringLiteral("SEX")), -1) << stub;
    }
    EXPECT_FALSE(byName.contains(QStringLiteral("/Unknown/")));
}

// Relatives are found by name among the records whatever code points the names hold: none becomes a
// person known only by name, which a round trip would add again each time.
TEST(ExportNames, EveryCodePointFindsItsRecord)
{
    // The names are tied in a ring: each record has the next name as its father and the one after
    // that as a sibling, with the last ones wrapping round to the start. Each name is thus looked
    // up both as a parent and as a sibling.
    const std::vector<QString> names = EveryCodePoint(256);
    std::vector<IndividualRecord> records(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        records[i].name = names[i];
        records[i].father = names[(i + 1) % names.size()];
        records[i].siblings = {names[(i + 2) % names.size()]};
    }
    const ExportResult result = ExportGedcom(records);
    EXPECT_EQ(result.report.individuals, static_cast<long long>(names.size()));
    EXPECT_EQ(result.report.relativesOnly, 0);
}

TEST_F(ExportTest, FamiliesOnePerCoupleWithMatchingBackLinks)
{
    const QStringList families = records[QStringLiteral("FAM")];
    // The five are Hal with Wyn, Hal with Zed, Hal alone with Cy, Old Berg with Hal as his child,
    // and the two Sols without parents.
    EXPECT_EQ(families.size(), 5);
    EXPECT_EQ(result.report.families, 5);
    // Every link is written from both sides.
    for (const QString& id : families) {
        const int f = family(id);
        // Pairs each link in a family with the one expected in the member's record: partners point
        // back by FAMS, children by FAMC.
        for (const auto& [tag, back] :
             {std::pair{"HUSB", "FAMS"}, std::pair{"WIFE", "FAMS"}, std::pair{"CHIL", "FAMC"}}) {
            for (const QString& member : values(f, QString::fromLatin1(tag)))
                EXPECT_TRUE(values(tree.record(member), QString::fromLatin1(back)).contains(id))
                    << tag << " " << member.toStdString();
        }
    }
    // The other direction: the loop above starts from the families and would miss a FAMS or FAMC
    // that its family does not return.
    for (const QString& id : records[QStringLiteral("INDI")]) {
        for (const QString& fams : values(tree.record(id), QStringLiteral("FAMS")))
            EXPECT_TRUE(values(family(fams), QStringLiteral("HUSB")).contains(id) ||
                        values(family(fams), QStringLiteral("WIFE")).contains(id));
        for (const QString& famc : values(tree.record(id), QStringLiteral("FAMC")))
            EXPECT_TRUE(values(family(famc), QStringLiteral("CHIL")).contains(id));
    }

    auto id = [&](const char* name) { return tree.at(byName.value(QString::fromLatin1(name))).xref; };
    // The order counts, since the checks below go by position: the marriage to Wyn, then the one
    // to Zed, then the family of Hal alone.
    const QStringList halFams = values(byName.value(QStringLiteral("Hal /Berg/")), QStringLiteral("FAMS"));
    ASSERT_EQ(halFams.size(), 3);
    // Hal's marriage to Wyn, told by both records, merged: Wyn's start, Hal's end.
    const int marriage = family(halFams[0]);
    EXPECT_EQ(values(marriage, QStringLiteral("HUSB")), QStringList{id("Hal /Berg/")});
    EXPECT_EQ(values(marriage, QStringLiteral("WIFE")), QStringList{id("Wyn /Ash/")});
    // Both children are listed although Wyn's record names only Al.
    EXPECT_EQ(values(marriage, QStringLiteral("CHIL")), QStringList({id("Al /Berg/"), id("Bo /Berg/")}));
    EXPECT_EQ(sub(marriage, QStringLiteral("MARR"), QStringLiteral("DATE")), QStringLiteral("1 MAY 1970"));
    EXPECT_EQ(sub(marriage, QStringLiteral("EVEN"), QStringLiteral("TYPE")),
              QStringLiteral("Marriage ended"));
    EXPECT_EQ(sub(marriage, QStringLiteral("EVEN"), QStringLiteral("DATE")), QStringLiteral("31 DEC 1980"));
    // Zed has no stated sex and takes the place of WIFE beside Hal, who is male.
    EXPECT_EQ(values(family(halFams[1]), QStringLiteral("WIFE")), QStringList{id("Zed /Stub/")});
    EXPECT_EQ(tree.child(family(halFams[1]), QStringLiteral("MARR")), -1);
    // A child whose record does not name Hal as parent joins a family of Hal alone.
    EXPECT_EQ(values(family(halFams[2]), QStringLiteral("CHIL")), QStringList{id("Cy /Nobody/")});
    EXPECT_TRUE(values(family(halFams[2]), QStringLiteral("WIFE")).isEmpty());
    // The father with an unknown partner; brothers without parents share one family.
    const QStringList halFamc = values(byName.value(QStringLiteral("Hal /Berg/")), QStringLiteral("FAMC"));
    ASSERT_EQ(halFamc.size(), 1);
    EXPECT_EQ(values(family(halFamc[0]), QStringLiteral("HUSB")), QStringList{id("Old /Berg/")});
    EXPECT_TRUE(values(family(halFamc[0]), QStringLiteral("WIFE")).isEmpty());
    const QStringList sol = values(byName.value(QStringLiteral("Sol /One/")), QStringLiteral("FAMC"));
    ASSERT_EQ(sol.size(), 1);
    // Each brother names the other, and still there is one family that holds both, each of them
    // once.
    EXPECT_EQ(values(family(sol[0]), QStringLiteral("CHIL")),
              QStringList({id("Sol /One/"), id("Sol /Two/")}));
    // The second brother must point to the very same family, not to a twin of it made from his own
    // record.
    EXPECT_TRUE(values(byName.value(QStringLiteral("Sol /Two/")), QStringLiteral("FAMC")) == sol);
}

struct SuffixCase {
    const char* name;
    const char* value; // the NAME line's value
};

void PrintTo(const SuffixCase& c, std::ostream* os)
{
    *os << c.value;
}

class SuffixTest : public testing::TestWithParam<SuffixCase>
{
};

// Only the words that are suffixes stay after the surname; any other last word is the surname.
TEST_P(SuffixTest, TheLastWordIsTheSurnameUnlessItIsASuffix)
{
    // The value marks the surname by slashes, as a NAME line does.
    EXPECT_EQ(SplitName(QString::fromUtf8(GetParam().name)).value, QString::fromUtf8(GetParam().value));
}

// The cases show the borders: capitals and one final dot make no difference, so "Jr.", "SR" and
// "Esq" are suffixes, while "Jr..", "I" and "Vix" are surnames. In "John Jr." the last word stays
// the surname, because only one word stands before it.
INSTANTIATE_TEST_SUITE_P(Gedcom, SuffixTest,
                         testing::Values(SuffixCase{"John Reed Jr.", "John /Reed/ Jr."},
                                         SuffixCase{"John Reed SR", "John /Reed/ SR"},
                                         SuffixCase{"John Reed Esq", "John /Reed/ Esq"},
                                         SuffixCase{"Henry Tudor VIII", "Henry /Tudor/ VIII"},
                                         SuffixCase{"John Reed Jr..", "John Reed /Jr../"},
                                         SuffixCase{"John Reed I", "John Reed /I/"},
                                         SuffixCase{"John Reed Vix", "John Reed /Vix/"},
                                         SuffixCase{"John Jr.", "John /Jr./"}),
                         [](const testing::TestParamInfo<SuffixCase>& p) {
                             return TestName(p.index, p.param.name);
                         });

struct WrittenNameCase {
    const char* value; // a NAME line's value
    bool written;      // the export writes it back as it stands
};

void PrintTo(const WrittenNameCase& c, std::ostream* os)
{
    *os << c.value;
}

class WrittenNameTest : public testing::TestWithParam<WrittenNameCase>
{
};

// The import keeps a NAME line only when the export would not write it back the same; the quick test
// agrees with writing the name out.
TEST_P(WrittenNameTest, AgreesWithTheNameTheExportWrites)
{
    const QString value = QString::fromUtf8(GetParam().value);
    // Works on a copy, since replace changes the string in place and the value is needed again
    // below. Slashes become blanks and runs of blanks shrink to one, so "Aaron/Smith/" gives the
    // plain name "Aaron Smith".
    const QString name = QString(value).replace(QLatin1Char('/'), QLatin1Char(' ')).simplified();
    EXPECT_EQ(IsWrittenName(value), GetParam().written);
    // The slow way to the same answer: split the plain name as the export does and compare it with
    // the value after SpacedName. If the rules of SplitName change and IsWrittenName does not
    // follow, this line fails.
    EXPECT_EQ(IsWrittenName(value), SplitName(name).value == SpacedName(value));
}

// A missing blank beside a slash is forgiven, but an extra one is not. "Aaron /Smith Jr/" fails
// because the export would close the surname before Jr, and "/Smith/ Jr" because the plain name
// "Smith Jr" has Jr as its surname.
INSTANTIATE_TEST_SUITE_P(Gedcom, WrittenNameTest,
                         testing::Values(WrittenNameCase{"Aaron /Smith/", true},
                                         WrittenNameCase{"Aaron/Smith/", true},
                                         WrittenNameCase{"/Smith/", true},
                                         WrittenNameCase{"Aaron /Smith/ Jr", true},
                                         WrittenNameCase{"Aaron /Smith/Jr", true},
                                         WrittenNameCase{"Aaron  /Smith/", false},
                                         WrittenNameCase{" Aaron /Smith/", false},
                                         WrittenNameCase{"Aaron /Smith/ Reed", false},
                                         WrittenNameCase{"Aaron /Smith Jr/", false},
                                         WrittenNameCase{"/Smith/ Jr", false},
                                         WrittenNameCase{"Aaron /Smith/ /Reed/", false},
                                         WrittenNameCase{"Aaron Smith", false}),
                         [](const testing::TestParamInfo<WrittenNameCase>& p) {
                             return TestName(p.index, p.param.value);
                         });

// Files of other programs that the first round trip changed: what the export of each must hold and must
// not, and what its report must say. Every export counts each FAM it writes.
struct FixtureCase {
    const char* file;
    // An entry may span several lines, which then have to follow each other in the export exactly
    // so; this checks the order and the place of a line along with its presence.
    std::vector<const char*> written;
    std::vector<const char*> notWritten;
    std::vector<const char*> reported; // on import or on export
};

// Shows a failed case by its file alone, as the lists of expected text would bury the message.
void PrintTo(const FixtureCase& c, std::ostream* os)
{
    *os << c.file;
}

class FixtureExportTest : public testing::TestWithParam<FixtureCase>
{
};

TEST_P(FixtureExportTest, WritesWhatTheFileHeld)
{
    const ImportResult imported = ImportGedcom(Sample(QString::fromLatin1(GetParam().file)));
    // Passes on the whole result of the import and not just its records, so the export can draw on
    // what the import kept besides them.
    const ExportResult exported = ExportGedcom(imported);
    // The expected texts use plain line feeds. The pattern for FAM below depends on this too,
    // since a carriage return before the line feed would keep its $ from matching.
    const QString text = QString::fromUtf8(exported.gedcom).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Read as UTF-8, because some of the expected texts hold letters beyond ASCII.
    for (const char* written : GetParam().written)
        EXPECT_TRUE(text.contains(QString::fromUtf8(written))) << written << "\nin\n" << text.toStdString();
    // These texts must be nowhere in the export, so each has to be distinctive enough not to turn
    // up inside some other line.
    for (const char* notWritten : GetParam().notWritten)
        EXPECT_FALSE(text.contains(QString::fromUtf8(notWritten))) << notWritten << "\nin\n" << text.toStdString();
    // The two reports are joined because a loss may be told at either step, and the case does not
    // say at which.
    const QString reports = imported.report.importText({}, {}) + exported.report.exportText({}, {});
    for (const char* reported : GetParam().reported)
        EXPECT_TRUE(reports.contains(QString::fromUtf8(reported))) << reported << "\nin\n" << reports.toStdString();
    // Counts lines that consist of a FAM record's start and nothing more; the multiline option
    // lets ^ and $ match at each line, not just at the ends of the text. A family written but not
    // counted, or counted but not written, shows up here.
    EXPECT_EQ(exported.report.families, text.count(QRegularExpression(QStringLiteral("^0 @[^@]+@ FAM$"),
                                                                     QRegularExpression::MultilineOption)));
}

// Cases with empty lists still check that the reported number of families equals the number
// written, which is all the last three ask. The test's name is the file's name up to its first
// dot, so twoparents.ged gives "twoparents"; that part must hold only letters, digits and
// underscores and differ from case to case.
INSTANTIATE_TEST_SUITE_P(
    Gedcom, FixtureExportTest,
    testing::Values(
        // A child in two families is the child of both, and of no family made up for it; a family of one
        // parent names that parent alone.
        FixtureCase{"twoparents.ged",
                    {"0 @F2@ FAM\n1 HUSB @I4@\n1 WIFE @I5@\n1 CHIL @I6@\n1 CHIL @I3@\n",
                     "0 @F3@ FAM\n1 WIFE @I8@\n1 CHIL @I7@\n0 TRLR"},
                    {},
                    {"line 15: Otto Brandt has further parents, kept in the remark: Peter Lind and Ruth Lind\n",
                     "line 34: Karl Brandt has further parents, kept in the remark: Nora Falk\n"}},
        FixtureCase{"samesex.ged",
                    {"1 HUSB @I4@\n1 HUSB @I5@\n", "1 WIFE @I7@\n1 WIFE @I8@\n", "1 HUSB @I1@\n1 WIFE @I2@\n"},
                    {},
                    {"line 43: the family of line 43 has a HUSB and a WIFE who are both women; its children get "
                     "the HUSB as Father and the WIFE as Mother",
                     "line 49: the family of line 47 has two HUSB partners; its children get the first as "
                     "Father and the second as Mother"}},
        // The family without a partner was her first.
        FixtureCase{"order.ged", {"1 NAME Maria /Sand/\n1 SEX F\n1 FAMS @F3@\n1 FAMS @F1@\n1 FAMS @F2@\n"}, {}, {}},
        FixtureCase{"header.ged",
                    {"1 SUBM @U7@\n1 GEDC", "1 COPR Copyright 2019 Edla Norrby\n",
                     "1 NOTE Transcribed from the parish books of Lilla Mo,\n2 CONT checked twice.\n",
                     "0 @U7@ SUBM\n1 NAME Edla Norrby\n1 ADDR Storgatan 4\n", "0 @I2@ INDI\n1 NAME //\n"},
                    {"@U1@", "Unnamed"},
                    {"Renamed, since a family file tells individuals apart by name (1):\n  line 19: @I2@ has no "
                     "name; named Unnamed"}},
        // The export's own submitter never takes an id that a kept record holds.
        FixtureCase{"submitter.ged", {"1 SUBM @U1@\n1 GEDC", "0 @U1@ SUBM\n1 NAME Signe Alm\n"},
                    {"1 NAME Quendry\n0 @"}, {}},
        FixtureCase{"submitternote.ged",
                    {"1 SUBM @U1-1@\n1 GEDC", "0 @U1-1@ SUBM\n1 NAME Quendry\n", "0 @U1@ NOTE Kept by the parish"},
                    {"0 @U1@ SUBM"},
                    {}},
        FixtureCase{"seven.ged",
                    {"0 @N1@ NOTE Worked the ferry", "1 REFN 4711\n0 @I1@",
                     "1 _UID 5b4e0a2c", "1 NOTE @N1@\n"},
                    {"SNOTE", "EXID", "TYPE http", "\n1 UID", "TRAN", "PHRASE", "MIME", "VOID", "Arbetade",
                     "great frost"},
                    {"@S1@ SOUR: TYPE http://example.org/ferry has no GEDCOM 5.5.1 form; left out",
                     "@N1@ NOTE: MIME text/plain has no GEDCOM 5.5.1 form; left out",
                     "@N1@ NOTE: TRAN Arbetade vid f\xC3\xA4rjan i N\xC3\xA4s. has no GEDCOM 5.5.1 form; left out",
                     "Per N\xC3\xA4s: PHRASE around the great frost has no GEDCOM 5.5.1 form; left out",
                     "Per N\xC3\xA4s: SOUR @VOID@ has no GEDCOM 5.5.1 form; left out"}},
        // What 5.5.1 readers take of 7.0 media, languages, notes and records, and what they do not.
        FixtureCase{"sevenmedia.ged",
                    {"1 CHAR UTF-8\n1 LANG Swedish\n0 @U1@ SUBM\n1 NAME Britta Holm\n1 LANG Swedish\n0 @N1@ NOTE\n"
                     "1 CONC @@home was the farm\n",
                     "0 @O1@ OBJE\n1 FILE //archive/scans/ferry book.jpg\n2 FORM jpg\n3 TYPE book\n2 TITL Ferry book\n"
                     "0 @O1-M2@ OBJE\n1 FILE ferry book.pdf\n2 FORM pdf\n0 @S1@",
                     "1 REFN 88-12\n1 REFN 17\n1 OBJE @O1@\n1 OBJE @O1-M2@\n0 @I1@"},
                    {"1 NAME Quendry", "_FARM", "Holmg\xC3\xA5rden", "x-holm", "TRAN", "MIME", "CROP",
                     "The page of the ferry", "0c3d9a3e", "REFN 99"},
                    {"@U1@ SUBM: LANG x-holm names no language of GEDCOM 5.5.1; left out",
                     "@N1@ NOTE: TRAN @hemma var g\xC3\xA5rden has no GEDCOM 5.5.1 form; left out",
                     "@N2@ NOTE: MIME text/html has no GEDCOM 5.5.1 form; left out",
                     "@O1@ OBJE: UID 0c3d9a3e-5a0f-4c1b-8f6e-2a7b9c1d0e11 has no GEDCOM 5.5.1 form; left out",
                     "@F9@ _FARM: the record has no GEDCOM 5.5.1 form; left out",
                     "@U1@ SUBM: EXID 99 has no GEDCOM 5.5.1 form; left out"}},
        // ... and of what 7.0 says of individuals and families.
        FixtureCase{"sevenlinks.ged",
                    {"1 REFN 55\n", "2 AGE 0y\n1 DEAT\n2 DATE BEF 1870\n1 NOTE @N3@\n1 OBJE @O1@\n1 FAMS @F1@\n",
                     "1 CHIL @I3@\n1 CHIL @I4@\n1 _UID 1d2e3f40"},
                    {"VOID", "TRAN", "PHRASE", "Andreas", "Parva", "Anders in the book", "\n1 UID", "EXID"},
                    {"Anders Holm: TRAN Andreas /Holm/ has no GEDCOM 5.5.1 form; left out",
                     "Anders Holm: TRAN Parva Mo has no GEDCOM 5.5.1 form; left out",
                     "Anders Holm: PHRASE newborn has no GEDCOM 5.5.1 form; left out",
                     "Anders Holm: NOTE @VOID@ has no GEDCOM 5.5.1 form; left out",
                     "Anders Holm: ASSO @VOID@ has no GEDCOM 5.5.1 form; left out",
                     "Anders Holm: FAMC @VOID@ has no GEDCOM 5.5.1 form; left out",
                     "Anders Holm: TITL Anders in the book below OBJE has no GEDCOM 5.5.1 form; left out",
                     "@F1@ FAM: CHIL @VOID@ has no GEDCOM 5.5.1 form; left out"}},
        FixtureCase{"kept.ged", {}, {}, {}}, FixtureCase{"kennedy.ged", {}, {}, {}},
        FixtureCase{"thorncombe.ged", {}, {}, {}}),
    [](const auto& p) { return QString::fromLatin1(p.param.file).section(QLatin1Char('.'), 0, 0).toStdString(); });

} // namespace
