// The family check on small families: what it finds and how it words each line, what each mend writes,
// and Mend all's rounds. Every change is read back from the file with SQL.
#include "familycheck.h"
#include "familycheckmend.h"
#include "fileoracle.h"
#include "fixture.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>

namespace
{

using Fields = std::vector<std::pair<int, FieldValue>>;
// A fixed day stands in for the real one, because ages and days still to come are measured from it
// and the expected texts quote the result. Old Hill, born 1905-01-01, is told as 121 years ago
// (2026 - 1905), while Sam Ash, born 1906-06-15, is exactly 120 on this day and gives no line.
// With the system date these texts would change from year to year.
const QDate Today(2026, 6, 15);

// Positions of fields in a row, where 0 is the name. Spouse names stand side by side, but their
// dates alternate start and end, so spouse i has its name at Spouse + i and its dates at Start + 2
// * i and End + 2 * i. The third spouse is thus at 13, with dates at 20 and 21. The tests fill
// five places for spouses (11 to 15), fifteen for children (27 to 41) and fifteen for brothers and
// sisters (43 to 57).
constexpr int Sex = 1, Born = 2, Died = 4, Father = 7, Mother = 8, Spouse = 11, Start = 16, End = 17,
              Child = 27, Sibling = 43;

// A family as rows to store, and the complete list of lines the check must give for it. The order
// of the rows matters: findings follow it within a kind, and of two records with one name only the
// first can be reached by name.
struct CheckCase {
    // Becomes part of the GoogleTest name, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<Fields> rows;
    // The list is compared whole and in order; an empty list means that the family must give no
    // finding at all.
    QStringList lines; // "text [mend]"
    // GoogleTest finds this function through the type of its argument and prints the case by name.
    // Without it a failure would show the raw bytes of the struct.
    friend void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }
};

// Serves the tables whose case type has a name member. GoogleTest calls it once per parameter
// while it registers the tests, and refuses names that are repeated or hold other characters than
// letters, digits and underscores.
template <class Case> std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// One line each, so that a failure shows the texts.
std::string joined(const QStringList& lines)
{
    // An empty list gives an empty string, which is why the tests below compare with "" when they
    // expect no findings, no changes or nothing from the file oracle.
    return lines.join(u'\n').toStdString();
}

// A finding's reason is shown when the mend was weighed; the reason that goes with its kind alone
// (a contradiction, a date) is left out here.
QStringList lines(const FamilyCheck& check)
{
    // Turns the findings into the form of the expected tables, keeping the order of the check. A
    // mendable finding ends in "[can be mended]"; one that was weighed and turned down ends in
    // "[not mended: ...]" with its reason.
    QStringList out;
    for (const Finding& f : check.findings()) {
        // For Mendable::No the mend text is not asked for, so a contradiction such as two
        // different marriage periods appears as bare text without a bracket.
        const QString mend = f.mend == Mendable::No ? QString() : check.mendText(f);
        // The parts are joined with +, which leaves a name such as "Tom %1" as it is. Passing the
        // finished text through arg() would take the %1 in the name for a place to fill.
        out << check.text(f) +
                   (mend.isEmpty() ? QString() : QStringLiteral(" [") + mend + QStringLiteral("]"));
    }
    return out;
}

// Walter, Ruth and Arthur form a family in which both sides record every relation, so a case can
// break one link by replacing one of the three. They carry no dates, which keeps the date rules
// out of those cases. The tables copy them, so they must stay defined above the tables: objects at
// namespace scope in one source file are initialised in the order of their definitions.
const Fields Walter{{0, "Walter Hill"}, {Sex, "Male"}, {Spouse, "Ruth Hill"}, {Child, "Arthur Hill"}};
const Fields Ruth{{0, "Ruth Hill"}, {Sex, "Female"}, {Spouse, "Walter Hill"}, {Child, "Arthur Hill"}};
const Fields Arthur{{0, "Arthur Hill"}, {Father, "Walter Hill"}, {Mother, "Ruth Hill"}};

