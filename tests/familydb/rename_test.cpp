// Renaming an individual: the record and every mention of the name, read back from the file.
#include "fileoracle.h"
#include "fixture.h"
#include "gedcomkept.h"
#include "rename.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace
{

using Fields = std::vector<std::pair<int, FieldValue>>;
// Positions of fields in a record, where 0 is the name and 6 the remark. Father and Mother are
// single fields, while the other three are the first slot of a run: spouses fill 11 to 15,
// children 27 to 41 and siblings 43 to 57.
constexpr int Father = 7, Mother = 8, Spouse = 11, Child = 27, Sibling = 43;

// Leaves opening the file to each test, because the records have to be added first.
class RenameTest : public FamilyTest
{
protected:
    // Hands back the rowid, by which the tests choose the record to rename and read fields
    // afterwards; a name would not do, since it changes and may be shared.
    long long add(const Fields& fields) { return file.addRow(fields); }
};

TEST_F(RenameTest, ChangesTheRecordAndEveryMention)
{
    const long long ruth = add({{0, "Ruth Hill"}, {Spouse, "Walter Hill"}, {Child, "Arthur Hill"}});
    // The second spouse differs from the record's name only by a blank at its end, which is enough
    // to make it no mention of her.
    const long long walter = add({{0, "Walter Hill"}, {Spouse, "Ruth Hill"}, {Spouse + 1, "Ruth Hill "}});
    const long long arthur =
        add({{0, "Arthur Hill"}, {Father, "Walter Hill"}, {Mother, "Ruth Hill"}, {Sibling, "Bea Hill"}});
    const long long bea = add({{0, "Bea Hill"}, {Sibling, "Arthur Hill"}, {Sibling + 1, "Ruth Hill"}});
    open();
    // The blanks around the new name are dropped before it is stored, in the record and in the
    // mentions alike.
    RenameIndividual(*FamilyDb, ruth, QStringLiteral("  Ruth Ann Hill "));
    EXPECT_EQ(file.field(ruth, 0), "Ruth Ann Hill");
    EXPECT_EQ(file.field(walter, Spouse), "Ruth Ann Hill");
    EXPECT_EQ(file.field(walter, Spouse + 1), "Ruth Hill ") << "a different text is a different name";
    EXPECT_EQ(file.field(arthur, Mother), "Ruth Ann Hill");
    EXPECT_EQ(file.field(arthur, Father), "Walter Hill");
    EXPECT_EQ(file.field(bea, Sibling + 1), "Ruth Ann Hill");
    EXPECT_EQ(file.field(bea, Sibling), "Arthur Hill");
    // The lines fileOracle returns are joined into one text, so that a failure prints them all;
    // none are expected.
    EXPECT_EQ(fileOracle(file.path()).join(u'\n').toStdString(), "");
}

// The name in Father, Mother and in each slot of each relation, every earlier slot of that relation
// taken by another name, which stays.
TEST_F(RenameTest, EverySlotOfEveryRelationIsChanged)
{
    struct Mention {
        long long rowid;
        int position;
        int other; // a slot of the same record holding another name; -1 for none
    };
    const long long ann = add({{0, "Ann Lee"}});
    // Each parent field is tested with the other one holding a different name, so a rename that
    // wrote to both would show.
    std::vector<Mention> mentions{
        {add({{0, "By father"}, {Father, "Ann Lee"}, {Mother, "Eve Lee"}}), Father, Mother},
        {add({{0, "By mother"}, {Father, "Sam Lee"}, {Mother, "Ann Lee"}}), Mother, Father}};
    // Only the first pair needs its type spelled out, as the element type of the list is deduced
    // from it. Numbering the records by base + i keeps their names distinct across the three
    // relations.
    for (const auto& [base, count] : {std::pair(Spouse, 5), {Child, 15}, {Sibling, 15}}) {
        for (int i = 0; i < count; ++i) {
            Fields fields{{0, QStringLiteral("By %1").arg(base + i)}};
            // For the third child slot, i is 2: positions 27 and 28 get the other name and 29 gets
            // Ann Lee. A search that stopped at the first filled slot would miss it.
            for (int before = 0; before < i; ++before)
                fields.push_back({base + before, QStringLiteral("Other Lee")});
            fields.push_back({base + i, "Ann Lee"});
            // The first slot of the run stands for the untouched ones; with i at 0 it holds the
            // mention itself, so there is nothing to compare.
            mentions.push_back({add(fields), base + i, i == 0 ? -1 : base});
        }
    }
    open();
    RenameIndividual(*FamilyDb, ann, QStringLiteral("Ann Ray"));
    EXPECT_EQ(file.field(ann, 0), "Ann Ray");
    for (const Mention& m : mentions) {
        EXPECT_EQ(file.field(m.rowid, m.position), "Ann Ray") << "position " << m.position;
        if (m.other >= 0) {
            EXPECT_NE(file.field(m.rowid, m.other), "Ann Ray") << "position " << m.other;
        }
    }
    EXPECT_EQ(fileOracle(file.path()).join(u'\n').toStdString(), "");
}

// What one rename is expected to do when two records share the old name. Only the fields whose
// outcome depends on the chosen bearer are listed here; those that stay in both cases are checked
// in the test itself.
struct SharedCase {
    const char* name;
    int renamed; // 0 the first bearer, 1 the second
    const char* tomsMother;
    const char* bobsSpouse;
    const char* faysRemark;
    std::vector<std::string> left; // what the rename says it left, and why
    friend void PrintTo(const SharedCase& c, std::ostream* out) { *out << c.name; }
};

class SharedNameTest : public RenameTest, public testing::WithParamInterface<SharedCase>
{
};

// Two records are named Ann Lee. The first lists Tom, Eve, Fay, Dan and a Kid Lee, the second Bob and
// Dan; each of those names Ann Lee in return. Cy names Ann Lee but neither lists Cy; Eve names her twice
// as a spouse; two records are named Kid Lee; Fay names her only in the import's remark line.
TEST_P(SharedNameTest, ChangesOnlyWhatCertainlyMeansTheRecordAndListsTheRest)
{
    const long long first = add({{0, "Ann Lee"},
                                 {Spouse, "Eve Ray"},
                                 {Spouse + 1, "Fay Ray"},
                                 {Child, "Tom Lee"},
                                 {Child + 1, "Kid Lee"},
                                 {Sibling, "Dan Lee"}});
    // Only the first bearer lists Tom, so his mother can be told. Bob below is the same for the
    // second bearer.
    const long long tom = add({{0, "Tom Lee"}, {Father, "Sam Lee"}, {Mother, "Ann Lee"}});
    const long long anns[] = {first, add({{0, "Ann Lee"}, {Spouse, "Bob Ray"}, {Sibling, "Dan Lee"}})};
    const long long bob = add({{0, "Bob Ray"}, {Spouse, "Ann Lee"}});
    const long long cy = add({{0, "Cy Lee"}, {Sibling, "Ann Lee"}});
    // Both bearers list Dan, so neither of his two slots can be given to one of them.
    const long long dan = add({{0, "Dan Lee"}, {Sibling, "Ann Lee"}, {Sibling + 1, "Ann Lee"}});
    // The first bearer lists Eve once, but Eve names Ann Lee in two slots, and nothing tells which
    // slot means whom.
    const long long eve = add({{0, "Eve Ray"}, {Spouse, "Ann Lee"}, {Spouse + 1, "Ann Lee"}});
    const long long fay = add({{0, "Fay Ray"}, {6, "Further spouses: Gus Ray, Ann Lee"}});
    // One child named Kid Lee is listed and two records bear that name, so it is open which of
    // them is meant.
    const long long kids[] = {add({{0, "Kid Lee"}, {Father, "Sam Lee"}, {Mother, "Ann Lee"}}),
                              add({{0, "Kid Lee"}, {Father, "Sam Lee"}, {Mother, "Ann Lee"}})};
    open();
    const int renamed = GetParam().renamed;
    const RenameOutcome outcome = RenameIndividual(*FamilyDb, anns[renamed], QStringLiteral("Ann Ray"));
    EXPECT_EQ(file.field(anns[renamed], 0), "Ann Ray");
    EXPECT_EQ(file.field(anns[1 - renamed], 0), "Ann Lee");
    EXPECT_EQ(file.field(tom, Mother), q(GetParam().tomsMother));
    EXPECT_EQ(file.field(bob, Spouse), q(GetParam().bobsSpouse));
    EXPECT_EQ(file.field(fay, 6), q(GetParam().faysRemark));
    // These slots stay in both cases, whichever bearer is renamed, because none of them can be
    // tied to one record with certainty.
    for (const auto& [rowid, position] : {std::pair(cy, Sibling),
                                          {dan, Sibling},
                                          {dan, Sibling + 1},
                                          {eve, Spouse},
                                          {eve, Spouse + 1},
                                          {kids[0], Mother},
                                          {kids[1], Mother}})
        EXPECT_EQ(file.field(rowid, position), "Ann Lee") << "rowid " << rowid << ", position " << position;
    std::vector<std::string> left;
    for (const LeftMention& l : outcome.left)
        left.push_back(DescribeLeft(l, QStringLiteral("Ann Lee")).toStdString());
    // Compares order as well as content: the lines are expected in the order in which the records
    // were added. Dan gives one line for his two slots, while the two Kid Lees give one each.
    EXPECT_EQ(left, GetParam().left);
    EXPECT_EQ(outcome.leftCount, static_cast<long long>(left.size()));
    EXPECT_EQ(fileOracle(file.path()).join(u'\n').toStdString(), "");
}

const std::string CyLeft =
    "Cy Lee names Ann Lee as a brother or sister; no individual named Ann Lee lists Cy Lee.";
const std::string DanLeft =
    "Dan Lee names Ann Lee as a brother or sister; more than one individual named Ann Lee lists Dan Lee.";
const std::string KidLeft = "Kid Lee names Ann Lee as a parent; another individual is named Kid Lee too.";

// Mentions that clearly belong to the other bearer are neither changed nor reported. Renaming the
// first therefore says nothing of Bob, and renaming the second says nothing of Tom, Fay, Eve or
// the Kid Lees, whom only the first lists. Cy and Dan stay open either way.
const SharedCase SharedCases[] = {
    {"FirstBearer",
     0,
     "Ann Ray",
     "Ann Lee",
     "Further spouses: Gus Ray, Ann Ray",
     {CyLeft, DanLeft, "Eve Ray names Ann Lee as a spouse more than once.", KidLeft, KidLeft}},
    {"SecondBearer", 1, "Ann Lee", "Ann Ray", "Further spouses: Gus Ray, Ann Lee", {CyLeft, DanLeft}},
};

// GoogleTest builds the test's name from this text, so a case's name must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rename, SharedNameTest, testing::ValuesIn(SharedCases),
                         [](const testing::TestParamInfo<SharedCase>& param) { return param.param.name; });

