// Mends against a separate reading of the family in SQL alone: for every planted family, what one round
// of mends adds must be exactly what the SQL reading says the records make certain, and Mend all, round
// after round, only what that reading makes certain in turn. A list with a name after an empty slot is
// left as it is.
#include "familycheck.h"
#include "familycheckmend.h"
#include "fixture.h"
#include "history.h"
#include "tabledump.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <set>
#include <tuple>

namespace
{

using Fields = std::vector<std::pair<int, FieldValue>>;
const QDate Today(2026, 6, 15);
constexpr int Sex = 1, Born = 2, Father = 7, Mother = 8, Spouse = 11, Start = 16, End = 17, Child = 27,
              Sibling = 43;

// A relative written into a list ('s' spouse, 'c' child, 'b' brother or sister), or the parents set
// ('p', "father|mother").
using Entry = std::tuple<long long, char, std::string>;

std::string slotsView()
{
    std::string sql = "CREATE TEMP VIEW slots AS ";
    const auto part = [&](const char* column, char rel, int count) {
        for (int i = 1; i <= count; ++i) {
            if (sql.back() != ' ') sql += " UNION ALL ";
            sql += "SELECT rowid AS id, '" + std::string(1, rel) + "' AS rel, " + column + std::to_string(i) +
                   " AS name FROM Individual WHERE " + column + std::to_string(i) + " IS NOT NULL";
        }
    };
    part("Spouse", 's', 5);
    part("Child", 'c', 15);
    part("Sibling", 'b', 15);
    return sql;
}

// What the records make certain, read with SQL: the other side of a relation whose both ends are the
// only records of their names, with room in the list and no loop; brothers and sisters of a couple
// whose names are each borne once (never the import's "Unknown"); a child's parents when exactly two
// records list it, one lists the other as a spouse, and their Sex tells them apart: Male and Female,
// or one of them and nothing recorded.
const char* const Certain = R"(
WITH person AS (SELECT rowid AS id, Name, lower(trim(coalesce(Sex, ''))) AS sex, Father, Mother
                FROM Individual),
solo AS (SELECT Name, min(rowid) AS id FROM Individual GROUP BY Name
         HAVING count(*) = 1 AND trim(Name) <> ''),
shared AS (SELECT Name FROM Individual GROUP BY Name HAVING count(*) > 1),
listed AS (SELECT id, rel, count(*) AS n FROM slots GROUP BY id, rel),
back AS (
  SELECT p.id, 'c' AS rel, c.Name AS name FROM person c JOIN solo sc ON sc.Name = c.Name
    JOIN solo sp ON sp.Name IN (c.Father, c.Mother) JOIN person p ON p.id = sp.id
  WHERE p.id <> c.id AND coalesce(p.Father, '') <> c.Name AND coalesce(p.Mother, '') <> c.Name
    AND NOT EXISTS (SELECT 1 FROM slots WHERE id = p.id AND rel = 'c' AND name = c.Name)
    AND coalesce((SELECT n FROM listed WHERE id = p.id AND rel = 'c'), 0) < 15
  UNION
  SELECT b.id, s.rel, a.Name FROM slots s JOIN person a ON a.id = s.id JOIN solo sa ON sa.Name = a.Name
    JOIN solo sb ON sb.Name = s.name JOIN person b ON b.id = sb.id
  WHERE s.rel IN ('s', 'b') AND b.id <> a.id
    AND NOT EXISTS (SELECT 1 FROM slots WHERE id = b.id AND rel = s.rel AND name = a.Name)
    AND coalesce((SELECT n FROM listed WHERE id = b.id AND rel = s.rel), 0) < (CASE s.rel WHEN 's' THEN 5 ELSE 15 END)),
pair AS (
  SELECT x.id AS xi, y.id AS yi, x.Name AS xn, y.Name AS yn, x.Father AS f, x.Mother AS m
  FROM person x JOIN person y ON x.Father = y.Father AND x.Mother = y.Mother AND x.id < y.id
  WHERE x.Name <> y.Name AND trim(x.Father) <> '' AND trim(x.Mother) <> ''
    AND NOT (x.Father = 'Unknown' AND x.Father NOT IN (SELECT Name FROM Individual))
    AND NOT (x.Mother = 'Unknown' AND x.Mother NOT IN (SELECT Name FROM Individual))
    AND NOT EXISTS (SELECT 1 FROM slots WHERE id = x.id AND rel = 'b' AND name = y.Name)
    AND NOT EXISTS (SELECT 1 FROM slots WHERE id = y.id AND rel = 'b' AND name = x.Name)),
need AS (SELECT f, m, id, count(*) AS n FROM (SELECT f, m, xi AS id FROM pair UNION ALL SELECT f, m, yi FROM pair)
         GROUP BY f, m, id),
unsure AS (
  SELECT f, m FROM need WHERE n + coalesce((SELECT n FROM listed WHERE listed.id = need.id AND rel = 'b'), 0) > 15
  UNION SELECT f, m FROM pair WHERE xn NOT IN (SELECT Name FROM solo) OR yn NOT IN (SELECT Name FROM solo)
     OR f IN (SELECT Name FROM shared) OR m IN (SELECT Name FROM shared)),
brothers AS (
  SELECT xi AS id, 'b' AS rel, yn AS name FROM pair WHERE (f, m) NOT IN (SELECT f, m FROM unsure)
  UNION SELECT yi, 'b', xn FROM pair WHERE (f, m) NOT IN (SELECT f, m FROM unsure)),
lister AS (SELECT DISTINCT s.name AS child, p.id, p.Name, p.sex FROM slots s JOIN person p ON p.id = s.id
           WHERE s.rel = 'c'),
parents AS (
  SELECT DISTINCT c.id, 'p' AS rel,
         CASE WHEN a.sex = 'male' OR q.sex = 'female' THEN a.Name ELSE q.Name END || '|' ||
         CASE WHEN a.sex = 'male' OR q.sex = 'female' THEN q.Name ELSE a.Name END AS name
  FROM person c JOIN solo sc ON sc.Name = c.Name JOIN lister a ON a.child = c.Name
    JOIN lister q ON q.child = c.Name AND q.id <> a.id
  WHERE c.Father IS NULL AND c.Mother IS NULL AND (SELECT count(*) FROM lister WHERE child = c.Name) = 2
    AND a.Name IN (SELECT Name FROM solo) AND q.Name IN (SELECT Name FROM solo)
    AND a.sex IN ('', 'male', 'female') AND q.sex IN ('', 'male', 'female') AND q.sex <> a.sex
    AND EXISTS (SELECT 1 FROM slots WHERE id = a.id AND rel = 's' AND name = q.Name))
SELECT * FROM back UNION SELECT * FROM brothers UNION SELECT * FROM parents
)";