// Builds a row from a base and additions. The base is taken by value, so a shared row passed in is
// not changed.
Fields with(Fields fields, const Fields& more)
{
    // The additions go after the base and replace nothing: a position present in both would stand
    // in the result twice.
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

// Fills the whole list of children, positions 27 to 41, with Kid 0 to Kid 14. The row passed in
// must not hold children yet. The kids get no records of their own here, so the check reports each
// as a name without a record unless the test adds a row for it.
Fields fifteenChildren(Fields fields)
{
    // Fifteen is the full length of the list: one name fewer would leave a place free, and the
    // cases that expect "list is full" would see a child added instead.
    for (int i = 0; i < 15; ++i)
        fields.push_back({Child + i, QStringLiteral("Kid %1").arg(i)});
    return fields;
}

// Common ground of the tests in this file: it stores rows, opens the family and reads single
// fields back. It takes no parameter itself, so that plain TEST_F tests and the parameterised
// classes derived from it can share it.
class FamilyCheckTest : public FamilyTest
{
protected:
    // Call this first in a test. The checks and mends work on the global FamilyDb, which stands
    // for the opened family, while the rows are written through the fixture's file.
    void fillAndOpen(const std::vector<Fields>& rows)
    {
        // The rows go in one by one in the order of the case, and this order shows up again in the
        // order of the expected lines.
        for (const Fields& row : rows)
            file.addRow(row);
        // The family is opened only once its rows are stored, so the first check sees the complete
        // family.
        open();
    }
    // The rows of these names, as the file holds them after a change.
    FieldValue stored(const char* name, int position)
    {
        // The name is turned into a row id through the open family, but the row itself comes from
        // the file, so a mend that changed only what is in memory would be caught. With two
        // records of one name this reads the first.
        const std::vector<FieldValue> row = file.row(rowidOf(name));
        // at() throws for a position outside the row, so a wrong offset in a case fails the test
        // instead of reading beyond the vector.
        return row.at(position);
    }
    // Finding a name moves the shared IndividualSet to that record, and the bookmark of the record
    // it then stands on is the row id. A caller must not count on the set staying where it was.
    long long rowidOf(const char* name)
    {
        // GoogleTest's ASSERT macros return without a value and so cannot stand in a function that
        // returns one. A name that is not found is therefore recorded as a failure here, and the
        // function still goes on to return a bookmark.
        EXPECT_TRUE(FindIndividual(QString::fromUtf8(name))) << name;
        return IndividualSet->Bookmark();
    }
};

// Adds the parameter to the shared fixture; GetParam() then gives the current CheckCase.
class FindingsTest : public FamilyCheckTest, public testing::WithParamInterface<CheckCase>
{
};

// Runs once per entry of CheckCases, each time on a family of its own.
TEST_P(FindingsTest, ListsEachFindingByKind)
{
    fillAndOpen(GetParam().rows);
    // Both lists are compared as one text, so a missing line, an extra line or two lines in the
    // wrong order fail the case, and the failure shows both texts line by line.
    EXPECT_EQ(joined(lines(FamilyCheck(*FamilyDb, Today))), joined(GetParam().lines));
}

// The expected lines also fix the order of the kinds: contradictions and one-sided relations
// first, then names without a record, names alike, names borne by several records, names that
// sound alike, and dates last. Dates are stored as year-month-day and told as month/day/year. In
// SoundsAlike a stretch starts at 1950 and takes in 1952; 1953 is three years on and starts the
// next stretch, which takes in 1954. That gives two lines for the four dated spellings, and the
// spelling without a birth year is in neither.
const CheckCase CheckCases[] = {
    {"ConsistentFamily", {Walter, Ruth, Arthur}, {}},
    // Both parents list the child: the father is the one recorded as Male.
    {"ChildWithoutParents",
     {Walter,
      with({{0, "Ruth Hill"}}, {{Spouse, "Walter Hill"}, {Child, "Arthur Hill"}}),
      {{0, "Arthur Hill"}}},
     {"Walter Hill lists Arthur Hill as a child; Arthur Hill's record names no parents [can be mended]",
      "Ruth Hill lists Arthur Hill as a child; Arthur Hill's record names no parents [can be mended]"}},
    // The only spouse does not list the child, and the marriage ended long before the birth.
    {"OnlySpouseDoesNotListTheChild",
     {Walter,
      {{0, "Ruth Hill"}, {Spouse, "Walter Hill"}, {Start, "1950-01-01"}, {End, "1955-01-01"}},
      {{0, "Arthur Hill"}, {Born, "1970-01-01"}}},
     {"Walter Hill and Ruth Hill list each other as spouses with different periods: no dates and 01/01/1950 "
      "to 01/01/1955",
      "Walter Hill lists Arthur Hill as a child; Arthur Hill's record names no parents [not mended: no "
      "spouse "
      "of Walter Hill lists Arthur Hill as a child, so the other parent is not certain]"}},
    {"OtherParentUnknownWithoutSex",
     {{{0, "Walter Hill"}, {Spouse, "Ruth Hill"}, {Child, "Arthur Hill"}},
      {{0, "Ruth Hill"}, {Spouse, "Walter Hill"}, {Child, "Arthur Hill"}},
      {{0, "Arthur Hill"}}},
     {"Walter Hill lists Arthur Hill as a child; Arthur Hill's record names no parents [not mended: Walter "
      "Hill's sex is not recorded, so which parent is the father is not certain]",
      "Ruth Hill lists Arthur Hill as a child; Arthur Hill's record names no parents [not mended: Ruth "
      "Hill's sex is not recorded, so which parent is the father is not certain]"}},
    {"SexNeitherMaleNorFemale",
     {{{0, "Walter Hill"}, {Sex, "M"}, {Spouse, "Ruth Hill"}, {Child, "Arthur Hill"}},
      {{0, "Ruth Hill"}, {Sex, "Female"}, {Spouse, "Walter Hill"}, {Child, "Arthur Hill"}},
      {{0, "Arthur Hill"}}},
     {"Walter Hill lists Arthur Hill as a child; Arthur Hill's record names no parents [not mended: Walter "
      "Hill's Sex is neither Male nor Female, so which parent is the father is not certain]",
      "Ruth Hill lists Arthur Hill as a child; Arthur Hill's record names no parents [not mended: Walter "
      "Hill's Sex is neither Male nor Female, so which parent is the father is not certain]"}},
    {"OtherParentUnknownWithTwoSpouses",
     {{{0, "Walter Hill"},
       {Sex, "Male"},
       {Spouse, "Ann Hill"},
       {Spouse + 1, "Bea Hill"},
       {Child, "Arthur Hill"}},
      {{0, "Ann Hill"}, {Spouse, "Walter Hill"}},
      {{0, "Bea Hill"}, {Spouse, "Walter Hill"}},
      {{0, "Arthur Hill"}}},
     {"Walter Hill lists Arthur Hill as a child; Arthur Hill's record names no parents [not mended: no "
      "spouse "
      "of Walter Hill lists Arthur Hill as a child, so the other parent is not certain]"}},
    {"ParentsOfTwoCouples",
     {{{0, "Walter Hill"}, {Sex, "Male"}, {Spouse, "Ann Hill"}, {Child, "Arthur Hill"}},
      {{0, "Tom Ash"}, {Sex, "Male"}, {Spouse, "Ann Hill"}, {Child, "Arthur Hill"}},
      {{0, "Ann Hill"}, {Spouse, "Walter Hill"}, {Spouse + 1, "Tom Ash"}, {Child, "Arthur Hill"}},
      {{0, "Arthur Hill"}}},
     {"Walter Hill lists Arthur Hill as a child; Arthur Hill's record names no parents [not mended: listed "
      "as a child by more records than its two parents]",
      "Tom Ash lists Arthur Hill as a child; Arthur Hill's record names no parents [not mended: listed "
      "as a child by more records than its two parents]",
      "Ann Hill lists Arthur Hill as a child; Arthur Hill's record names no parents [not mended: no spouse "
      "of "
      "Ann Hill lists Arthur Hill as a child, so the other parent is not certain]"}},
    {"ChildNamesOtherParents",
     {Walter,
      Ruth,
      {{0, "Arthur Hill"}, {Father, "Tom Ash"}, {Mother, "Ann Ash"}},
      {{0, "Tom Ash"}, {Child, "Arthur Hill"}},
      {{0, "Ann Ash"}, {Child, "Arthur Hill"}}},
     {"Walter Hill lists Arthur Hill as a child; Arthur Hill's record names Tom Ash and Ann Ash as parents",
      "Ruth Hill lists Arthur Hill as a child; Arthur Hill's record names Tom Ash and Ann Ash as parents"}},
    {"ParentWithoutChild",
     {{{0, "Walter Hill"}, {Spouse, "Ruth Hill"}}, {{0, "Ruth Hill"}, {Spouse, "Walter Hill"}}, Arthur},
     {"Arthur Hill names Walter Hill as father; Walter Hill does not list Arthur Hill as a child [can be "
      "mended]",
      "Arthur Hill names Ruth Hill as mother; Ruth Hill does not list Arthur Hill as a child [can be "
      "mended]"}},
    {"ParentWithFullChildList",
     {fifteenChildren({{0, "Walter Hill"}}),
      {{0, "Arthur Hill"}, {Father, "Walter Hill"}, {Mother, "Walter Hill"}}},
     {"Arthur Hill names Walter Hill as father; Walter Hill does not list Arthur Hill as a child [not "
      "mended: "
      "Walter Hill's list is full]",
      "Kid 0, named by Walter Hill", "Kid 1, named by Walter Hill", "Kid 2, named by Walter Hill",
      "Kid 3, named by Walter Hill", "Kid 4, named by Walter Hill", "Kid 5, named by Walter Hill",
      "Kid 6, named by Walter Hill", "Kid 7, named by Walter Hill", "Kid 8, named by Walter Hill",
      "Kid 9, named by Walter Hill", "Kid 10, named by Walter Hill", "Kid 11, named by Walter Hill",
      "Kid 12, named by Walter Hill", "Kid 13, named by Walter Hill", "Kid 14, named by Walter Hill"}},
    {"SpouseOnOneSide",
     {{{0, "Walter Hill"}, {Spouse, "Ruth Hill"}, {Start, "1950-05-01"}}, {{0, "Ruth Hill"}}},
     {"Walter Hill lists Ruth Hill as a spouse; Ruth Hill does not list Walter Hill [can be mended]"}},
    {"SpousePeriodsDiffer",
     {{{0, "Walter Hill"}, {Spouse, "Ruth Hill"}, {Start, "1950-05-01"}},
      {{0, "Ruth Hill"}, {Spouse, "Walter Hill"}, {Start, "1950-05-01"}, {End, "1980-01-02"}}},
     {"Walter Hill and Ruth Hill list each other as spouses with different periods: 05/01/1950 to ? and "
      "05/01/1950 to 01/02/1980"}},
    {"SiblingOnOneSide",
     {{{0, "Ann Hill"}, {Sibling, "Bob Hill"}},
      {{0, "Bob Hill"}, {Sibling, "Cy Hill"}},
      {{0, "Cy Hill"}, {Sibling, "Bob Hill"}}},
     {"Ann Hill lists Bob Hill as a brother or sister; Bob Hill does not list Ann Hill [can be mended]"}},
    {"ChildrenOfOneCoupleUnlisted",
     {{{0, "Ann Hill"}, {Father, "Tom Hill"}, {Mother, "Eve Hill"}},
      {{0, "Bob Hill"}, {Father, "Tom Hill"}, {Mother, "Eve Hill"}},
      {{0, "Cy Hill"}, {Father, "Tom Hill"}, {Mother, "Ada Hill"}}},
     {"Ann Hill and Bob Hill, both children of Tom Hill and Eve Hill, do not list each other as brothers and "
      "sisters [can be mended]",
      "Tom Hill, named by Ann Hill, Bob Hill, Cy Hill", "Eve Hill, named by Ann Hill, Bob Hill",
      "Ada Hill, named by Cy Hill"}},
    {"NamesAlike",
     {{{0, "William John  Brennan"}},
      {{0, "Ann Brennan"}, {Father, "william john brennan"}, {Mother, "Zoë Brontë"}},
      {{0, "Zoe Bronte"}},
      {{0, "Cy Brennan"}, {Sibling, " William John Brennan"}}},
     {"william john brennan, named by Ann Brennan", "Zoë Brontë, named by Ann Brennan",
      " William John Brennan, named by Cy Brennan",
      "\"William John  Brennan\", \"william john brennan\", \" William John Brennan\": the same person "
      "[can be "
      "mended]",
      "\"Zoë Brontë\", \"Zoe Bronte\": likely one person [can be mended]"}},
    {"AlikeNamesBothBorne",
     {{{0, "Ann Lee"}}, {{0, "ann  lee"}}},
     {"\"Ann Lee\", \"ann  lee\": the same person [not mended: which name to keep is not certain: none or "
      "more than one is a record's name]"}},
    {"SameNameTwice",
     {{{0, "Ann Lee"}}, {{0, "Bob Lee"}}, {{0, "Ann Lee"}}, {{0, "ann lee"}}},
     {"\"Ann Lee\", \"ann lee\": the same person [not mended: which name to keep is not certain: none or "
      "more than one is a record's name]",
      "Ann Lee is the name of 2 records; only the first can be reached by name"}},
    // One line per key and stretch of two years from its first birth; names alike in case, accents or
    // blanks, or without a birth year, are not put side by side; the accented name is keyed like the rest.
    {"SoundsAlike",
     {{{0, "Katharina Schmidt"}, {Born, "1950-03-01"}},
      {{0, "Catherina Schmitt"}, {Born, "1952-12-01"}},
      {{0, "Katarina Schmid"}, {Born, "1953-01-01"}},
      {{0, "Kathárina Schmitt"}, {Born, "1954-01-01"}},
      {{0, "Catharina Schmitt"}},
      {{0, "Anna Weber"}, {Born, "1960-01-01"}},
      {{0, "anna  weber"}, {Born, "1961-01-01"}},
      {{0, "Hans Weber"}, {Born, "1960-01-01"}},
      {{0, "Hans Weber"}, {Born, "1960-01-01"}}},
     {"\"Anna Weber\", \"anna  weber\": the same person [not mended: which name to keep is not certain: "
      "none or more than one is a record's name]",
      "Hans Weber is the name of 2 records; only the first can be reached by name",
      "Katharina Schmidt (1950), Catherina Schmitt (1952): perhaps one person",
      "Katarina Schmid (1953), Kathárina Schmitt (1954): perhaps one person"}},
    {"Dates",
     {{{0, "Tom Hill"},
       {Born, "1900-01-01"},
       {Died, "1940-01-01"},
       {Spouse, "Eve Hill"},
       {Start, "1911-06-01"}},
      {{0, "Eve Hill"},
       {Born, "1905-01-01"},
       {Died, "1930-01-01"},
       {Spouse, "Tom Hill"},
       {Start, "1911-06-01"}},
      {{0, "Kid Hill"}, {Born, "1941-02-01"}, {Father, "Tom Hill"}, {Mother, "Eve Hill"}},
      {{0, "Young Hill"},
       {Born, "1914-01-01"},
       {Died, "1913-01-01"},
       {Father, "Tom Hill"},
       {Mother, "Eve Hill"}},
      {{0, "Old Hill"}, {Born, "1905-01-01"}, {Spouse, "Nobody"}, {Start, "1960-01-01"}}},
     {"Kid Hill names Tom Hill as father; Tom Hill does not list Kid Hill as a child [can be mended]",
      "Kid Hill names Eve Hill as mother; Eve Hill does not list Kid Hill as a child [can be mended]",
      "Young Hill names Tom Hill as father; Tom Hill does not list Young Hill as a child [can be mended]",
      "Young Hill names Eve Hill as mother; Eve Hill does not list Young Hill as a child [can be mended]",
      "Kid Hill and Young Hill, both children of Tom Hill and Eve Hill, do not list each other as brothers "
      "and "
      "sisters [can be mended]",
      "Nobody, named by Old Hill",
      "The marriage of Tom Hill and Eve Hill starts on 06/01/1911, before Tom Hill (born 01/01/1900) was 12",
      "The marriage of Tom Hill and Eve Hill starts on 06/01/1911, before Eve Hill (born 01/01/1905) was 12",
      "Kid Hill was born on 02/01/1941, more than ten months after the father Tom Hill died on 01/01/1940",
      "Kid Hill was born on 02/01/1941, after the mother Eve Hill died on 01/01/1930",
      "Young Hill died on 01/01/1913, before being born on 01/01/1914",
      "Young Hill was born on 01/01/1914, before Eve Hill (born 01/01/1905) was 12",
      "Old Hill was born on 01/01/1905, 121 years ago, and has no death date"}},
    // Each date on the very day its rule allows: a child born ten months to the day after the father died and
    // on the day the mother died, when she was 12; a marriage on the day both were 12 and on the day one
    // died; an age of 120 without a death; a birth today.
    {"DatesAtTheirLimits",
     {{{0, "Tom Hill"},
       {Sex, "Male"},
       {Born, "1900-01-01"},
       {Died, "1940-01-01"},
       {Spouse, "Eve Hill"},
       {Child, "Kid Hill"}},
      {{0, "Eve Hill"},
       {Sex, "Female"},
       {Born, "1928-11-01"},
       {Died, "1940-11-01"},
       {Spouse, "Tom Hill"},
       {Child, "Kid Hill"}},
      {{0, "Kid Hill"}, {Born, "1940-11-01"}, {Father, "Tom Hill"}, {Mother, "Eve Hill"}},
      {{0, "Sam Ash"}, {Born, "1906-06-15"}, {Spouse, "Ann Ash"}, {Start, "1918-06-15"}},
      {{0, "Ann Ash"},
       {Born, "1906-06-15"},
       {Died, "1918-06-15"},
       {Spouse, "Sam Ash"},
       {Start, "1918-06-15"}},
      {{0, "Baby Ash"}, {Born, "2026-06-15"}}},
     {}},
    // The record view would show this age as a negative number.
    {"BornAfterToday",
     {{{0, "Baby Ash"}, {Born, "2026-06-16"}}, {{0, "Old Ash"}, {Born, "2027-01-01"}, {Died, "2090-01-01"}}},
     {"Baby Ash was born on 06/16/2026, a day still to come",
      "Old Ash was born on 01/01/2027, a day still to come",
      "Old Ash died on 01/01/2090, a day still to come"}},
    {"NamesItself",
     {{{0, "Tom Hill"},
       {Father, "Tom Hill"},
       {Mother, "Eve Hill"},
       {Spouse, "Tom Hill"},
       {Child, "Tom Hill"},
       {Sibling, "Tom Hill"}},
      {{0, "Eve Hill"}, {Child, "Tom Hill"}}},
     {"Tom Hill's record names Tom Hill as father", "Tom Hill's record lists Tom Hill as a spouse",
      "Tom Hill's record lists Tom Hill as a child",
      "Tom Hill's record lists Tom Hill as a brother or sister"}},
    // The tree marks both with "!"; neither is offered as the other's child.
    {"ParentsOfEachOther",
     {{{0, "Ann Hill"}, {Father, "Bob Hill"}, {Mother, "Cy Hill"}},
      {{0, "Bob Hill"}, {Father, "Ann Hill"}, {Mother, "Dee Hill"}}},
     {"Ann Hill and Bob Hill are each recorded as the other's parent",
      "Ann Hill names Bob Hill as father; Bob Hill does not list Ann Hill as a child",
      "Bob Hill names Ann Hill as father; Ann Hill does not list Bob Hill as a child",
      "Cy Hill, named by Ann Hill", "Dee Hill, named by Bob Hill"}},
    {"ListedTwice",
     {{{0, "Walter Hill"},
       {Spouse, "Ruth Hill"},
       {Start, "1950-01-01"},
       {Spouse + 1, "Ruth Hill"},
       {Start + 2, "1951-01-01"},
       {Child, "Arthur Hill"},
       {Child + 1, "Arthur Hill"}},
      {{0, "Ruth Hill"}, {Spouse, "Walter Hill"}, {Start, "1950-01-01"}, {Child, "Arthur Hill"}},
      Arthur},
     {"Walter Hill and Ruth Hill list each other as spouses with different periods: 01/01/1951 to ? and "
      "01/01/1950 to ?",
      "Walter Hill lists Ruth Hill twice as a spouse [not mended: the two entries have different periods]",
      "Walter Hill lists Arthur Hill twice as a child [can be mended]"}},
    // The 1975 child is no more the 1900 namesake's than the 1950 one's.
    {"ParentNameOfTwoRecords",
     {{{0, "Tom Hill"}, {Born, "1900-01-01"}, {Died, "1970-01-01"}},
      {{0, "Tom Hill"}, {Born, "1950-01-01"}},
      {{0, "Ann Hill"}, {Born, "1975-01-01"}, {Father, "Tom Hill"}, {Mother, "Eve Hill"}}},
     {"Ann Hill names Tom Hill as father; Tom Hill does not list Ann Hill as a child [not mended: two "
      "records "
      "bear the name Tom Hill, and which is meant is not certain]",
      "Eve Hill, named by Ann Hill",
      "Tom Hill is the name of 2 records; only the first can be reached by name"}},
    // A namesake that lists the child is enough.
    {"OneOfTwoNamesakesListsTheChild",
     {{{0, "Tom Hill"}},
      {{0, "Tom Hill"}, {Child, "Ann Hill"}},
      {{0, "Eve Hill"}, {Child, "Ann Hill"}},
      {{0, "Ann Hill"}, {Father, "Tom Hill"}, {Mother, "Eve Hill"}}},
     {"Tom Hill is the name of 2 records; only the first can be reached by name"}},
    // The import writes "Unknown" for a parent its file does not give: no one to find, and no couple.
    {"ImportsUnknownParent",
     {{{0, "Ann Lee"}, {Father, "Unknown"}, {Mother, "Unknown"}},
      {{0, "Bob Ray"}, {Father, "Unknown"}, {Mother, "Unknown"}},
      {{0, "Cy Ray"}, {Father, "Unknown"}, {Mother, "Dee Ray"}, {Spouse, "Unknown"}},
      {{0, "Di Ray"}, {Father, "Unknown"}, {Mother, "Dee Ray"}, {Sibling, "Cy Ray"}},
      {{0, "Dee Ray"}, {Child, "Cy Ray"}, {Child + 1, "Di Ray"}}},
     {"Di Ray lists Cy Ray as a brother or sister; Cy Ray does not list Di Ray [can be mended]"}},
    {"BlankNamedRecords",
     {{{0, ""}, {Spouse, "Ruth Hill"}}, {{0, "Ruth Hill"}}, {{0, "  "}, {Sibling, "Ruth Hill"}}},
     {" lists Ruth Hill as a spouse; Ruth Hill does not list  [not mended: a record without a name cannot be "
      "listed]",
      "   lists Ruth Hill as a brother or sister; Ruth Hill does not list    [not mended: a record without a "
      "name cannot be listed]"}},
    {"ChildrenOfOneCoupleInOneLine",
     {{{0, "Ann Hill"}, {Father, "Tom Hill"}, {Mother, "Eve Hill"}},
      {{0, "Bob Hill"}, {Father, "Tom Hill"}, {Mother, "Eve Hill"}},
      {{0, "Cy Hill"}, {Father, "Tom Hill"}, {Mother, "Eve Hill"}, {Sibling, "Dan Hill"}},
      {{0, "Dan Hill"}, {Father, "Tom Hill"}, {Mother, "Eve Hill"}, {Sibling, "Cy Hill"}},
      {{0, "Tom Hill"}, {Sex, "Male"}, {Spouse, "Eve Hill"}},
      {{0, "Eve Hill"}, {Sex, "Female"}, {Spouse, "Tom Hill"}}},
     {"Ann Hill names Tom Hill as father; Tom Hill does not list Ann Hill as a child [can be mended]",
      "Ann Hill names Eve Hill as mother; Eve Hill does not list Ann Hill as a child [can be mended]",
      "Bob Hill names Tom Hill as father; Tom Hill does not list Bob Hill as a child [can be mended]",
      "Bob Hill names Eve Hill as mother; Eve Hill does not list Bob Hill as a child [can be mended]",
      "Cy Hill names Tom Hill as father; Tom Hill does not list Cy Hill as a child [can be mended]",
      "Cy Hill names Eve Hill as mother; Eve Hill does not list Cy Hill as a child [can be mended]",
      "Dan Hill names Tom Hill as father; Tom Hill does not list Dan Hill as a child [can be mended]",
      "Dan Hill names Eve Hill as mother; Eve Hill does not list Dan Hill as a child [can be mended]",
      "Ann Hill, Bob Hill, Cy Hill and Dan Hill, all children of Tom Hill and Eve Hill, do not list each "
      "other "
      "as brothers and sisters (5 pairs) [can be mended]"}},
    {"BornOrMarriedBeforeTheOtherWasBorn",
     {{{0, "Tom Hill"}, {Born, "1950-01-01"}, {Child, "Kid Hill"}},
      {{0, "Kid Hill"}, {Born, "1940-01-01"}, {Father, "Tom Hill"}, {Mother, "Tom Hill"}},
      {{0, "Sam Ash"}, {Born, "1950-01-01"}, {Spouse, "Ann Ash"}, {Start, "1940-01-01"}},
      {{0, "Ann Ash"}, {Spouse, "Sam Ash"}, {Start, "1940-01-01"}}},
     {"Kid Hill was born on 01/01/1940, before the parent Tom Hill was born on 01/01/1950",
      "The marriage of Sam Ash and Ann Ash starts on 01/01/1940, before Sam Ash was born on 01/01/1950"}},
    // A list that holds another form of the name is not added to: it would name one person twice.
    {"AlikeFormAlreadyListed",
     {{{0, "Tom Ash"}, {Sex, "Male"}, {Child, "kid ash"}, {Spouse, "ann  ash"}},
      {{0, "Kid Ash"}, {Father, "Tom Ash"}},
      {{0, "Ann Ash"}, {Spouse, "Tom Ash"}},
      {{0, "Bo Ray"}, {Father, "Al Ray"}, {Mother, "Di Ray"}, {Sibling, "cy ray"}},
      {{0, "Cy Ray"}, {Father, "Al Ray"}, {Mother, "Di Ray"}}},
     {"Kid Ash names Tom Ash as father; Tom Ash does not list Kid Ash as a child [not mended: Tom Ash's list "
      "holds another form of the name Kid Ash, and would name one person twice]",
      "Ann Ash lists Tom Ash as a spouse; Tom Ash does not list Ann Ash [not mended: Tom Ash's list holds "
      "another form of the name Ann Ash, and would name one person twice]",
      "Bo Ray and Cy Ray, both children of Al Ray and Di Ray, do not list each other as brothers and sisters "
      "[not mended: a list of brothers and sisters holds another form of one of these names, and would name "
      "one person twice]",
      "ann  ash, named by Tom Ash", "kid ash, named by Tom Ash", "Al Ray, named by Bo Ray, Cy Ray",
      "Di Ray, named by Bo Ray, Cy Ray", "cy ray, named by Bo Ray",
      "\"ann  ash\", \"Ann Ash\": the same person [can be mended]",
      "\"kid ash\", \"Kid Ash\": the same person [can be mended]",
      "\"cy ray\", \"Cy Ray\": the same person [can be mended]"}},
    // Percent signs in names are text like any other.
    {"PercentSignsInNames",
     {{{0, "Cy %1"}, {Born, "1800-01-01"}},
      {{0, "Hal %1"}},
      {{0, "Hal %1"}},
      {{0, "Al %2 Ray"}, {Father, "Tom %1"}, {Mother, "Eve %2"}},
      {{0, "Bo %2 Ray"}, {Father, "Tom %1"}, {Mother, "Eve %2"}},
      {{0, "Di %2 Ray"}, {Father, "Tom %1"}, {Mother, "Eve %2"}},
      {{0, "Katharina %1 Schmidt"}, {Born, "1950-03-01"}, {Died, "2000-01-01"}},
      {{0, "Catherina %1 Schmitt"}, {Born, "1951-03-01"}, {Died, "2000-01-01"}}},
     {"Al %2 Ray, Bo %2 Ray and Di %2 Ray, all children of Tom %1 and Eve %2, do not list each other as brothers "
      "and sisters (3 pairs) [can be mended]",
      "Tom %1, named by Al %2 Ray, Bo %2 Ray, Di %2 Ray", "Eve %2, named by Al %2 Ray, Bo %2 Ray, Di %2 Ray",
      "Hal %1 is the name of 2 records; only the first can be reached by name",
      "Katharina %1 Schmidt (1950), Catherina %1 Schmitt (1951): perhaps one person",
      "Cy %1 was born on 01/01/1800, 226 years ago, and has no death date"}},
    {"MarriageAfterDeath",
     {{{0, "Tom Hill"},
       {Born, "1900-01-01"},
       {Died, "1940-01-01"},
       {Spouse, "Eve Hill"},
       {Start, "1941-06-01"}},
      {{0, "Eve Hill"}, {Spouse, "Tom Hill"}, {Start, "1941-06-01"}}},
     {"The marriage of Tom Hill and Eve Hill starts on 06/01/1941, after Tom Hill died on 01/01/1940"}},
};

// Without this line the table would not be run. The case name ends the test name, as in
// Family/FindingsTest.ListsEachFindingByKind/NamesAlike, which can be used to run one case alone.
INSTANTIATE_TEST_SUITE_P(Family, FindingsTest, testing::ValuesIn(CheckCases), caseName<CheckCase>);

// One finding mended, then what the file holds and what the check says afterwards.
struct MendCase {
    // Used as the end of the test name, under the same limits as the names of the check cases.
    const char* name;
    std::vector<Fields> rows;
    // The test mends the first finding of this kind, so if a family gives several of the kind, the
    // values expected afterwards must be those of the first. The other findings stay unmended.
    FindingKind kind;
    // name, position, value expected in the file after the mend
    std::vector<std::tuple<const char*, int, FieldValue>> after;
    friend void PrintTo(const MendCase& c, std::ostream* out) { *out << c.name; }
};

std::string mendCaseName(const testing::TestParamInfo<MendCase>& info)
{
    return info.param.name;
}

// Binds MendCase to the shared fixture, so GetParam() gives the family, the kind to mend and the
// fields to look at.
class MendTest : public FamilyCheckTest, public testing::WithParamInterface<MendCase>
{
};

// Goes the whole way for a single finding: check, take its steps, write them, compare the fields
// in the file, and check again from the start.
TEST_P(MendTest, WritesTheMissingSideAndTheCheckNoLongerFindsIt)
{
    fillAndOpen(GetParam().rows);
    // This check must live until the steps are written, since the iterator below points into its
    // list of findings.
    const FamilyCheck before(*FamilyDb, Today);
    // The lambda needs no capture because GetParam() is a static function of the parameter
    // interface.
    const auto found = std::find_if(before.findings().begin(), before.findings().end(),
                                    [](const Finding& f) { return f.kind == GetParam().kind; });
    // Stops the test when the family gives no finding of this kind; going on would dereference the
    // end of the list.
    ASSERT_NE(found, before.findings().end());
    // The text is taken before anything is written, to be looked for in the findings made
    // afterwards. It has no bracket with the mend, so the line would be recognised even if only
    // its mend had changed.
    const QString line = before.text(*found);
    // ApplyMends does the writing and gives back the changes it made. An empty result means that
    // nothing was changed, which would make the comparisons below meaningless.
    EXPECT_FALSE(ApplyMends(*FamilyDb, before.mendSteps(*found)).isEmpty());
    // An expected value of {} stands for an empty field. With it a case can show that a name was
    // added once only, or that the last place was cleared after later entries moved up.
    for (const auto& [name, position, value] : GetParam().after)
        EXPECT_EQ(stored(name, position), value) << name << " " << position;
    // Beyond the fields named in the case, the oracle must have nothing to list about the file as
    // a whole.
    EXPECT_EQ(joined(fileOracle(file.path())), "");
    // Only the mended line has to be gone. Others may stay: in ChildAfterTheLastChild, Bea Hill
    // has no record before or after the mend and is still reported as a name without one.
    EXPECT_FALSE(lines(FamilyCheck(*FamilyDb, Today)).join(u'\n').contains(line));
}

// RepeatedSpouseListedOnceWithTheOthersPeriods shows how dates follow names. Walter lists Ruth,
// Ann, Ruth and Eve. The second Ruth goes, so Eve moves from Spouse + 3 to Spouse + 2 and her end
// date from End + 6 to End + 4. Eve has no start date, so Start + 4, which held Ruth's 1950-01-01,
// must end up empty, and so must the places Eve left. If only the names moved, Eve would take over
// the period of the dropped entry.
const MendCase MendCases[] = {
    {"FatherAndMotherWhenBothListTheChild",
     {Walter,
      with({{0, "Ruth Hill"}}, {{Spouse, "Walter Hill"}, {Child, "Arthur Hill"}}),
      {{0, "Arthur Hill"}}},
     FindingKind::ChildWithoutParents,
     {{"Arthur Hill", Father, "Walter Hill"}, {"Arthur Hill", Mother, "Ruth Hill"}}},
    {"FatherAndMotherFromTheMothersSide",
     {{{0, "Ruth Hill"}, {Sex, "female"}, {Spouse, "Walter Hill"}, {Child, "Arthur Hill"}},
      {{0, "Walter Hill"}, {Child, "Arthur Hill"}},
      {{0, "Arthur Hill"}}},
     FindingKind::ChildWithoutParents,
     {{"Arthur Hill", Father, "Walter Hill"}, {"Arthur Hill", Mother, "Ruth Hill"}}},
    {"ChildAfterTheLastChild",
     {{{0, "Walter Hill"}, {Child, "Bea Hill"}}, Arthur},
     FindingKind::ParentWithoutChild,
     {{"Walter Hill", Child, "Bea Hill"},
      {"Walter Hill", Child + 1, "Arthur Hill"},
      {"Walter Hill", Child + 2, {}}}},
    {"SpouseWithTheSamePeriod",
     {{{0, "Walter Hill"}, {Spouse, "Ruth Hill"}, {Start, "1950-05-01"}, {End, "1960-02-03"}},
      {{0, "Ruth Hill"}, {Spouse, "Sam Ash"}, {Start, "1940-01-01"}}},
     FindingKind::SpouseOneSided,
     {{"Ruth Hill", Spouse, "Sam Ash"},
      {"Ruth Hill", Spouse + 1, "Walter Hill"},
      {"Ruth Hill", Start + 2, "1950-05-01"},
      {"Ruth Hill", End + 2, "1960-02-03"},
      {"Ruth Hill", Start, "1940-01-01"}}},
    {"SpouseWithoutDates",
     {{{0, "Walter Hill"}, {Spouse, "Ruth Hill"}}, {{0, "Ruth Hill"}}},
     FindingKind::SpouseOneSided,
     {{"Ruth Hill", Spouse, "Walter Hill"}, {"Ruth Hill", Start, {}}, {"Ruth Hill", End, {}}}},
    {"SiblingBack",
     {{{0, "Ann Hill"}, {Sibling, "Bob Hill"}}, {{0, "Bob Hill"}}},
     FindingKind::SiblingOneSided,
     {{"Bob Hill", Sibling, "Ann Hill"}}},
    {"SiblingsBothWays",
     {{{0, "Ann Hill"}, {Father, "Tom Hill"}, {Mother, "Eve Hill"}},
      {{0, "Bob Hill"}, {Father, "Tom Hill"}, {Mother, "Eve Hill"}, {Sibling, "Cy Hill"}}},
     FindingKind::SiblingsUnlisted,
     {{"Ann Hill", Sibling, "Bob Hill"},
      {"Bob Hill", Sibling, "Cy Hill"},
      {"Bob Hill", Sibling + 1, "Ann Hill"}}},
    {"RepeatedChildListedOnce",
     {{{0, "Walter Hill"},
       {Child, "Arthur Hill"},
       {Child + 1, "Bea Hill"},
       {Child + 2, "Arthur Hill"},
       {Child + 3, "Cy Hill"}}},
     FindingKind::ListedTwice,
     {{"Walter Hill", Child, "Arthur Hill"},
      {"Walter Hill", Child + 1, "Bea Hill"},
      {"Walter Hill", Child + 2, "Cy Hill"},
      {"Walter Hill", Child + 3, {}}}},
    {"RepeatedSpouseListedOnceWithTheOthersPeriods",
     {{{0, "Walter Hill"},
       {Spouse, "Ruth Hill"},
       {Start, "1950-01-01"},
       {Spouse + 1, "Ann Ash"},
       {Spouse + 2, "Ruth Hill"},
       {Start + 4, "1950-01-01"},
       {Spouse + 3, "Eve Ash"},
       {End + 6, "1990-01-01"}}},
     FindingKind::ListedTwice,
     {{"Walter Hill", Spouse + 2, "Eve Ash"},
      {"Walter Hill", Start + 4, {}},
      {"Walter Hill", End + 4, "1990-01-01"},
      {"Walter Hill", Spouse + 3, {}},
      {"Walter Hill", End + 6, {}},
      {"Walter Hill", Start, "1950-01-01"}}},
    {"NameAlikeReplacedEverywhere",
     {{{0, "William John  Brennan"}},
      {{0, "Ann Brennan"},
       {Father, "william john brennan"},
       {Mother, "Eve Brennan"},
       {Sibling, "william john brennan"}}},
     FindingKind::NamesAlike,
     {{"Ann Brennan", Father, "William John  Brennan"},
      {"Ann Brennan", Mother, "Eve Brennan"},
      {"Ann Brennan", Sibling, "William John  Brennan"}}},
};

// Gives the mend cases names through mendCaseName; the test runs once for each entry.
INSTANTIATE_TEST_SUITE_P(Family, MendTest, testing::ValuesIn(MendCases), mendCaseName);

// Walter's record lists everything, Ruth's only the children. Mend all takes two rounds.
const std::vector<Fields> EnteredFromOneSide{
    {{0, "Walter Hill"},
     {Sex, "Male"},
     {Spouse, "Ruth Hill"},
     {Start, "1950-05-01"},
     {Child, "Arthur Hill"},
     {Child + 1, "Bea Hill"}},
    {{0, "Ruth Hill"}, {Child, "Arthur Hill"}, {Child + 1, "Bea Hill"}},
    {{0, "Arthur Hill"}},
    {{0, "Bea Hill"}}};

// The second round is needed because a brother or sister can only be concluded from shared
// parents. Round one writes Ruth's spouse and the parents of Arthur and Bea; only then do the two
// children name the same couple, and round two lists them with each other.
TEST_F(FamilyCheckTest, MendAllCompletesAFamilyEnteredFromOneSide)
{
    fillAndOpen(EnteredFromOneSide);
    // The last argument says whether names alike are replaced; here they are not. value() throws
    // if Mend all gives no outcome, which fails the test.
    const QStringList changes = MendAll(*FamilyDb, Today, false).value().changes;
    // Five changes in the order of writing: three from the first round, then one for each side of
    // the pair of children.
    EXPECT_EQ(joined(changes),
              joined({"Ruth Hill: spouse Walter Hill added", "Arthur Hill: parents Walter Hill and Ruth Hill",
                      "Bea Hill: parents Walter Hill and Ruth Hill",
                      "Arthur Hill: brother or sister Bea Hill added",
                      "Bea Hill: brother or sister Arthur Hill added"}));
    // A fresh check of the file finds nothing more, so no third round would have had work to do.
    EXPECT_EQ(joined(lines(FamilyCheck(*FamilyDb, Today))), "");
    // Ruth had no marriage date of her own. The mend adds Walter to her record together with the
    // start date that his record gives for the marriage.
    EXPECT_EQ(stored("Ruth Hill", Start), "1950-05-01");
    EXPECT_EQ(joined(fileOracle(file.path())), "");
}

// Sets three things side by side: two records that contradict each other, a list without a free
// place, and one mend that can be made.
TEST_F(FamilyCheckTest, MendAllLeavesContradictionsAndFullListsAlone)
{
    // Walter's fifteen places are taken by Kid 0 to Kid 14, so Arthur cannot be added to them. Kid
    // 0 also has a record that names other parents, and the marriage starts in 1950 in one record
    // and in 1951 in the other.
    fillAndOpen({fifteenChildren({{0, "Walter Hill"}, {Spouse, "Ruth Hill"}, {Start, "1950-01-01"}}),
                 {{0, "Ruth Hill"}, {Spouse, "Walter Hill"}, {Start, "1951-01-01"}},
                 {{0, "Arthur Hill"}, {Father, "Walter Hill"}, {Mother, "Ruth Hill"}},
                 {{0, "Kid 0"}, {Father, "Tom Ash"}, {Mother, "Ann Ash"}}});
    // Arthur's two parents are weighed separately: Ruth's list has room and gets him, though
    // Walter's is full. Replacing names is allowed here, but this family has no names alike, so it
    // adds no change.
    EXPECT_EQ(joined(MendAll(*FamilyDb, Today, true).value().changes), "Ruth Hill: child Arthur Hill added");
    // Only chosen lines are looked for below, because the kids without records bring many lines of
    // their own that do not matter here.
    const QStringList left = lines(FamilyCheck(*FamilyDb, Today));
    // The two records disagree on who the parents are. Nothing in them says which is right, so
    // neither is changed.
    EXPECT_TRUE(left.contains(
        "Walter Hill lists Kid 0 as a child; Kid 0's record names Tom Ash and Ann Ash as parents"));
    // The periods are told as the records hold them, Walter's first; a missing end shows as a
    // question mark.
    EXPECT_TRUE(left.contains(
        "Walter Hill and Ruth Hill list each other as spouses with different periods: 01/01/1950 "
        "to ? and 01/01/1951 to ?"));
    // The finding that could be mended only on Ruth's side stays on Walter's, with the reason.
    EXPECT_TRUE(
        left.contains("Arthur Hill names Walter Hill as father; Walter Hill does not list Arthur Hill as a "
                      "child [not mended: Walter Hill's list is full]"));
}

// The name replaced as agreed is the child's only entry: the child is not added beside it as well. A
// list that holds two of the names alike is left for the user, since replacing would list one twice.
TEST_F(FamilyCheckTest, MendAllWithAReplacementListsEachChildOnce)
{
    // Two families show the two outcomes. Walter lists only "arthur hill", so replacing the name
    // gives him one entry. Tom lists both "bea ash" and "Bea Ash", so the same replacement would
    // leave him with Bea twice.
    fillAndOpen({{{0, "Walter Hill"}, {Sex, "Male"}, {Child, "arthur hill"}},
                 {{0, "Arthur Hill"}, {Father, "Walter Hill"}, {Mother, "Ruth Hill"}},
                 {{0, "Ruth Hill"}, {Child, "Arthur Hill"}},
                 {{0, "Tom Ash"}, {Child, "bea ash"}, {Child + 1, "Bea Ash"}},
                 {{0, "Bea Ash"}, {Father, "Tom Ash"}, {Mother, "Eve Ash"}}});
    // The reason is given before anything is mended, so the user can see why this group of names
    // stays.
    EXPECT_TRUE(lines(FamilyCheck(*FamilyDb, Today))
                    .contains("\"bea ash\", \"Bea Ash\": the same person [not mended: a record lists two of "
                              "these names, and would list one person twice]"));
    // One change is expected, not two. Before the replacement Walter also lacks "Arthur Hill" as a
    // child, but once the name is replaced that gap is closed, and a second change would mean that
    // the child had been added as well.
    EXPECT_EQ(joined(MendAll(*FamilyDb, Today, true).value().changes),
              "\"arthur hill\" replaced by \"Arthur Hill\" everywhere");
    EXPECT_EQ(stored("Walter Hill", Child), "Arthur Hill");
    // The second place is still empty, so Arthur was not written beside the replaced name.
    EXPECT_EQ(stored("Walter Hill", Child + 1), std::nullopt);
    // Both of Tom's entries are as they were entered, in the same order and with their own use of
    // capitals.
    EXPECT_EQ(stored("Tom Ash", Child), "bea ash");
    EXPECT_EQ(stored("Tom Ash", Child + 1), "Bea Ash");
    EXPECT_EQ(joined(fileOracle(file.path())), "");
}

// Without the replacements, a list holding another form of a name is not given the name beside it.
TEST_F(FamilyCheckTest, MendAllWithoutReplacementsAddsNoSecondFormOfAName)
{
    // Two kinds of mend are held back here: a child missing from the parent's list, and a pair of
    // brothers and sisters with the same parents. Both lists already hold the person under a name
    // that differs only in its capitals.
    fillAndOpen({{{0, "Tom Ash"}, {Sex, "Male"}, {Child, "kid ash"}},
                 {{0, "Kid Ash"}, {Father, "Tom Ash"}},
                 {{0, "Bo Ray"}, {Father, "Al Ray"}, {Mother, "Di Ray"}, {Sibling, "cy ray"}},
                 {{0, "Cy Ray"}, {Father, "Al Ray"}, {Mother, "Di Ray"}}});
    // Replacements were not agreed to, so the lists keep the other form, and nothing can be added
    // beside it. No change is left to make.
    EXPECT_EQ(joined(MendAll(*FamilyDb, Today, false).value().changes), "");
    EXPECT_EQ(stored("Tom Ash", Child + 1), std::nullopt);
    EXPECT_EQ(stored("Bo Ray", Sibling + 1), std::nullopt);
    // Cy's own list is empty and could take Bo, but Bo's list holds "cy ray". The pair is left
    // alone on both sides, not written on one side only.
    EXPECT_EQ(stored("Cy Ray", Sibling), std::nullopt);
}

// A list that is full takes no more names: the line says whose, and Mend all leaves the family as it is.
TEST_F(FamilyCheckTest, FullListsAreReportedNotMended)
{
    // These three rows are built by loops, since each needs a list filled to its last place.
    Fields ruth{{0, "Ruth Hill"}}, bob{{0, "Bob Hill"}},
        kidA{{0, "Kid A"}, {Father, "Tom Ash"}, {Mother, "Eve Ash"}};
    // Five spouses fill positions 11 to 15; the next position, 16, is already the start date of
    // the first marriage.
    for (int i = 0; i < 5; ++i)
        ruth.push_back({Spouse + i, QStringLiteral("Wed %1").arg(i)});
    // Fifteen names fill positions 43 to 57 of both Bob and Kid A. Those names have no records
    // here, so they add findings of their own but no mends.
    for (int i = 0; i < 15; ++i) {
        bob.push_back({Sibling + i, QStringLiteral("Sib %1").arg(i)});
        kidA.push_back({Sibling + i, QStringLiteral("Sib %1").arg(i)});
    }
    // Each full list is met by someone who should be on it: Walter for Ruth's spouses, Ann for
    // Bob's brothers and sisters, and Kid B, who has the same parents as Kid A.
    fillAndOpen({{{0, "Walter Hill"}, {Spouse, "Ruth Hill"}},
                 ruth,
                 {{0, "Ann Hill"}, {Sibling, "Bob Hill"}},
                 bob,
                 kidA,
                 {{0, "Kid B"}, {Father, "Tom Ash"}, {Mother, "Eve Ash"}}});
    // Makes a fresh check at each call and keeps the lines that give a reason for not being
    // mended. This drops the many lines about names without a record, and the same question can be
    // asked before and after Mend all.
    const auto notMended = [&] {
        return lines(FamilyCheck(*FamilyDb, Today)).filter(QStringLiteral("[not mended"));
    };
    // For the pair of children the reason names Kid A, whose list is full, although Kid B's has
    // room.
    const QStringList expected{
        "Walter Hill lists Ruth Hill as a spouse; Ruth Hill does not list Walter Hill [not mended: Ruth "
        "Hill's list is full]",
        "Ann Hill lists Bob Hill as a brother or sister; Bob Hill does not list Ann Hill [not mended: Bob "
        "Hill's list is full]",
        "Kid A and Kid B, both children of Tom Ash and Eve Ash, do not list each other as brothers and "
        "sisters [not mended: Kid A's list is full]"};
    EXPECT_EQ(joined(notMended()), joined(expected));
    // The whole row is kept, not only the list, so a change anywhere in Kid B's record would be
    // seen.
    const std::vector<FieldValue> before = file.row(rowidOf("Kid B"));
    EXPECT_EQ(joined(MendAll(*FamilyDb, Today, true).value().changes), "");
    // The same lines must come back after Mend all, with the same reasons.
    EXPECT_EQ(joined(notMended()), joined(expected));
    // Kid B could have taken Kid A into an empty list. The row must be the same as before, since a
    // pair is not written from one side when the other side has no place.
    EXPECT_EQ(file.row(rowidOf("Kid B")), before);
    // The last of Ruth's five places still holds its name, so Walter was not written over it.
    EXPECT_EQ(stored("Ruth Hill", Spouse + 4), "Wed 4");
}

// The pass over the records shared among threads finds what one thread finds, in the same order: a
// family of 30,000 with shared names, names no record bears mentioned from far apart, one-sided
// relations, repeats and dates in conflict, so that every run of records holds some of each.
TEST_F(FamilyCheckTest, ThreadsFindWhatOneThreadFinds)
{
    // Names repeat after 25,000, so P0 to P4999 are borne by two records each. Fathers run up to
    // P30999, so those from P25000 on have no record, and no mother Q0 to Q499 has one; each Q
    // name is mentioned by 60 records lying 500 apart. Every fifth record repeats its first
    // brother or sister in the second place, and every eleventh has a death in 1700, before any of
    // the births from 1800 on.
    file.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 29999) "
        "INSERT INTO Individual (Name, Sex, BirthDay, DeathDay, Father, Mother, Spouse1, Child1, "
        "Sibling1, Sibling2) SELECT 'P' || (i % 25000), CASE i % 3 WHEN 0 THEN 'Male' WHEN 1 THEN "
        "'Female' END, printf('%04d-01-01', 1800 + i % 300), CASE i % 11 WHEN 0 THEN '1700-01-01' END, "
        "'P' || (i * 7 % 31000), 'Q' || (i % 500), 'P' || ((i + 1) % 25000), 'P' || (i * 13 % 27000), "
        "'P' || ((i + 3) % 30000), CASE i % 5 WHEN 0 THEN 'P' || ((i + 3) % 30000) END FROM n"));
    open();
    // The empty third argument stands for no progress reports, and the last is the number of
    // threads. The run with one thread gives the list that the other run is measured against.
    const QStringList one = lines(FamilyCheck(*FamilyDb, Today, {}, 1));
    // 30,000 records do not divide evenly by 7, so the threads cannot all get runs of the same
    // length. The check is kept in a variable because its findings are read again below.
    const FamilyCheck shared(*FamilyDb, Today, {}, 7);
    // Guards the comparison: two empty or very short lists would also be equal, and would show
    // nothing about threads.
    EXPECT_GT(one.size(), 30000);
    // Compares the order as well as the content, so results put together in the order in which the
    // threads happened to finish would fail.
    EXPECT_EQ(joined(lines(shared)), joined(one));
    // Collects which kinds occur, to make sure that the equal lists really contain the kinds the
    // family was made for.
    std::set<FindingKind> kinds;
    for (const Finding& f : shared.findings())
        kinds.insert(f.kind);
    // The kind is printed as a number on failure, so the one that the generated family failed to
    // produce can be told.
    for (const FindingKind kind :
         {FindingKind::NameWithoutRecord, FindingKind::SameName, FindingKind::ListedTwice,
          FindingKind::DeathBeforeBirth, FindingKind::SpouseOneSided, FindingKind::ParentWithoutChild})
        EXPECT_TRUE(kinds.count(kind)) << static_cast<int>(kind);
}