// A record with an empty or blank name is named nowhere: the empty slots of other records stay empty.
TEST_F(RenameTest, AnEmptyOldNameMatchesNothing)
{
    // The other record holds exactly the same empty or blank text, so a plain comparison of texts
    // would fill its slots with the new name. In the second round the record of the first already
    // bears Ann Lee; the rename itself is still expected to go through, since refusing a taken
    // name is CheckRename's part.
    for (const QString& old : {QStringLiteral(""), QStringLiteral("  ")}) {
        const long long nameless = add({{0, old}});
        const long long other =
            add({{0, "Bob Ray"}, {Father, old}, {Mother, old}, {Spouse, old}, {Child, old}});
        open();
        RenameIndividual(*FamilyDb, nameless, QStringLiteral("Ann Lee"));
        // Closed in each round, so that the next one adds its records before opening the file
        // again.
        CloseDB();
        EXPECT_EQ(file.field(nameless, 0), "Ann Lee");
        for (const int position : {Father, Mother, Spouse, Child})
            EXPECT_EQ(file.field(other, position), old)
                << "old name \"" << old.toStdString() << "\", position " << position;
    }
}

// The lines a GEDCOM import adds to a remark follow the rename, in the remark and in what the import
// kept of it; other lines, and other names, stay as they were.
TEST_F(RenameTest, TheImportsRemarkLinesFollow)
{
    // Each line before and after. A name counts only as a whole, so Ann Leeson stays, and only in
    // a line that begins with one of the import's phrases, so the sentence about a friend stays
    // although it holds such a phrase further on.
    const std::pair<const char*, const char*> lines[] = {
        {"Further spouses: Bob Ray, Ann Lee, Ann Leeson", "Further spouses: Bob Ray, Ann Ray, Ann Leeson"},
        {"Further children: Ann Lee", "Further children: Ann Ray"},
        {"Also the child of Ann Lee and Sam Lee", "Also the child of Ann Ray and Sam Lee"},
        {"Also the child of Sam Lee and Ann Lee", "Also the child of Sam Lee and Ann Ray"},
        {"Married Ann Lee: ABT 1850", "Married Ann Ray: ABT 1850"},
        {"Marriage to Ann Lee ended: 1870", "Marriage to Ann Ray ended: 1870"},
        {"Marriage to Ann Lee ended", "Marriage to Ann Ray ended"},
        {"Married Ann Leeson: 1850", "Married Ann Leeson: 1850"},
        {"Also known as: Ann Lee", "Also known as: Ann Lee"},
        {"Ann Lee was a friend. Further spouses: Ann Lee", "Ann Lee was a friend. Further spouses: Ann Lee"},
        {"Also the child of Ann Lee", "Also the child of Ann Ray"},
    };
    QStringList before, after;
    for (const auto& [line, renamed] : lines) {
        before << QString::fromUtf8(line);
        after << QString::fromUtf8(renamed);
    }
    const long long ann = add({{0, "Ann Lee"}});
    const long long bob = add({{0, "Bob Ray"}, {6, before.join(u'\n')}});
    file.exec(QString::fromUtf8(KeptSchema));
    // The kept remark gets all eleven lines, the added part only the first seven, so the two
    // columns must be rewritten each from its own text. No line holds an apostrophe, which lets
    // them stand in the SQL as they are.
    file.exec(
        QStringLiteral("INSERT INTO GedcomKept (Individual, Lines, Remark, Added) VALUES (%1, '0 @I2@ INDI', "
                       "'%2', '%3')")
            .arg(bob)
            .arg(before.join(u'\n'), before.mid(0, 7).join(u'\n')));
    open();
    RenameIndividual(*FamilyDb, ann, QStringLiteral("Ann Ray"));
    CloseDB();
    EXPECT_EQ(file.field(bob, 6), after.join(u'\n'));
    // The export tells the import's lines by comparing with what it kept.
    ASSERT_TRUE(OpenDB(file.path()));
    SQLite::Statement kept(FamilyDb->sql(), "SELECT Remark, Added FROM GedcomKept");
    // Without a row the column reads below would have nothing to read, so the test stops here.
    ASSERT_TRUE(kept.executeStep());
    EXPECT_EQ(QString::fromStdString(kept.getColumn(0).getString()), after.join(u'\n'));
    EXPECT_EQ(QString::fromStdString(kept.getColumn(1).getString()), after.mid(0, 7).join(u'\n'));
}

TEST_F(RenameTest, RefusesAnEmptyNameAndOneAnotherRecordBears)
{
    const long long ann = add({{0, "Ann Lee"}});
    add({{0, "Bob Ray"}});
    open();
    EXPECT_EQ(CheckRename(*FamilyDb, ann, QStringLiteral("   ")), RenameRefusal::Empty);
    // Blanks are dropped before the comparison, so this is the name of the other record.
    EXPECT_EQ(CheckRename(*FamilyDb, ann, QStringLiteral(" Bob Ray")), RenameRefusal::Taken);
    // A record's own name is not taken by another, so keeping it is allowed.
    EXPECT_EQ(CheckRename(*FamilyDb, ann, QStringLiteral("Ann Lee")), RenameRefusal::None);
    // Names are compared with regard to case, which makes this a free name.
    EXPECT_EQ(CheckRename(*FamilyDb, ann, QStringLiteral("bob ray")), RenameRefusal::None);
}

} // namespace