std::set<Entry> rows(SQLite::Database& db, const char* sql)
{
    std::set<Entry> out;
    SQLite::Statement q(db, sql);
    while (q.executeStep())
        out.emplace(q.getColumn(0).getInt64(), q.getColumn(1).getString().at(0), q.getColumn(2).getString());
    return out;
}

// Every entry of every list, and the parents of each record that has them.
std::set<Entry> entries(SQLite::Database& db)
{
    return rows(db, "SELECT id, rel, name FROM slots UNION SELECT rowid, 'p', Father || '|' || Mother "
                    "FROM Individual WHERE Father IS NOT NULL OR Mother IS NOT NULL");
}

std::string shown(const std::set<Entry>& set)
{
    std::string out;
    for (const auto& [id, rel, name] : set)
        out += std::to_string(id) + " " + rel + " " + name + "\n";
    return out;
}

using Lists = std::set<std::pair<long long, char>>;

// The lists that hold a name after an empty slot: the mends leave them alone, as the name may be among
// the ones that nothing shows.
Lists gapped(SQLite::Database& db)
{
    Lists out;
    for (const auto& [column, rel, count] :
         {std::tuple{"Spouse", 's', 5}, {"Child", 'c', 15}, {"Sibling", 'b', 15}}) {
        std::string sql = "SELECT rowid";
        for (int i = 1; i <= count; ++i)
            sql += std::string(", ") + column + std::to_string(i);
        SQLite::Statement q(db, sql + " FROM Individual");
        while (q.executeStep()) {
            bool empty = false;
            for (int i = 1; i <= count; ++i) {
                if (q.isColumnNull(i))
                    empty = true;
                else if (empty)
                    out.emplace(q.getColumn(0).getInt64(), rel);
            }
        }
    }
    return out;
}

struct Planted {
    const char* name;
    std::vector<Fields> rows;
    std::size_t certain; // how many entries the SQL reading finds certain
};

