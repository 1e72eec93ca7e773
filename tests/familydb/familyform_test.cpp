// The family form's writing, read back with SQL: both sides of every relation, the values it must not
// overwrite, full slot lists, and the one step of the history.
#include "familycheck.h"
#include "familyform.h"
#include "fixture.h"
#include "history.h"

#include <gtest/gtest.h>

namespace
{

// A fixed day handed to FamilyCheck, so that its findings do not change with the day the test is
// run.
const QDate Today(2027, 1, 1);

FormPerson person(const char* name, const char* sex = "", const char* born = "", const char* place = "")
{
    FormPerson p;
    p.name = q(name);
    p.sex = q(sex);
    p.birthDate = q(born);
    p.birthPlace = q(place);
    return p;
}

// John's birth date and the marriage are typed month first, Ann's birth date as year, month and
// day. The tests expect both forms to be understood: 3/7/1950 is stored as 1950-03-07, and
// 1976-02-01 reads back in the form as 02/01/1976. They also expect the first partner as the
// children's father and the second as their mother.
FamilyForm calders()
{
    FamilyForm form;
    form.partners = {person("John Calder", "Male", "3/7/1950", "Leith"), person("Mary Bell", "Female")};
    form.marriageStart = q("06/01/1975");
    form.children = {person("Ann Calder", "Female", "1976-02-01"), person("Tom Calder", "Male"),
                     person("Sue Calder")};
    return form;
}

class FamilyFormTest : public FamilyTest
{
protected:
    // Goes through the slots in order, both ends of the range included, and skips null fields, so
    // a gap between two filled slots does not show in the result.
    QStringList names(long long rowid, SlotRange range) const
    {
        QStringList listed;
        for (int p = range.base; p <= range.last; ++p) {
            if (const FieldValue v = file.field(rowid, p)) listed << *v;
        }
        return listed;
    }
    // Tries the rowids from 1 to 1000 in turn, and the lowest one with the name wins. A name not
    // found fails the test but lets it run on, with 0 as the rowid.
    long long rowidOf(const char* name) const
    {
        for (long long rowid = 1; rowid <= 1000; ++rowid) {
            if (file.field(rowid, NameField.position) == q(name)) return rowid;
        }
        ADD_FAILURE() << "no record named " << name;
        return 0;
    }
    // Every finding of the check's groups of one-sided relations.
    QStringList oneSided() const
    {
        // Built anew on each call, so the findings belong to the family as it stands after the
        // write under test.
        const FamilyCheck check(*FamilyDb, Today);
        QStringList lines;
        for (const Finding& f : check.findings()) {
            if (groupOf(f.kind) == FindingGroup::OneSided) lines << check.text(f);
        }
        return lines;
    }
};

TEST_F(FamilyFormTest, WritesEveryRelationOnBothSidesInOneStep)
{
    file.addPerson({.name = q("John Calder"), .sex = q("Male")});
    open();
    const long long steps = static_cast<long long>(FamilyDb->history()->steps().size());
    const FamilyPlan plan = WriteFamilyForm(*FamilyDb, calders());
    // Of the five people in the form, John already has a record and counts as changed; Mary and
    // the three children are added.
    EXPECT_EQ(plan.added, 4);
    EXPECT_EQ(plan.changed, 1);
    // John's sex is the same in both places, and what his record lacks is filled in from the form
    // without being reported as a difference.
    EXPECT_TRUE(plan.differing.isEmpty()) << plan.differing.join(u'\n').toStdString();

    const long long john = rowidOf("John Calder");
    const long long mary = rowidOf("Mary Bell");
    const QStringList kids{q("Ann Calder"), q("Tom Calder"), q("Sue Calder")};
    EXPECT_EQ(names(john, SpouseSlots), QStringList{q("Mary Bell")});
    EXPECT_EQ(names(mary, SpouseSlots), QStringList{q("John Calder")});
    for (const long long partner : {john, mary}) {
        EXPECT_EQ(file.field(partner, periodStartPosition(0)), q("1975-06-01"));
        // The form gives no end of the marriage, and the field must then stay null.
        EXPECT_EQ(file.field(partner, periodEndPosition(0)), FieldValue());
        EXPECT_EQ(names(partner, ChildSlots), kids);
    }
    EXPECT_EQ(file.field(john, BirthDayField.position), q("1950-03-07"));
    EXPECT_EQ(file.field(john, BornPlaceField.position), q("Leith"));
    for (const QString& kid : kids) {
        // The bytes from toUtf8 are a temporary that lives to the end of this statement, long
        // enough for rowidOf to compare them.
        const long long c = rowidOf(kid.toUtf8().constData());
        EXPECT_EQ(file.field(c, FatherPosition), q("John Calder"));
        EXPECT_EQ(file.field(c, MotherPosition), q("Mary Bell"));
        // Brothers and sisters are expected in the form's order without the child itself: for Tom,
        // Ann and then Sue.
        QStringList others = kids;
        others.removeOne(kid);
        EXPECT_EQ(names(c, SiblingSlots), others) << kid.toStdString();
    }
    EXPECT_EQ(oneSided(), QStringList());

    const std::vector<HistoryStep> after = FamilyDb->history()->steps();
    ASSERT_EQ(static_cast<long long>(after.size()), steps + 1);
    EXPECT_EQ(after.front().name, q("Family of John Calder and Mary Bell"));
    // Undoing the one step takes back the four added records and what John gained. His record was
    // there before the form, so it remains under the same rowid.
    EXPECT_TRUE(FamilyDb->history()->undo(after.front().id).done);
    EXPECT_EQ(file.count(), 1);
    EXPECT_EQ(file.field(john, SpouseSlots.base), FieldValue());
}

TEST_F(FamilyFormTest, ReadsAnExistingFamilyBackAndWritesOnlyWhatChanged)
{
    open();
    WriteFamilyForm(*FamilyDb, calders());
    FamilyForm read = ReadFamilyForm(*FamilyDb, q("John Calder"), q("Mary Bell"));
    EXPECT_EQ(read.partners[0].birthDate, q("03/07/1950"));
    EXPECT_EQ(read.marriageStart, q("06/01/1975"));
    ASSERT_EQ(read.children.size(), 3u);
    EXPECT_EQ(read.children[0].birthDate, q("02/01/1976"));
    // A family read and planned again unchanged must leave nothing to write, although the form
    // shows 03/07/1950 where the file holds 1950-03-07.
    const FamilyPlan same = PlanFamilyForm(*FamilyDb, read);
    EXPECT_EQ(same.added + same.changed, 0);

    // A fourth child: the couple and the three others gain it, nobody else changes.
    read.children.push_back(person("Bob  Calder "));
    const FamilyPlan plan = WriteFamilyForm(*FamilyDb, read);
    EXPECT_EQ(plan.added, 1);
    EXPECT_EQ(plan.changed, 5);
    // Bob follows the names already there, and his name is stored tidied: the form had two blanks
    // inside it and one after it.
    EXPECT_EQ(names(rowidOf("Ann Calder"), SiblingSlots),
              (QStringList{q("Tom Calder"), q("Sue Calder"), q("Bob Calder")}));
    EXPECT_EQ(oneSided(), QStringList());

    // Opened from the child: its parents' family, the child among the children.
    const FamilyForm fromChild = StartFamilyForm(*FamilyDb, q("Tom Calder"), FormStart::Child);
    EXPECT_EQ(fromChild.partners[1].name, q("Mary Bell"));
    EXPECT_EQ(fromChild.children.size(), 4u);
    // John stays the first partner although the form is opened from Mary, so the order does not
    // depend on where one starts.
    const FamilyForm fromMother = StartFamilyForm(*FamilyDb, q("Mary Bell"), FormStart::WithSpouse);
    EXPECT_EQ(fromMother.partners[0].name, q("John Calder"));
    EXPECT_EQ(fromMother.partners[1].name, q("Mary Bell"));
}

TEST_F(FamilyFormTest, KeepsTheValuesTheFileHoldsAndLeavesOutAChildOfOthers)
{
    file.addPerson({.name = q("John Calder"), .born = q("1950-04-07")});
    const long long tom = file.addPerson({.name = q("Tom Calder"), .father = q("Ed Roy"), .mother = q("Jo Roy")});
    open();
    const FamilyPlan plan = PlanFamilyForm(*FamilyDb, calders());
    // A differing value does not refuse the form: the write goes ahead and leaves that value as
    // the file has it.
    EXPECT_TRUE(plan.refusals.isEmpty());
    ASSERT_EQ(plan.differing.size(), 2);
    EXPECT_TRUE(plan.differing[0].contains(q("Tom Calder"))) << plan.differing[0].toStdString();
    EXPECT_EQ(plan.differing[1],
              q("The birth date of John Calder is 04/07/1950 in the family file, 03/07/1950 in the form."));

    WriteFamilyForm(*FamilyDb, calders());
    EXPECT_EQ(file.field(rowidOf("John Calder"), BirthDayField.position), q("1950-04-07"));
    EXPECT_EQ(file.field(tom, FatherPosition), q("Ed Roy"));
    // Tom is left out on both sides: his own record gains no brothers or sisters, and neither Mary
    // nor Ann lists him, which leaves Ann with Sue alone.
    EXPECT_EQ(file.field(tom, SiblingSlots.base), FieldValue());
    EXPECT_FALSE(names(rowidOf("Mary Bell"), ChildSlots).contains(q("Tom Calder")));
    EXPECT_EQ(names(rowidOf("Ann Calder"), SiblingSlots), QStringList{q("Sue Calder")});
}

struct RefusedCase {
    const char* what;
    // Prepares the file before it is opened and alters a form that calders() has filled. As a
    // plain function pointer it takes only lambdas without captures.
    void (*shape)(FamilyFile&, FamilyForm&);
    const char* refusal;
};

// GoogleTest finds this by the argument's namespace, so it must stay in the namespace of
// RefusedCase.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.what;
}

