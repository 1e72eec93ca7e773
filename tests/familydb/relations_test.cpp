/*
 * Checks how relatives are kept in numbered fields of a single Individual row, and how they are
 * read, compacted and saved. The tests use 7 and 8 for the parents, 11 to 15 for spouses, 16 to 25
 * for their start and end dates in pairs, 27 to 41 for children and 43 to 57 for siblings. A
 * typical test writes a row, calls a function that works on the current record, and compares all
 * fields from 7 on with an expected map, so a stray write to another relation shows as well.
 */
#include "calendar.h"
#include "fixture.h"
#include "listsfake.h"
#include "relations.h"
#include "testname.h"

#include <map>
#include <ostream>

namespace
{

// Slot contents as position -> value; a position not listed is Null.
using Slots = std::map<int, QString>;

// Numbers the values from 0 whatever the first position: names(43, 3, "Sib") gives 43 Sib0, 44
// Sib1 and 45 Sib2.
Slots names(int from, int count, const char* prefix)
{
    Slots s;
    for (int i = 0; i < count; ++i)
        s[from + i] = QString::fromLatin1(prefix) + QString::number(i);
    return s;
}

// Five spouses P..T with a period each: start 01/0i/1970, end 12/0i/1980.
Slots fiveSpouses()
{
    // Dates are in the stored form, year first. The third spouse, i = 2, is R at 13, with
    // 1970-01-03 at 20 and 1980-12-03 at 21. The fixed 0 before the day relies on the capacity
    // staying below ten.
    Slots s;
    for (int i = 0; i < SpouseSlots.capacity(); ++i) {
        s[SpouseSlots.base + i] = QString(1, QChar(u'P' + i));
        s[periodStartPosition(i)] = QStringLiteral("1970-01-0%1").arg(i + 1);
        s[periodEndPosition(i)] = QStringLiteral("1980-12-0%1").arg(i + 1);
    }
    return s;
}

} // namespace

class SlotTest : public FamilyTest
{
protected:
    // Leaves the new row current, which the functions under test depend on, as they are given no
    // rowid. Positions not in the map stay Null.
    long long rowWith(const Slots& fields)
    {
        const long long rowid = file.addNamed(q("Subject"));
        // The first call opens the file after the row is in it; later calls in the same test keep
        // the file open.
        if (!IndividualSet) open();
        goTo(rowid);
        IndividualSet->Edit();
        for (const auto& [position, value] : fields)
            IndividualSet->SetValue(position, value);
        IndividualSet->Update();
        return rowid;
    }
    // Everything from position 7 on, as the file holds it.
    Slots slotsInFile(long long rowid) const
    {
        // Null fields are left out, but empty text would be kept, so a slot cleared to "" instead
        // of Null fails the comparison.
        Slots s;
        const auto row = file.row(rowid);
        for (size_t i = 7; i < row.size(); ++i)
            if (row[i]) s[static_cast<int>(i)] = *row[i];
        return s;
    }
};

TEST_F(SlotTest, TheReadingRule)
{
    // A list ends at its first Null: siblings fill 43 to 45, 46 is Null, and so the value at 47 is
    // not read. By the same rule a spouse at 12 with 11 Null gives no spouses at all. A full list
    // has no Null to end it and must stop at its capacity instead.
    Slots s = names(43, 3, "Sib");
    s[47] = q("after a gap");
    Slots full = names(27, 15, "Child");
    s.insert(full.begin(), full.end());
    s[12] = q("spouse without a first");
    rowWith(s);
    EXPECT_EQ(ReadRelation(*IndividualSet, Relation::Siblings),
              QStringList({q("Sib0"), q("Sib1"), q("Sib2")}));
    EXPECT_EQ(ReadRelation(*IndividualSet, Relation::Children).size(), 15) << "position 42 is not consulted";
    EXPECT_TRUE(ReadRelation(*IndividualSet, Relation::Spouses).isEmpty());
    EXPECT_TRUE(ReadParents(*IndividualSet).isEmpty());
}

TEST_F(SlotTest, ANewRecordHasNoRelatives)
{
    open();
    CreateIndividual(q("New"));
    for (Relation r : {Relation::Siblings, Relation::Children, Relation::Spouses})
        EXPECT_TRUE(ReadRelation(*IndividualSet, r).isEmpty());
    EXPECT_TRUE(ReadParents(*IndividualSet).isEmpty());
}

TEST_F(SlotTest, ParentsReadFatherFirst)
{
    rowWith({{7, q("Dad")}, {8, q("Mum")}});
    EXPECT_EQ(ReadParents(*IndividualSet), QStringList({q("Dad"), q("Mum")}));
}

// The stored dates, the text built from them, and the dates read back out of that text. The
// expected dates are written month first, as in the text.
struct PeriodCase {
    const char* start; // stored value, nullptr = Null
    const char* end;
    const char* text;
    const char* readStart; // nullptr = absent
    const char* readEnd;
};