// A family of 40,000 in which every other record lists the next as a brother or sister, one-sided.
TEST_F(FamilyCheckTest, ProgressRisesThroughEveryStageOfABigFamily)
{
    // Each even record P0, P2, up to P39998 names the odd record after it, and the odd ones name
    // no one. That makes 20,000 one-sided relations. With no parents, spouses or children in the
    // family, mending them cannot lead to further mends.
    file.exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39999) "
                       "INSERT INTO Individual (Name, Sibling1) SELECT 'P' || i, "
                       "CASE i % 2 WHEN 0 THEN 'P' || (i + 1) END FROM n"));
    open();
    // Takes down every value reported, in thousandths of the work.
    std::vector<int> checked;
    // The check itself is thrown away; only the values it reports while it is made are of interest
    // here.
    FamilyCheck(*FamilyDb, Today, [&](int permille) { checked.push_back(permille); });
    // At least four reports are asked for, so that a check which tells only its start and its end
    // would fail.
    EXPECT_GE(checked.size(), 4u);
    // Equal neighbours are allowed, a step back is not.
    EXPECT_TRUE(std::is_sorted(checked.begin(), checked.end()));
    EXPECT_EQ(checked.back(), 1000);

    // Each stage in turn, rising within it to its end: brothers and sisters added make no new mends, so
    // one round is all, and the family is checked once more for the findings it leaves.
    std::vector<std::pair<std::pair<MendStage, int>, std::vector<int>>> stages;
    // The outer pair holds a stage with its round, the vector the values reported in it. Returning
    // true lets Mend all go on.
    const auto changes = MendAll(*FamilyDb, Today, false, [&](MendStage stage, int round, int permille) {
        // A new entry is opened whenever the stage or the round differs from the last call. If
        // Mend all went back to an earlier stage, that would appear as an extra entry and break
        // the expected order. The test for empty comes first because back() must not be called on
        // an empty vector.
        if (stages.empty() || stages.back().first != std::pair(stage, round))
            stages.push_back({{stage, round}, {}});
        stages.back().second.push_back(permille);
        return true;
    });
    ASSERT_TRUE(changes);
    // One change for each of the 20,000 relations recorded on one side.
    EXPECT_EQ(changes->total, 20000);
    // The second round has a check but no writing, because that check finds nothing more to mend.
    const std::vector<std::pair<MendStage, int>> order{
        {MendStage::Checking, 1}, {MendStage::Writing, 1}, {MendStage::Checking, 2}};
    // The sizes must agree before the loop and the lines after it index both lists.
    ASSERT_EQ(stages.size(), order.size());
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const std::vector<int>& values = stages[i].second;
        EXPECT_EQ(stages[i].first, order[i]) << i;
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << i;
        // Each stage starts from 0 and reaches 1000 by itself; the value does not run on from one
        // stage to the next.
        EXPECT_EQ(values.front(), 0) << i;
        EXPECT_EQ(values.back(), 1000) << i;
    }
    // Writing 20,000 steps is told some times over, not once a step.
    EXPECT_GE(stages[1].second.size(), 4u);
    // An upper limit keeps reports rare: one for each step would mean 20,000 calls here.
    EXPECT_LE(stages[1].second.size(), 20u);
}