void PrintTo(const Planted& p, std::ostream* os)
{
    *os << p.name;
}

class MendOracleTest : public FamilyTest, public testing::WithParamInterface<Planted>
{
};

TEST_P(MendOracleTest, MendsExactlyWhatTheRecordsMakeCertain)
{
    for (const Fields& row : GetParam().rows)
        file.addRow(row);
    open();
    SQLite::Database oracle(file.path().toStdString(), SQLite::OPEN_READONLY);
    oracle.exec(slotsView());
    std::set<Entry> certain = rows(oracle, Certain);
    EXPECT_EQ(certain.size(), GetParam().certain) << shown(certain);
    const Lists left = gapped(oracle);
    std::erase_if(certain, [&](const Entry& e) { return left.count({std::get<0>(e), std::get<1>(e)}) > 0; });
    const std::set<Entry> before = entries(oracle);

    ApplyMends(*FamilyDb, FamilyCheck(*FamilyDb, Today).allMendSteps(false));
    std::set<Entry> added;
    for (const Entry& e : entries(oracle)) {
        if (!before.count(e)) added.insert(e);
    }
    EXPECT_EQ(shown(added), shown(certain));
}

const Fields Walter{{0, "Walter Hill"}, {Sex, "Male"}, {Spouse, "Ruth Hill"}, {Child, "Arthur Hill"}};

const Planted PlantedFamilies[] = {
    // The spouse does not list the child, and the marriage ended fifteen years before the birth.
    {"OnlySpouseDoesNotListTheChild",
     {Walter,
      {{0, "Ruth Hill"},
       {Sex, "Female"},
       {Spouse, "Walter Hill"},
       {Start, "1940-01-01"},
       {End, "1955-01-01"}},
      {{0, "Arthur Hill"}, {Born, "1970-01-01"}}},
     0},
    {"UnrelatedChildrenOfUnknown",
     {{{0, "Ann Lee"}, {Father, "Unknown"}, {Mother, "Unknown"}},
      {{0, "Bob Ray"}, {Father, "Unknown"}, {Mother, "Unknown"}},
      {{0, "Cy Day"}, {Spouse, "Unknown"}}},
     0},
    {"ParentNameOfTwoRecords",
     {{{0, "Tom Hill"}, {Born, "1900-01-01"}},
      {{0, "Tom Hill"}, {Born, "1950-01-01"}},
      {{0, "Ann Hill"}, {Born, "1975-01-01"}, {Father, "Tom Hill"}, {Mother, "Eve Hill"}},
      {{0, "Eve Hill"}, {Sex, "Female"}}},
     1},
    {"BlankNamedRecords",
     {{{0, ""}, {Spouse, "Ruth Hill"}, {Sibling, "Bob Hill"}},
      {{0, "Ruth Hill"}},
      {{0, "Bob Hill"}},
      {{0, "  "}, {Father, "Bob Hill"}, {Mother, "Ruth Hill"}}},
     0},
    {"ThreeRecordsListTheChild",
     {{{0, "Walter Hill"}, {Sex, "Male"}, {Spouse, "Ann Hill"}, {Child, "Kid Hill"}},
      {{0, "Ann Hill"}, {Sex, "Female"}, {Spouse, "Walter Hill"}, {Child, "Kid Hill"}},
      {{0, "Tom Ash"}, {Child, "Kid Hill"}},
      {{0, "Kid Hill"}}},
     0},
    {"SexUnreadOrAlike",
     {{{0, "Walter Hill"}, {Sex, "M"}, {Spouse, "Ruth Hill"}, {Child, "Kid Hill"}},
      {{0, "Ruth Hill"}, {Sex, "Female"}, {Spouse, "Walter Hill"}, {Child, "Kid Hill"}},
      {{0, "Kid Hill"}},
      {{0, "Al Ash"}, {Sex, "Male"}, {Spouse, "Bo Ash"}, {Child, "Cy Ash"}},
      {{0, "Bo Ash"}, {Sex, "male"}, {Spouse, "Al Ash"}, {Child, "Cy Ash"}},
      {{0, "Cy Ash"}}},
     0},
    {"ParentsOfEachOther",
     {{{0, "Ann Hill"}, {Father, "Bob Hill"}, {Mother, "Cy Hill"}},
      {{0, "Bob Hill"}, {Father, "Ann Hill"}, {Mother, "Dee Hill"}}},
     0},
    // Everything here is certain: both parents list the children, one side of each relation is missing.
    {"CertainFamily",
     {{{0, "Walter Hill"},
       {Sex, "Male"},
       {Spouse, "Ruth Hill"},
       {Child, "Arthur Hill"},
       {Child + 1, "Bea Hill"}},
      {{0, "Ruth Hill"}, {Child, "Arthur Hill"}, {Child + 1, "Bea Hill"}},
      {{0, "Arthur Hill"}},
      {{0, "Bea Hill"}},
      {{0, "Cy Hill"}, {Father, "Walter Hill"}, {Mother, "Ruth Hill"}, {Sibling, "Dan Hill"}},
      {{0, "Dan Hill"}, {Father, "Walter Hill"}, {Mother, "Ruth Hill"}},
      {{0, "Eve Hill"}, {Father, "Walter Hill"}, {Mother, "Ruth Hill"}}},
     14},
    // Two namesakes as children of one couple; a list one short of full.
    {"NamesakesAndFullLists",
     {{{0, "Tom Ash"}, {Sex, "Male"}, {Spouse, "Eve Ash"}},
      {{0, "Eve Ash"}, {Sex, "Female"}, {Spouse, "Tom Ash"}},
      {{0, "Kid Ash"}, {Father, "Tom Ash"}, {Mother, "Eve Ash"}},
      {{0, "Kid Ash"}, {Father, "Tom Ash"}, {Mother, "Eve Ash"}},
      {{0, "Lu Ash"}, {Father, "Tom Ash"}, {Mother, "Eve Ash"}}},
     2},
    // Children listed after an empty slot, which nothing shows: one unknown, one a child of the couple.
    {"NamesAfterAnEmptySlot",
     {{{0, "Walter Hill"}, {Sex, "Male"}, {Spouse, "Ruth Hill"}, {Child + 1, "Zed Hill"}},
      {{0, "Ruth Hill"}, {Sex, "Female"}, {Spouse, "Walter Hill"}, {Child + 2, "Arthur Hill"}},
      {{0, "Arthur Hill"}, {Father, "Walter Hill"}, {Mother, "Ruth Hill"}},
      {{0, "Bea Hill"}, {Father, "Walter Hill"}, {Mother, "Ruth Hill"}}},
     5},
    // A sister listed twice by her brother, who is not listed back.
    {"ListedTwice",
     {{{0, "Arthur Hill"}, {Sibling, "Bea Hill"}, {Sibling + 1, "Bea Hill"}}, {{0, "Bea Hill"}}},
     1},
};