void PrintTo(const PeriodCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class PeriodTest : public testing::TestWithParam<PeriodCase>
{
};

TEST_P(PeriodTest, BuildsAndReadsBack)
{
    const PeriodCase c = GetParam();
    const auto value = [](const char* s) { return s ? FieldValue(q(s)) : FieldValue(); };
    // The text has fixed columns: ten characters of start, four spaces, ten of end. A missing half
    // is filled with spaces so that the other keeps its place; with both missing the text is
    // empty, not 24 spaces.
    const QString text = PeriodText(value(c.start), value(c.end));
    EXPECT_EQ(text, q(c.text));
    EXPECT_TRUE(text.isEmpty() || text.size() == 24);
    const auto date = [](const char* s) { return s ? ParseDate(q(s)) : std::nullopt; };
    EXPECT_EQ(PeriodStart(text), date(c.readStart));
    EXPECT_EQ(PeriodEnd(text), date(c.readEnd));
}

// Text that is no date counts as absent, as does an empty value, and 5/1/1970 comes out padded as
// 05/01/1970.
INSTANTIATE_TEST_SUITE_P(
    Periods, PeriodTest,
    testing::Values(PeriodCase{"1970-05-01", "1985-12-31", "05/01/1970    12/31/1985", "05/01/1970",
                               "12/31/1985"},
                    PeriodCase{"1970-05-01", nullptr, "05/01/1970              ", "05/01/1970", nullptr},
                    PeriodCase{nullptr, "1985-12-31", "              12/31/1985", nullptr, "12/31/1985"},
                    PeriodCase{nullptr, nullptr, "", nullptr, nullptr},
                    PeriodCase{"not a date", "garbage", "", nullptr, nullptr},
                    PeriodCase{"5/1/1970", "", "05/01/1970              ", "05/01/1970", nullptr}),
    [](const testing::TestParamInfo<PeriodCase>& p) {
        // A std::string must not be built from a null pointer, so an absent date gets a word of
        // its own.
        const auto text = [](const char* s) { return s ? std::string(s) : std::string("null"); };
        return TestName(p.index, text(p.param.start) + " to " + text(p.param.end));
    });

// The index counts entries within the relation from 0 and is not a field position: index 1 of the
// siblings is position 44. The map after lists all that may remain from position 7 on, so anything
// missing from it must be Null.
struct CompactCase {
    const char* label;
    Relation relation;
    Slots before;
    int index;
    Slots after;
    friend void PrintTo(const CompactCase& c, std::ostream* out) { *out << c.label; }
};

class CompactTest : public SlotTest, public testing::WithParamInterface<CompactCase>
{
};

TEST_P(CompactTest, ClosesTheGap)
{
    const CompactCase& c = GetParam();
    // The entry to be removed is still in its slot when compaction is called; the call both drops
    // it and closes the gap.
    const long long rowid = rowWith(c.before);
    CompactRelationSlots(c.relation, c.index);
    EXPECT_EQ(slotsInFile(rowid), c.after);
    EXPECT_EQ(IndividualSet->Bookmark(), rowid) << "the record stays current";
}

namespace
{

// Takes the map by value, so the caller's copy keeps its entries.
Slots without(Slots s, std::initializer_list<int> positions)
{
    for (int p : positions)
        s.erase(p);
    return s;
}

// Q, the second of fiveSpouses, removed: the spouses after it move up a slot, each with its period.
Slots fiveSpousesWithoutQ()
{
    const Slots s = fiveSpouses();
    Slots after;
    // Once Q is skipped, to runs one behind from: R goes from 13, 20 and 21 to 12, 18 and 19. T
    // ends at 14, and 15, 24 and 25 are left out, so they are expected to be Null.
    for (int from = 0, to = 0; from < SpouseSlots.capacity(); ++from) {
        if (from == 1) continue;
        after[SpouseSlots.base + to] = s.at(SpouseSlots.base + from);
        after[periodStartPosition(to)] = s.at(periodStartPosition(from));
        after[periodEndPosition(to)] = s.at(periodEndPosition(from));
        ++to;
    }
    return after;
}

Slots shifted(int from, int count, const char* prefix, int removed)
{
    Slots s;
    // Advances only for entries that are kept. For fifteen children without the first, C1 lands at
    // 27 and C14 at 40, leaving 41 Null.
    int slot = from;
    for (int i = 0; i < count; ++i)
        if (i != removed) s[slot++] = QString::fromLatin1(prefix) + QString::number(i);
    return s;
}

} // namespace

// The full lists test the upper end: the last child at 41 has no successor to move up, and the
// last sibling is at 57, the final field of the row. In FirstOfTwoSpouses, Q has no start date, so
// 16 must become Null and not keep P's 1970-01-01, while Q's end moves from 19 to 17. OnlySpouse
// has a child at 27 that clearing the spouse fields must not touch.
INSTANTIATE_TEST_SUITE_P(
    Compaction, CompactTest,
    testing::Values(
        CompactCase{"SiblingFromTheMiddle",
                    Relation::Siblings,
                    {{43, q("Ann")}, {44, q("Bob")}, {45, q("Cy")}},
                    1,
                    {{43, q("Ann")}, {44, q("Cy")}}},
        CompactCase{"OnlyChild", Relation::Children, {{27, q("Dora")}}, 0, {}},
        CompactCase{"LastOfFifteenChildren", Relation::Children, names(27, 15, "C"), 14,
                    without(names(27, 15, "C"), {41})},
        CompactCase{"FirstOfFifteenChildren", Relation::Children, names(27, 15, "C"), 0,
                    shifted(27, 15, "C", 0)},
        CompactCase{"FirstOfFifteenSiblings", Relation::Siblings, names(43, 15, "S"), 0,
                    shifted(43, 15, "S", 0)},
        CompactCase{"SecondOfFiveSpouses", Relation::Spouses, fiveSpouses(), 1, fiveSpousesWithoutQ()},
        CompactCase{"LastOfFiveSpouses", Relation::Spouses, fiveSpouses(), 4,
                    without(fiveSpouses(), {15, 24, 25})},
        CompactCase{
            "SecondOfTwoSpouses",
            Relation::Spouses,
            {{11, q("P")}, {12, q("Q")}, {16, q("1970-01-01")}, {18, q("1971-01-01")}, {19, q("1972-01-01")}},
            1,
            {{11, q("P")}, {16, q("1970-01-01")}}},
        CompactCase{
            "FirstOfTwoSpouses",
            Relation::Spouses,
            {{11, q("P")}, {12, q("Q")}, {16, q("1970-01-01")}, {17, q("1975-01-01")}, {19, q("1990-02-02")}},
            0,
            {{11, q("Q")}, {17, q("1990-02-02")}}},
        CompactCase{"OnlySpouse",
                    Relation::Spouses,
                    {{11, q("P")}, {16, q("1970-01-01")}, {17, q("1975-01-01")}, {27, q("Kid")}},
                    0,
                    {{27, q("Kid")}}}),
    [](const testing::TestParamInfo<CompactCase>& p) { return std::string(p.param.label); });

TEST_F(SlotTest, SavingAListWritesItsEntriesAndNothingBeyond)
{
    const long long rowid =
        rowWith({{43, q("A")}, {44, q("B")}, {45, q("C")}, {27, q("X")}, {28, q("Y")}, {29, q("Z")}});
    ListsFake lists;
    // One entry longer than the stored list, so D must go into the unused slot 46. The children
    // keep their number and change only in the middle.
    lists.siblings = QStringList{q("A"), q("B"), q("C"), q("D")};
    SaveSiblings(lists);
    lists.children = QStringList{q("X"), q("Pete Smith"), q("Z")};
    SaveChildren(lists);
    EXPECT_EQ(slotsInFile(rowid), (Slots{{43, q("A")},
                                         {44, q("B")},
                                         {45, q("C")},
                                         {46, q("D")},
                                         {27, q("X")},
                                         {28, q("Pete Smith")},
                                         {29, q("Z")}}));
}

TEST_F(SlotTest, SaveSpousesWritesNamesAndPeriods)
{
    // All six period fields start out filled, so a date that saving fails to clear would still be
    // there afterwards.
    const long long rowid = rowWith({{11, q("P")},
                                     {12, q("Q")},
                                     {13, q("R")},
                                     {16, q("1960-01-01")},
                                     {17, q("1965-01-01")},
                                     {18, q("1966-01-01")},
                                     {19, q("1967-01-01")},
                                     {20, q("1970-01-01")},
                                     {21, q("1971-01-01")}});
    ListsFake lists;
    lists.spouses = QStringList{q("P"), q("Q"), q("R"), q("S")};
    // Matched to the spouses by index. Q loses the end date at 19, R's empty text clears both 20
    // and 21, and S, with an end only, fills 23 and leaves 22 Null.
    lists.dates = QStringList{q("05/01/1970    12/31/1985"), q("02/02/1990              "), q(""),
                              q("              03/03/2001")};
    SaveSpouses(lists);
    // A half taken out of the period is Null afterwards: the removed date does not come back.
    EXPECT_EQ(slotsInFile(rowid), (Slots{{11, q("P")},
                                         {12, q("Q")},
                                         {13, q("R")},
                                         {14, q("S")},
                                         {16, q("1970-05-01")},
                                         {17, q("1985-12-31")},
                                         {18, q("1990-02-02")},
                                         {23, q("2001-03-03")}}));
}