// The findings Mend all gives back are found on what it wrote, without reading the family again: they
// must be what a fresh check of the file finds, in the same order.
struct AfterCase {
    const char* name;
    std::vector<Fields> rows;
    const char* sql; // more rows, or nullptr
    friend void PrintTo(const AfterCase& c, std::ostream* out) { *out << c.name; }
};

// Brings AfterCase to the shared fixture for the comparison of the two ways of checking.
class MendAllFindingsTest : public FamilyCheckTest, public testing::WithParamInterface<AfterCase>
{
};

// Compares two ways to the same findings: the check that Mend all hands back, carried along with
// its own changes, and a check made anew from the file.
TEST_P(MendAllFindingsTest, AreWhatAFreshCheckFinds)
{
    // The rows are added here and not by fillAndOpen, since the SQL rows must also be in the file
    // before the family is opened.
    for (const Fields& row : GetParam().rows)
        file.addRow(row);
    // A null pointer means that the rows above are the whole family; no statement is run then.
    if (GetParam().sql) file.exec(QString::fromUtf8(GetParam().sql));
    open();
    const std::optional<MendOutcome> outcome = MendAll(*FamilyDb, Today, false);
    // Both are needed below: an outcome, and a check within it. The second is tested only if the
    // first is there.
    ASSERT_TRUE(outcome && outcome->check);
    // If nothing had been changed, the check handed back would only be the first one, and
    // comparing it would prove nothing about following the changes.
    EXPECT_GT(outcome->total, 0);
    // The check must count as matching the file after Mend all's own writing, otherwise it could
    // not be used further without reading the family again.
    EXPECT_TRUE(outcome->check->current(*FamilyDb));
    EXPECT_EQ(joined(lines(*outcome->check)), joined(lines(FamilyCheck(*FamilyDb, Today))));
}

