// Reading a family tree: which records, which generations, the spouses' periods, the children by their
// other parent, and the marks for relations that disagree or loop.
#include "familytree.h"
#include "fixture.h"
#include "treefamily.h"

#include <map>

namespace
{

FieldValue v(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Every person of the tree, ancestors first, as "name" -> how often drawn and the marks.
struct Drawn {
    int times = 0;
    QStringList marks;
};

// Collects by name, so two different people of the same name would run together and count as drawn
// twice. The centre comes in with the ancestors, where it has slot 1.
std::map<QString, Drawn> everyone(const FamilyTree& tree)
{
    std::map<QString, Drawn> people;
    // Adds to the entry of that name, making it on first use; the marks of several drawings of one
    // person pile up in one list.
    const auto add = [&](const TreePerson& p) {
        people[p.name].times++;
        people[p.name].marks << p.disagreements;
    };
    // Ancestor slots are optional, and an empty one is skipped.
    for (const auto& ancestor : tree.ancestors)
        if (ancestor) add(*ancestor);
    for (const TreeSpouse& spouse : tree.spouses)
        add(spouse.person);
    for (const TreeChild& child : tree.children) {
        add(child.person);
        for (const TreePerson& grandchild : child.children)
            add(grandchild);
    }
    return people;
}

} // namespace

class FamilyTreeTest : public FamilyTest
{
protected:
    void add(const std::vector<Person>& family)
    {
        for (const Person& person : family)
            file.addPerson(person);
    }
    // Opens the file at the first reading only, so a test puts its records in with add() before it
    // calls this.
    FamilyTree treeOf(const QString& name)
    {
        if (!IndividualSet) open();
        return FamilyTreeReader(*FamilyDb).read(name);
    }
};

TEST_F(FamilyTreeTest, ReadsGenerationsSpousesAndChildrenAsTheRecordsSay)
{
    addTreeFamily(file);
    const long long elsewhere = file.addNamed(q("Somebody Else"));
    open();
    // Another record than the centre is made current, so that the last check can tell whether
    // reading the tree moved it.
    goTo(elsewhere);

    FamilyTreeReader reader(*FamilyDb);
    const FamilyTree tree = reader.read(q("John Hartley"));

    // The slots number the ancestors from the centre at 1, with the parents of slot n in 2n and 2n
    // + 1: Peter in 2 has Paul and Anna in 4 and 5, and Mary in 3 has Otto in 6. A missing person
    // leaves a hole, here 7, and the numbers after it do not move up.
    const std::map<int, QString> ancestors{
        {1, q("John Hartley")}, {2, q("Peter Hartley")}, {3, q("Mary Lowe")},  {4, q("Paul Hartley")},
        {5, q("Anna Field")},   {6, q("Otto Lowe")},     {8, q("Old Hartley")}};
    // Empty slots are checked as well as filled ones, so an ancestor too many fails like one too
    // few.
    for (int slot = 1; slot < FamilyTree::AncestorSlots; ++slot) {
        const auto expected = ancestors.find(slot);
        // Stops the test when the slot is not as expected, so the optional below is read only
        // where it holds a person.
        ASSERT_EQ(tree.ancestors[slot].has_value(), expected != ancestors.end()) << "slot " << slot;
        if (expected != ancestors.end()) {
            EXPECT_EQ(tree.ancestors[slot]->name, expected->second);
        }
    }
    const TreePerson& john = tree.centre();
    EXPECT_TRUE(john.hasRecord);
    EXPECT_EQ(john.sex, v("Male"));
    EXPECT_EQ(john.birthYear, 1850);
    EXPECT_EQ(john.deathYear, 1920);
    // The two years are read apart from each other: an unknown birth leaves the year of death in
    // place.
    EXPECT_EQ(tree.ancestors[3]->birthYear, std::nullopt);
    EXPECT_EQ(tree.ancestors[3]->deathYear, 1890);
    // An ancestor who is only named in a child's record is drawn all the same, marked as having no
    // record.
    EXPECT_FALSE(tree.ancestors[8]->hasRecord);

    ASSERT_EQ(tree.spouses.size(), 2u);
    EXPECT_EQ(tree.spouses[0].person.name, q("Jane Ross"));
    // A period is the start date, four blanks and the end date, 10 + 4 + 10 characters.
    EXPECT_EQ(tree.spouses[0].period, q("05/01/1872    02/02/1890"));
    // Without an end date, blanks take its place: four as the gap and ten for the date, so this
    // text is 24 characters long like the one above.
    EXPECT_EQ(tree.spouses[1].period, q("01/01/1892") + QString(14, QLatin1Char(' ')));

    ASSERT_EQ(tree.children.size(), 3u);
    EXPECT_EQ(tree.children[0].person.name, q("Anne Hartley"));
    // The place of the other parent in tree.spouses, so 0 is Jane Ross and 1 the second spouse.
    EXPECT_EQ(tree.children[0].otherParent, 0);
    ASSERT_EQ(tree.children[0].children.size(), 1u);
    EXPECT_EQ(tree.children[0].children[0].name, q("Grace Moss"));
    EXPECT_EQ(tree.children[1].otherParent, 1);
    // No spouse of the tree is known as this child's other parent, and the child has no record
    // that could name one.
    EXPECT_EQ(tree.children[2].otherParent, -1);
    EXPECT_FALSE(tree.children[2].person.hasRecord);

    // The relations of this family agree on both sides, so no one in it may carry a mark.
    for (const auto& [name, drawn] : everyone(tree))
        EXPECT_TRUE(drawn.marks.isEmpty())
            << name.toStdString() << ": " << drawn.marks.join(' ').toStdString();
    // The main window's record stays current.
    EXPECT_EQ(currentName(), q("Somebody Else"));
}

TEST_F(FamilyTreeTest, TheCurrentRecordByBookmarkAndANameWithoutRecord)
{
    file.addPerson({.name = q("Twin"), .born = v("1900-01-01")});
    const long long second = file.addPerson({.name = q("Twin"), .born = v("1901-01-01")});
    open();
    FamilyTreeReader reader(*FamilyDb);
    // A rowid picks exactly one of two records with the same name, while the name alone leads to
    // the first of them.
    EXPECT_EQ(reader.read(second).centre().birthYear, 1901);
    EXPECT_EQ(reader.read(q("Twin")).centre().birthYear, 1900);

    // A name without a record still gives a tree, with the centre as its one person.
    const FamilyTree nobody = reader.read(q("Nobody"));
    EXPECT_EQ(nobody.centre().name, q("Nobody"));
    EXPECT_FALSE(nobody.centre().hasRecord);
    EXPECT_TRUE(nobody.spouses.empty());
    EXPECT_TRUE(nobody.children.empty());
    EXPECT_FALSE(nobody.ancestors[2].has_value());
}

// One family with a single fault in its relations. The mark is compared as a whole text, and the
// title becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct Disagreement {
    const char* title;
    std::vector<Person> family; // the first is the centre
    QString marked;
    QString mark;
    friend void PrintTo(const Disagreement& d, std::ostream* out) { *out << d.title; }
};