class FamilyFormRefusal : public FamilyFormTest, public testing::WithParamInterface<RefusedCase>
{
};

TEST_P(FamilyFormRefusal, SaysWhyAndWritesNothing)
{
    FamilyForm form = calders();
    GetParam().shape(file, form);
    open();
    // Counted after the case has added its own rows, so that the comparison at the end shows only
    // what the refused write would have added.
    const long long records = file.count();
    const FamilyPlan plan = PlanFamilyForm(*FamilyDb, form);
    ASSERT_EQ(plan.refusals.size(), 1) << plan.refusals.join(u'\n').toStdString();
    EXPECT_EQ(plan.refusals[0], q(GetParam().refusal));
    // The plan returns its refusals as a result, while writing the same form throws.
    EXPECT_THROW(WriteFamilyForm(*FamilyDb, form), FamilyFormRefused);
    EXPECT_EQ(file.count(), records);
}

// Each case breaks one rule, as the test accepts exactly one refusal. Names are compared after
// tidying, so " Tom  Calder" is the second child again, and a name of blanks alone counts as
// missing. A year of two digits, as in 1/2/75, makes the text no date.
const RefusedCase RefusedCases[] = {
    {"five spouses already",
     [](FamilyFile& f, FamilyForm&) {
         f.addPerson({.name = q("John Calder"), .spouses = {q("A"), q("B"), q("C"), q("D"), q("E")}});
     },
     "John Calder already has 5 spouses, as many as a record holds, so Mary Bell cannot be added."},
    {"fifteen brothers and sisters",
     [](FamilyFile& f, FamilyForm&) {
         std::vector<std::pair<int, FieldValue>> row{{NameField.position, q("Sue Calder")}};
         // The slot positions serve as names, which gives fifteen different ones that are not in
         // the form. Ann and Tom would both need a free slot, so the refusal names them together.
         for (int p = SiblingSlots.base; p <= SiblingSlots.last; ++p)
             row.emplace_back(p, QString::number(p));
         f.addRow(row);
     },
     "Sue Calder already has 15 brothers and sisters, as many as a record holds, so Ann Calder and Tom "
     "Calder cannot be added."},
    {"a name twice", [](FamilyFile&, FamilyForm& form) { form.children[2].name = q(" Tom  Calder"); },
     "Tom Calder is named twice in the form."},
    {"no second partner", [](FamilyFile&, FamilyForm& form) { form.partners[1].name = q("  "); },
     "Enter the names of both partners."},
    {"a date that is no date", [](FamilyFile&, FamilyForm& form) { form.marriageEnd = q("1/2/75"); },
     "The marriage end is no date: 1/2/75. The date format is mm/dd/yyyy."},
};
INSTANTIATE_TEST_SUITE_P(Cases, FamilyFormRefusal, testing::ValuesIn(RefusedCases));

TEST(TidyName, OneBlankBetweenWordsAndNoneAround)
{
    // Only blanks are tidied: the tab between two words stays as typed.
    const std::pair<const char*, const char*> cases[] = {
        {"John  Calder", "John Calder"}, {"  John   Calder  ", "John Calder"}, {" Calder", "Calder"},
        {"   ", ""},                     {"Zoë\tLee", "Zoë\tLee"},            {"Ann", "Ann"}};
    for (const auto& [typed, stored] : cases)
        EXPECT_EQ(TidyName(q(typed)), q(stored)) << typed;
}

} // namespace