// The order of these cases matters: the test of moved periods takes RepeatsDropped by its number,
// 3, so a new case should go behind it or that number must change. In NamesMetEarlier the mend
// puts Bob Ray into the very first record; a fresh check then reads his name before Cy Day's,
// although before the mend it was the other way round.
const AfterCase AfterCases[] = {
    // Two rounds: the parents, then the children of the couple.
    {"TwoRounds", EnteredFromOneSide, nullptr},
    // Bob Ray is added to the first record's brothers and sisters, so a fresh reading meets his name
    // before Cy Day's: the groups of names alike follow.
    {"NamesMetEarlier",
     {{{0, "Al Ash"}},
      {{0, "Cy Day"}},
      {{0, "Gus Hay"}, {Child, "cy day"}, {Child + 1, "bob ray"}},
      {{0, "Bob Ray"}, {Sibling, "Al Ash"}}},
     nullptr},
    // Walter's third child comes into sight once his second place is filled.
    {"NamesAfterAnEmptySlot",
     {{{0, "Walter Hill"}, {Sex, "Male"}, {Child, "Arthur Hill"}, {Child + 2, "Zed Hill"}},
      {{0, "Arthur Hill"}, {Father, "Walter Hill"}, {Mother, "Ruth Hill"}},
      {{0, "Bea Hill"}, {Father, "Walter Hill"}, {Mother, "Ruth Hill"}},
      {{0, "Ann Lee"}, {Spouse, "Sam Lee"}, {Spouse + 2, "Tom Ray"}},
      {{0, "Sam Lee"}, {Spouse, "Eve Lee"}},
      {{0, "Eve Lee"}, {Spouse, "Sam Lee"}, {Spouse + 1, "Ann Lee"}, {Spouse + 2, "Sam Lee"}}},
     nullptr},
    // A spouse listed twice with a period the date test reads, and one after it that moves up.
    {"RepeatsDropped",
     {{{0, "Ann Lee"},
       {Spouse, "Sam Lee"},
       {Start, "5/1/1950"},
       {Spouse + 1, "Sam Lee"},
       {Start + 2, "5/1/1950"},
       {Spouse + 2, "Tom Ray"},
       {Start + 4, "6/2/1960"},
       {End + 4, "not a date"},
       {Child, "Kid Lee"},
       {Child + 1, "Kid Lee"}},
      {{0, "Sam Lee"}, {Spouse, "Ann Lee"}},
      {{0, "Tom Ray"}},
      {{0, "Kid Lee"}, {Father, "Sam Lee"}, {Mother, "Ann Lee"}}},
     nullptr},
    // A large family of shared names, names no record bears, one-sided relations, repeats and dates.
    {"Mixed",
     {},
     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
     "INSERT INTO Individual (Name, Sex, BirthDay, DeathDay, Father, Mother, Spouse1, Spouse1Start, Child1, "
     "Child2, Sibling1, Sibling2) SELECT 'P' || (i % 2500), CASE i % 3 WHEN 0 THEN 'Male' WHEN 1 THEN "
     "'Female' END, printf('%04d-01-01', 1800 + i % 300), CASE i % 11 WHEN 0 THEN '1700-01-01' END, "
     "CASE WHEN i % 4 > 0 THEN 'P' || (i * 7 % 3100) END, CASE WHEN i % 4 > 0 THEN 'p' || (i % 50) END, "
     "'P' || ((i + 1) % 2500), CASE i % 3 WHEN 0 THEN '1850-06-01' END, 'P' || (i * 13 % 2700), "
     "CASE i % 7 WHEN 0 THEN 'P' || (i * 13 % 2700) END, 'P' || ((i + 3) % 3000), "
     "CASE i % 5 WHEN 0 THEN 'P' || ((i + 3) % 3000) END FROM n"},
};