class TreeMarkTest : public FamilyTreeTest, public testing::WithParamInterface<Disagreement>
{
};

// Each record is drawn as it says, once, and the one that disagrees carries the mark.
TEST_P(TreeMarkTest, MarksTheRecordThatDisagrees)
{
    add(GetParam().family);
    // The records must be in the file by now, since this opens it.
    const FamilyTree tree = treeOf(GetParam().family.front().name);
    for (const auto& [name, drawn] : everyone(tree)) {
        // Matters most where the relations loop: a person who is their own father or child must
        // not be drawn again for it.
        EXPECT_EQ(drawn.times, 1) << name.toStdString();
        if (name == GetParam().marked) {
            EXPECT_EQ(drawn.marks, QStringList{GetParam().mark});
        } else {
            EXPECT_TRUE(drawn.marks.isEmpty()) << name.toStdString();
        }
    }
    // The loop above looks only at people who were drawn, so a tree that left out the marked
    // person would otherwise pass.
    EXPECT_TRUE(everyone(tree).count(GetParam().marked)) << "not drawn";
}

// The mark goes to the record that makes the false statement, which is not always the centre. In
// ParentDoesNotListChild, M lists A and stays unmarked, while F does not and is marked. Where a
// relation leads back to someone already in the tree, the record naming that person is marked: in
// OwnGrandfather, F names the centre A as father, so F carries the mark and A is drawn once.
INSTANTIATE_TEST_SUITE_P(
    Relations, TreeMarkTest,
    testing::Values(Disagreement{"ChildNamesOtherParents",
                                 {{.name = q("A"), .children = {q("C")}},
                                  {.name = q("C"), .father = v("X"), .mother = v("Y")}},
                                 q("C"),
                                 q("C's record names other parents: X and Y.")},
                    Disagreement{"ChildNamesNoParents",
                                 {{.name = q("A"), .children = {q("C")}}, {.name = q("C")}},
                                 q("C"),
                                 q("C's record names no parents.")},
                    Disagreement{"ParentDoesNotListChild",
                                 {{.name = q("A"), .father = v("F"), .mother = v("M")},
                                  {.name = q("F")},
                                  {.name = q("M"), .children = {q("A")}}},
                                 q("F"),
                                 q("F's record does not list A among the children.")},
                    Disagreement{"FatherRecordedFemale",
                                 {{.name = q("A"), .father = v("F"), .mother = v("")},
                                  {.name = q("F"), .sex = v("Female"), .children = {q("A")}}},
                                 q("F"),
                                 q("F is named as A's father but recorded as Female.")},
                    Disagreement{
                        "SpouseDoesNotListCentre",
                        {{.name = q("A"), .spouses = {q("S")}}, {.name = q("S"), .spouses = {q("T")}}},
                        q("S"),
                        q("S's record does not list A among the spouses.")},
                    Disagreement{"OwnFather",
                                 {{.name = q("A"), .father = v("A"), .mother = v("M")},
                                  {.name = q("M"), .children = {q("A")}}},
                                 q("A"),
                                 q("A's record names A as their own father.")},
                    Disagreement{"OwnGrandfather",
                                 {{.name = q("A"), .father = v("F"), .mother = v("")},
                                  {.name = q("F"), .father = v("A"), .mother = v(""), .children = {q("A")}}},
                                 q("F"),
                                 q("F's record names A as father, who is also a descendant of F.")},
                    Disagreement{"OwnChild",
                                 {{.name = q("A"), .children = {q("A")}}},
                                 q("A"),
                                 q("A's record names A as their own child.")},
                    Disagreement{"ParentAsChild",
                                 {{.name = q("A"), .father = v("F"), .mother = v(""), .children = {q("F")}},
                                  {.name = q("F"), .children = {q("A")}}},
                                 q("A"),
                                 q("A's record names F as a child, who is also an ancestor of A.")},
                    Disagreement{"GrandchildIsTheCentre",
                                 {{.name = q("A"), .children = {q("C")}},
                                  {.name = q("C"), .father = v("A"), .mother = v(""), .children = {q("A")}}},
                                 q("C"),
                                 q("C's record names A as a child, who is also an ancestor of C.")}),
    [](const testing::TestParamInfo<Disagreement>& param) { return std::string(param.param.title); });