INSTANTIATE_TEST_SUITE_P(Planted, MendOracleTest, testing::ValuesIn(PlantedFamilies),
                         [](const testing::TestParamInfo<Planted>& p) { return std::string(p.param.name); });

// The entry written into the copy as a mend would write it: the parents set, or the name in the first
// empty slot of its list.
void write(SQLite::Database& db, const Entry& entry)
{
    const auto& [id, rel, name] = entry;
    if (rel == 'p') {
        const std::size_t bar = name.find('|');
        SQLite::Statement set(db, "UPDATE Individual SET Father = ?, Mother = ? WHERE rowid = ?");
        set.bind(1, name.substr(0, bar));
        set.bind(2, name.substr(bar + 1));
        set.bind(3, static_cast<int64_t>(id));
        set.exec();
        return;
    }
    const std::string column = rel == 's' ? "Spouse" : rel == 'c' ? "Child" : "Sibling";
    const int count = rel == 's' ? 5 : 15;
    for (int i = 1; i <= count; ++i) {
        const std::string slot = column + std::to_string(i);
        SQLite::Statement set(db, "UPDATE Individual SET " + slot + " = ? WHERE rowid = ? AND " + slot +
                                      " IS NULL");
        set.bind(1, name);
        set.bind(2, static_cast<int64_t>(id));
        if (set.exec() == 1) return;
    }
    ADD_FAILURE() << "no room for " << id << " " << rel << " " << name;
}