// Runs the comparison once for each case above; caseName is used again, as AfterCase also has a
// name.
INSTANTIATE_TEST_SUITE_P(Family, MendAllFindingsTest, testing::ValuesIn(AfterCases), caseName<AfterCase>);

// The texts that move up with a spouse are the ones stored, and names after an empty slot stay.
TEST_F(FamilyCheckTest, MendAllMovesStoredPeriodsAndKeepsNamesAfterAGap)
{
    // The fourth case is RepeatsDropped: Ann Lee lists Sam Lee twice with the same start, then Tom
    // Ray with a date in another form and an end that is no date at all.
    fillAndOpen(AfterCases[3].rows);
    // Child4 is position Child + 3. Ann's children are then Kid Lee, Kid Lee, an empty place and
    // Hid Lee, so the repeated child is followed by a gap and a name behind it.
    file.exec(QStringLiteral("UPDATE Individual SET Child4 = 'Hid Lee' WHERE Name = 'Ann Lee'"));
    // Opened again, because the row was changed after fillAndOpen had already opened the family.
    open();
    ASSERT_TRUE(MendAll(*FamilyDb, Today, false));
    // Sam's second entry is dropped, which it may be because both entries have the same period.
    // Tom moves up from the third place to the second.
    EXPECT_EQ(stored("Ann Lee", Spouse + 1), "Tom Ray");
    // The date moves from Start + 4 to Start + 2 as the text that was entered. If it were read as
    // a date and written anew, it could come out in another form.
    EXPECT_EQ(stored("Ann Lee", Start + 2), "6/2/1960");
    // A text that cannot be read as a date moves along too and is not lost.
    EXPECT_EQ(stored("Ann Lee", End + 2), "not a date");
    // Tom's old place is cleared, so that he is not listed twice himself.
    EXPECT_EQ(stored("Ann Lee", Spouse + 2), std::nullopt);
    // The entry that stays is Sam's first one, with its own start date untouched.
    EXPECT_EQ(stored("Ann Lee", Start), "5/1/1950");
    // The second Kid Lee is gone, and Hid Lee was not pulled forward into its place.
    EXPECT_EQ(stored("Ann Lee", Child + 1), std::nullopt);
    // The name behind the gap is still at its old position. Rewriting the list only up to the
    // first empty place, and clearing the rest, would have deleted it.
    EXPECT_EQ(stored("Ann Lee", Child + 3), "Hid Lee");
}

