// Renaming an individual: the record and every mention of the name, read back from the file.
#include "fileoracle.h"
#include "fixture.h"
#include "rename.h"

namespace
{

using Fields = std::vector<std::pair<int, FieldValue>>;
constexpr int Father = 7, Mother = 8, Spouse = 11, Child = 27, Sibling = 43;

class RenameTest : public FamilyTest
{
protected:
    long long add(const Fields& fields) { return file.addRow(fields); }
};

TEST_F(RenameTest, ChangesTheRecordAndEveryMention)
{
    const long long ruth = add({{0, "Ruth Hill"}, {Spouse, "Walter Hill"}, {Child, "Arthur Hill"}});
    const long long walter = add({{0, "Walter Hill"}, {Spouse, "Ruth Hill"}, {Spouse + 1, "Ruth Hill "}});
    const long long arthur =
        add({{0, "Arthur Hill"}, {Father, "Walter Hill"}, {Mother, "Ruth Hill"}, {Sibling, "Bea Hill"}});
    const long long bea = add({{0, "Bea Hill"}, {Sibling, "Arthur Hill"}, {Sibling + 1, "Ruth Hill"}});
    open();
    RenameIndividual(*FamilyDb, ruth, QStringLiteral("  Ruth Ann Hill "));
    EXPECT_EQ(file.field(ruth, 0), "Ruth Ann Hill");
    EXPECT_EQ(file.field(walter, Spouse), "Ruth Ann Hill");
    EXPECT_EQ(file.field(walter, Spouse + 1), "Ruth Hill ") << "a different text is a different name";
    EXPECT_EQ(file.field(arthur, Mother), "Ruth Ann Hill");
    EXPECT_EQ(file.field(arthur, Father), "Walter Hill");
    EXPECT_EQ(file.field(bea, Sibling + 1), "Ruth Ann Hill");
    EXPECT_EQ(file.field(bea, Sibling), "Arthur Hill");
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
    std::vector<Mention> mentions{
        {add({{0, "By father"}, {Father, "Ann Lee"}, {Mother, "Eve Lee"}}), Father, Mother},
        {add({{0, "By mother"}, {Father, "Sam Lee"}, {Mother, "Ann Lee"}}), Mother, Father}};
    for (const auto& [base, count] : {std::pair(Spouse, 5), {Child, 15}, {Sibling, 15}}) {
        for (int i = 0; i < count; ++i) {
            Fields fields{{0, QStringLiteral("By %1").arg(base + i)}};
            for (int before = 0; before < i; ++before)
                fields.push_back({base + before, QStringLiteral("Other Lee")});
            fields.push_back({base + i, "Ann Lee"});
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

struct SharedCase {
    const char* name;
    int renamed; // 0 the first bearer, 1 the second
    const char* tomsMother;
    const char* bobsSpouse;
};

class SharedNameTest : public RenameTest, public testing::WithParamInterface<SharedCase>
{
};

// Each Ann Lee lists one relative, whose record names her; Cy names Ann Lee but neither lists Cy.
TEST_P(SharedNameTest, ChangesOnlyTheRecordAndTheRelativesItLists)
{
    const long long first = add({{0, "Ann Lee"}, {Child, "Tom Lee"}});
    const long long tom = add({{0, "Tom Lee"}, {Father, "Sam Lee"}, {Mother, "Ann Lee"}});
    const long long anns[] = {first, add({{0, "Ann Lee"}, {Spouse, "Bob Ray"}})};
    const long long bob = add({{0, "Bob Ray"}, {Spouse, "Ann Lee"}});
    const long long cy = add({{0, "Cy Lee"}, {Sibling, "Ann Lee"}});
    open();
    const int renamed = GetParam().renamed;
    RenameIndividual(*FamilyDb, anns[renamed], QStringLiteral("Ann Ray"));
    EXPECT_EQ(file.field(anns[renamed], 0), "Ann Ray");
    EXPECT_EQ(file.field(anns[1 - renamed], 0), "Ann Lee");
    EXPECT_EQ(file.field(tom, Mother), q(GetParam().tomsMother));
    EXPECT_EQ(file.field(bob, Spouse), q(GetParam().bobsSpouse));
    EXPECT_EQ(file.field(cy, Sibling), "Ann Lee");
    EXPECT_EQ(fileOracle(file.path()).join(u'\n').toStdString(), "");
}

const SharedCase SharedCases[] = {
    {"FirstBearer", 0, "Ann Ray", "Ann Lee"},
    {"SecondBearer", 1, "Ann Lee", "Ann Ray"},
};

INSTANTIATE_TEST_SUITE_P(Rename, SharedNameTest, testing::ValuesIn(SharedCases),
                         [](const testing::TestParamInfo<SharedCase>& param) { return param.param.name; });

TEST_F(RenameTest, RefusesAnEmptyNameAndOneAnotherRecordBears)
{
    const long long ann = add({{0, "Ann Lee"}});
    add({{0, "Bob Ray"}});
    open();
    EXPECT_EQ(CheckRename(*FamilyDb, ann, QStringLiteral("   ")), RenameRefusal::Empty);
    EXPECT_EQ(CheckRename(*FamilyDb, ann, QStringLiteral(" Bob Ray")), RenameRefusal::Taken);
    EXPECT_EQ(CheckRename(*FamilyDb, ann, QStringLiteral("Ann Lee")), RenameRefusal::None);
    EXPECT_EQ(CheckRename(*FamilyDb, ann, QStringLiteral("bob ray")), RenameRefusal::None);
}

} // namespace