// What the SQL reading makes certain round after round, each round's entries written into a copy of
// the family before the next reading, until a reading finds nothing more.
std::set<Entry> certainInTurn(SQLite::Database& family, const Lists& left)
{
    SQLite::Database copy(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    SQLite::Backup(copy, family).executeStep();
    copy.exec(slotsView());
    const std::set<Entry> before = entries(copy);
    for (int round = 0; round < 16; ++round) {
        const std::set<Entry> certain = rows(copy, Certain);
        if (certain.empty()) break;
        for (const Entry& e : certain) {
            if (!left.count({std::get<0>(e), std::get<1>(e)})) write(copy, e);
        }
    }
    std::set<Entry> made;
    for (const Entry& e : entries(copy)) {
        if (!before.count(e)) made.insert(e);
    }
    return made;
}

bool blank(const std::string& name)
{
    return name.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
}

// Mend all as the family check window calls it, handing over the check it shows, and as it is called
// with no check made.
class MendAllOracleTest : public FamilyTest, public testing::WithParamInterface<std::tuple<Planted, bool>>
{
};

TEST_P(MendAllOracleTest, WritesOnlyWhatTheRecordsMakeCertainAndIsUndoneToTheByte)
{
    const auto& [planted, handed] = GetParam();
    for (const Fields& row : planted.rows)
        file.addRow(row);
    open();
    SQLite::Database oracle(file.path().toStdString(), SQLite::OPEN_READONLY);
    oracle.exec(slotsView());
    const Lists left = gapped(oracle);
    const std::set<Entry> inTurn = certainInTurn(oracle, left);
    const std::set<Entry> before = entries(oracle);
    const auto repeats = [&] {
        return oracle
            .execAndGet("SELECT coalesce(sum(n - 1), 0) FROM (SELECT count(*) AS n FROM slots "
                        "GROUP BY id, rel, name)")
            .getInt64();
    };
    const long long repeated = repeats();
    const QStringList file0 = tableDump(file.path());

    const std::optional<MendOutcome> outcome = MendAll(
        *FamilyDb, Today, false, [](MendStage, int, int) { return true; },
        handed ? std::make_unique<FamilyCheck>(*FamilyDb, Today) : nullptr, 1000);
    ASSERT_TRUE(outcome);

    std::set<Entry> added, uncertain;
    for (const Entry& e : entries(oracle)) {
        if (before.count(e)) continue;
        added.insert(e);
        if (!inTurn.count(e)) uncertain.insert(e);
    }
    std::set<Entry> lost, unmade;
    const std::set<Entry> after = entries(oracle);
    for (const Entry& e : before) {
        if (!after.count(e)) lost.insert(e);
    }
    for (const Entry& e : rows(oracle, Certain)) {
        if (!left.count({std::get<0>(e), std::get<1>(e)})) unmade.insert(e);
    }
    EXPECT_EQ(shown(uncertain), "") << "written, though the records do not make it certain";
    EXPECT_EQ(shown(unmade), "") << "certain, and left unmade";
    EXPECT_EQ(shown(lost), "") << "lost";
    // Each change is an entry added or a repeat dropped.
    EXPECT_EQ(outcome->total, static_cast<qsizetype>(added.size()) + repeated - repeats()) << shown(added);
    EXPECT_EQ(
        shown(rows(oracle, "SELECT id, rel, name FROM slots GROUP BY id, rel, name HAVING count(*) > 1")), "")
        << "listed twice";
    std::set<Entry> blanks;
    for (const Entry& e : added) {
        const std::string& name = std::get<2>(e);
        const std::size_t bar = std::get<1>(e) == 'p' ? name.find('|') : std::string::npos;
        if (bar == std::string::npos ? blank(name)
                                     : blank(name.substr(0, bar)) || blank(name.substr(bar + 1)))
            blanks.insert(e);
    }
    EXPECT_EQ(shown(blanks), "") << "a blank name written";

    if (outcome->total == 0) {
        EXPECT_EQ(tableDump(file.path()), file0);
        return;
    }
    const std::optional<HistoryStep> step = FamilyDb->history()->nextUndo();
    ASSERT_TRUE(step);
    EXPECT_TRUE(step->name.startsWith(QStringLiteral("Mend all ("))) << step->name.toStdString();
    EXPECT_TRUE(FamilyDb->history()->undo(step->id).done);
    EXPECT_EQ(tableDump(file.path()), file0);
}

INSTANTIATE_TEST_SUITE_P(Planted, MendAllOracleTest,
                         testing::Combine(testing::ValuesIn(PlantedFamilies), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Planted, bool>>& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    (std::get<1>(p.param) ? "_CheckHandedOver" : "_CheckMadeAnew");
                         });

} // namespace