// The point at which Mend all is told to stop: a stage together with its round, as the progress
// reports give them.
struct CancelCase {
    const char* name;
    MendStage stage;
    int round;
    friend void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }
};

// Brings CancelCase to the shared fixture, so GetParam() names the stage and round to stop in.
class CancelMendAllTest : public FamilyCheckTest, public testing::WithParamInterface<CancelCase>
{
};

// Cancelled part way through a stage, when some changes are written in every case.
TEST_P(CancelMendAllTest, LeavesTheFileAsItWas)
{
    fillAndOpen(EnteredFromOneSide);
    // Reads the four records of the family as the file holds them. It is a lambda because it is
    // needed before and after the cancelled run.
    const auto rows = [&] {
        std::vector<std::vector<FieldValue>> all;
        for (const char* name : {"Walter Hill", "Ruth Hill", "Arthur Hill", "Bea Hill"})
            all.push_back(file.row(rowidOf(name)));
        return all;
    };
    // In SQLite the cache size belongs to the connection and not to the file, so rolling back a
    // transaction does not restore it. It has to be compared separately from the rows.
    const auto cacheSize = [] { return FamilyDb->sql().execAndGet("PRAGMA cache_size").getInt(); };
    const auto before = rows();
    const int cache = cacheSize();
    bool cancelled = false;
    // A cancelled run gives no outcome at all, not one that lists the changes made so far.
    EXPECT_FALSE(MendAll(*FamilyDb, Today, false, [&](MendStage stage, int round, int permille) {
        // Stops at the first report above 0 in the chosen stage, so the stage has begun its work.
        // The flag is set anew at each call and not kept, so it is still true afterwards only if
        // no later call reported another stage or round.
        cancelled = stage == GetParam().stage && round == GetParam().round && permille > 0;
        return !cancelled;
    }));
    // Shows that the chosen stage was really reached. Without this a run that failed for another
    // reason would pass as cancelled.
    EXPECT_TRUE(cancelled);
    // In the cases of the second round, the first round has already written Ruth's spouse and the
    // children's parents. Those changes must be gone as well, not only those of the round that was
    // stopped.
    EXPECT_EQ(rows(), before);
    // Whatever Mend all sets on the connection for its own work must be put back on the cancelled
    // path too.
    EXPECT_EQ(cacheSize(), cache);
    EXPECT_EQ(joined(fileOracle(file.path())), "");
    // The connection is as it was too: Mend all runs to its end afterwards.
    EXPECT_EQ(MendAll(*FamilyDb, Today, false).value().total, 5);
}

