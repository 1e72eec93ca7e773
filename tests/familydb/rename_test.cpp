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

TEST_F(RenameTest, ASharedNameChangesOnlyInTheRecordsThisOneLists)
{
    const long long first = add({{0, "Ann Lee"}, {Child, "Tom Lee"}});
    const long long tom = add({{0, "Tom Lee"}, {Father, "Sam Lee"}, {Mother, "Ann Lee"}});
    const long long second = add({{0, "Ann Lee"}, {Spouse, "Bob Ray"}});
    const long long bob = add({{0, "Bob Ray"}, {Spouse, "Ann Lee"}});
    open();
    RenameIndividual(*FamilyDb, second, QStringLiteral("Ann Ray"));
    EXPECT_EQ(file.field(second, 0), "Ann Ray");
    EXPECT_EQ(file.field(bob, Spouse), "Ann Ray");
    EXPECT_EQ(file.field(first, 0), "Ann Lee");
    EXPECT_EQ(file.field(tom, Mother), "Ann Lee");
}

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