// The check of the first round is not among the cases, because nothing has been written by then
// and there would be nothing to take back.
INSTANTIATE_TEST_SUITE_P(Stages, CancelMendAllTest,
                         testing::Values(CancelCase{"WritingRound1", MendStage::Writing, 1},
                                         CancelCase{"CheckingRound2", MendStage::Checking, 2},
                                         CancelCase{"WritingRound2", MendStage::Writing, 2}),
                         caseName<CancelCase>);

// What happens to the family between making a check and handing it to Mend all, and what must
// follow from it.
struct CheckedCase {
    const char* name;
    // Changes the family after the check was made: through this connection, or another program's.
    std::function<void(FamilyFile&)> change;
    // True if Mend all is to work from the check it was given, false if it must read the family
    // itself.
    bool checkTaken;
    // The changes expected, in the order of writing.
    std::vector<const char*> changes;
};

// Names the case in failure messages, in place of the bytes of a struct that holds a function.
void PrintTo(const CheckedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Brings CheckedCase to the shared fixture; the change is carried out by the test after the check
// is made.
class MendAllCheckedTest : public FamilyCheckTest, public testing::WithParamInterface<CheckedCase>
{
};

// A check handed to Mend all spares it reading the family again, but only while the file is as the
// check read it: the mends of a check made before Bea was taken out of her parents' lists would give
// her those parents again.
const char* const UnlistBea = "UPDATE Individual SET Child2 = NULL WHERE Name IN ('Walter Hill', 'Ruth Hill')";
// The same five changes that the family entered from one side needs when no check is handed over:
// taking the check must not alter the result.
const std::vector<const char*> WholeFamily{
    "Ruth Hill: spouse Walter Hill added", "Arthur Hill: parents Walter Hill and Ruth Hill",
    "Bea Hill: parents Walter Hill and Ruth Hill", "Arthur Hill: brother or sister Bea Hill added",
    "Bea Hill: brother or sister Arthur Hill added"};
// With Bea gone from both lists, nothing connects her record to the others. Her parents drop out,
// and with them both lines that make her and Arthur brother and sister.
const std::vector<const char*> WithoutBea{"Ruth Hill: spouse Walter Hill added",
                                          "Arthur Hill: parents Walter Hill and Ruth Hill"};

// Tells from the progress reports whether the family was read again, and from the changes whether
// the mends fit the file as it is now.
TEST_P(MendAllCheckedTest, TakesTheCheckOnlyWhileTheFileIsAsItRead)
{
    fillAndOpen(EnteredFromOneSide);
    // Held by a unique_ptr because Mend all takes the check over; after the call the pointer here
    // is empty and must not be used.
    auto checked = std::make_unique<FamilyCheck>(*FamilyDb, Today);
    // The case without a change has an empty function, and calling an empty std::function throws.
    if (GetParam().change) GetParam().change(file);
    bool firstRead = false;
    // No replacements are asked for; the last argument hands over the check.
    const auto changes = MendAll(
        *FamilyDb, Today, false,
        [&](MendStage stage, int round, int permille) {
            // Progress above 0 in the first round's check is taken as the sign that the family was
            // read. A bare report of 0 does not count, and once the flag is set it stays set.
            firstRead = firstRead || (stage == MendStage::Checking && round == 1 && permille > 0);
            return true;
        },
        std::move(checked));
    ASSERT_TRUE(changes);
    // The two are opposites: a check that was taken spares the first reading, one that was refused
    // makes it necessary.
    EXPECT_EQ(!firstRead, GetParam().checkTaken);
    // The table holds plain C strings, which are turned into a QStringList here to be joined like
    // the other lists.
    QStringList expected;
    for (const char* line : GetParam().changes)
        expected << QString::fromUtf8(line);
    // In the changed cases this is the real proof: mends from the old check would also contain a
    // line that gives Bea parents.
    EXPECT_EQ(joined(changes->changes), joined(expected));
    // The family is complete in every case, since a Bea whom no one lists and who names no one
    // gives no finding either.
    EXPECT_EQ(joined(lines(FamilyCheck(*FamilyDb, Today))), "");
}

// The two changed cases run the same statement over different connections. SQLite's data_version
// changes for commits made by other connections but not for those of the connection that asks, so
// a test of that value alone would miss the change made here.
INSTANTIATE_TEST_SUITE_P(
    Family, MendAllCheckedTest,
    testing::Values(CheckedCase{"Unchanged", {}, true, WholeFamily},
                    CheckedCase{"ChangedHere", [](FamilyFile&) { FamilyDb->sql().exec(UnlistBea); }, false,
                                WithoutBea},
                    CheckedCase{"ChangedByAnotherProgram",
                                [](FamilyFile& f) { f.exec(QString::fromUtf8(UnlistBea)); }, false, WithoutBea}),
    caseName<CheckedCase>);

// Names count as alike when their keys are equal, so these lines set how far two spellings may
// differ and still mean one person.
TEST(NameKeyTest, FoldsCaseAccentsAndBlanks)
{
    // Blanks at both ends are dropped, and the two between John and Brennan become one.
    EXPECT_EQ(NameKey("  William John  Brennan "), "william john brennan");
    // A tab counts as a blank, and the accent goes from the small and the capital letter alike.
    EXPECT_EQ(NameKey("Zoë\tBRONTË"), "zoe bronte");
    // The key does not go by sound or by similar spelling: one letter more makes another name.
    // Names that only sound alike are a finding of their own, with no mend.
    EXPECT_NE(NameKey("Ann Lee"), NameKey("Anne Lee"));
}

} // namespace
