/*
 * Builds a SearchIndex from an open family file and checks which records typed text finds, how the
 * hits sort and whether the index notices that the file has changed. Typed text goes through
 * SearchTerms::parse to find(), which gives row numbers of that index; names, years, places and
 * rowids are then asked of the same index. A changed file needs a new index, as an existing one
 * can only report that it is no longer current.
 */
#include "fixture.h"
#include "searchindex.h"

#include <QFile>
#include <algorithm>
#include <ostream>
#include <set>

namespace
{

// The expected names form a set, so these cases fix which records are found but not their order.
struct SearchCase {
    const char* typed;
    bool soundsAlike;
    std::set<QString> names;
    friend void PrintTo(const SearchCase& c, std::ostream* out)
    {
        *out << '"' << c.typed << '"' << (c.soundsAlike ? " sounds alike" : "");
    }
};

// A few people with places and years, and one record changed behind the index's back where a test asks.
class SearchFamily : public FamilyTest
{
protected:
    // Hans Schmidt has neither dates nor places, so he can be found by name alone. Ann O'Hara's
    // year has three digits, which sets a whole year 185 beside years that merely begin so.
    void SetUp() override
    {
        add("Victoria of Hanover", "1819-05-24", "Kensington Palace", "1901-01-22", "Osborne House");
        add("Victor Hanson", "1850-01-01", "Ashcombe", std::nullopt, std::nullopt);
        add(q("Jos\xc3\xa9 Mart\xc3\xadnez"), "1845-06-01", "Sevilla", "1860-02-02", "Ashcombe");
        add("John Smith", "1790-01-01", "Ashford", "1851-03-03", "London");
        add("Hans Schmidt", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        add("Ann O'Hara", "185-01-01", "Cork", std::nullopt, std::nullopt);
        open();
    }
    void add(const QString& name, FieldValue born, FieldValue bornPlace, FieldValue died,
             FieldValue diedPlace)
    {
        file.addRow({{NameField.position, name},
                     {BirthDayField.position, born},
                     {BornPlaceField.position, bornPlace},
                     {DeathDayField.position, died},
                     {DeadPlaceField.position, diedPlace}});
    }
    // The numbers are rows of the index, not rowids of the file, so they mean something only to
    // the index that returned them.
    static std::set<QString> names(const SearchIndex& index, const std::vector<std::uint32_t>& rows)
    {
        std::set<QString> found;
        for (const std::uint32_t row : rows)
            found.insert(index.name(row));
        return found;
    }
};

class SearchFinds : public SearchFamily, public testing::WithParamInterface<SearchCase>
{
};

TEST_P(SearchFinds, TheRecordsThatMatchEveryWord)
{
    const SearchIndex index(*FamilyDb);
    const SearchCase& c = GetParam();
    EXPECT_EQ(names(index, index.find(SearchTerms::parse(QString::fromUtf8(c.typed)), c.soundsAlike)),
              c.names);
}

// Each word typed must match the start of some word or a year, but different words may match
// different fields: john ashf takes the name and the birthplace. That is why toria finds nobody.
// Case and accents do not count. For 185 the hits are Victor, born 1850, John, died 1851, and Ann,
// born 185; the range 1840-1850 includes its last year, and -1800 has no lower end.
INSTANTIATE_TEST_SUITE_P(
    Typed, SearchFinds,
    testing::Values(SearchCase{"vic han", false, {"Victoria of Hanover", "Victor Hanson"}},
                    SearchCase{"  VIC   hano ", false, {"Victoria of Hanover"}},
                    SearchCase{"toria", false, {}},
                    SearchCase{"jose", false, {q("Jos\xc3\xa9 Mart\xc3\xadnez")}},
                    SearchCase{"MART\xc3\x8dN", false, {q("Jos\xc3\xa9 Mart\xc3\xadnez")}},
                    SearchCase{"o'hara", false, {"Ann O'Hara"}},
                    // Years: birth or death, whole, a range, or the start of one still being typed.
                    SearchCase{"1851", false, {"John Smith"}}, SearchCase{"1850", false, {"Victor Hanson"}},
                    SearchCase{"1840-1850", false, {q("Jos\xc3\xa9 Mart\xc3\xadnez"), "Victor Hanson"}},
                    SearchCase{"185", false, {"Victor Hanson", "John Smith", "Ann O'Hara"}},
                    SearchCase{"-1800", false, {"John Smith", "Ann O'Hara"}},
                    // A lone dash asks for nothing.
                    SearchCase{"hans -", false, {"Hans Schmidt", "Victor Hanson"}},
                    SearchCase{"vic 1901", false, {"Victoria of Hanover"}},
                    // Places of birth and death.
                    SearchCase{"ashc", false, {"Victor Hanson", q("Jos\xc3\xa9 Mart\xc3\xadnez")}},
                    SearchCase{"osborne", false, {"Victoria of Hanover"}},
                    SearchCase{"john ashf", false, {"John Smith"}},
                    // Sounds alike matches whole name words by their codes, beside the words they start.
                    SearchCase{"schmidt", false, {"Hans Schmidt"}},
                    SearchCase{"schmidt", true, {"Hans Schmidt", "John Smith"}},
                    SearchCase{"hans", true, {"Hans Schmidt", "Victor Hanson"}}, SearchCase{"", false, {}},
                    SearchCase{"   ", true, {}}, SearchCase{"xyz", true, {}}));

TEST_F(SearchFamily, SortsByEachColumnBothWays)
{
    const SearchIndex index(*FamilyDb);
    std::vector<std::uint32_t> rows = index.find(SearchTerms::parse(u"a"), false);
    // Ann, and the places Ashcombe and Ashford.
    ASSERT_EQ(rows.size(), 4u);
    // Sorts rows in place, so each call starts from the order the last one left, and rows[0]
    // afterwards is the first record of the latest sort.
    const auto column = [&](SearchColumn c, bool ascending) {
        index.sort(rows, c, ascending);
        QStringList shown;
        for (const std::uint32_t row : rows)
            shown << index.name(row);
        return shown;
    };
    EXPECT_EQ(column(SearchColumn::Name, true),
              QStringList({"Ann O'Hara", "John Smith", q("Jos\xc3\xa9 Mart\xc3\xadnez"), "Victor Hanson"}));
    // Years sort as numbers: 185 comes before 1790, which a comparison as text would turn round.
    EXPECT_EQ(column(SearchColumn::Years, true),
              QStringList({"Ann O'Hara", "John Smith", q("Jos\xc3\xa9 Mart\xc3\xadnez"), "Victor Hanson"}));
    // Without a year of death the text ends at the dash.
    EXPECT_EQ(index.years(rows[0]), QStringLiteral("185\u2013"));
    EXPECT_EQ(index.birthPlace(rows[0]), QStringLiteral("Cork"));
    // Descending by place: Sevilla, Cork, Ashford, Ashcombe.
    EXPECT_EQ(column(SearchColumn::BirthPlace, false),
              QStringList({q("Jos\xc3\xa9 Mart\xc3\xadnez"), "Ann O'Hara", "John Smith", "Victor Hanson"}));
    EXPECT_EQ(index.years(rows[0]), QStringLiteral("1845\u20131860"));
}

TEST_F(SearchFamily, KnowsWhenTheFileChangedUnderIt)
{
    const SearchIndex index(*FamilyDb);
    EXPECT_TRUE(index.current(*FamilyDb));
    // Another program's change.
    file.exec(QStringLiteral("UPDATE Individual SET Name = 'Vicky' WHERE Name = 'Victor Hanson'"));
    EXPECT_FALSE(index.current(*FamilyDb));
    // A new index is needed to see the new name; the old one has only reported that it is out of
    // date.
    const SearchIndex again(*FamilyDb);
    EXPECT_EQ(names(again, again.find(SearchTerms::parse(u"vicky"), false)), std::set<QString>{"Vicky"});
    // This program's own change.
    IndividualSet->Edit();
    // It does not matter which record is current here, as only the fact of a change is checked.
    IndividualSet->SetValue(NameField, QStringLiteral("Victoria"));
    IndividualSet->Update();
    EXPECT_FALSE(again.current(*FamilyDb));
    // Opening the file again is another file as far as the index knows.
    const SearchIndex third(*FamilyDb);
    // Nothing is written between building the third index and this call, so reopening alone must
    // make it out of date.
    open();
    EXPECT_FALSE(third.current(*FamilyDb));
}

TEST_F(SearchFamily, SearchesAReadOnlyFileAndLeavesItAsItWas)
{
    CloseDB();
    // The bytes are taken while the database is closed, both here and at the end, so the
    // comparison is between two finished states of the file.
    const QByteArray before = [&] {
        QFile f(file.path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    {
        // Lasts for the inner block only, so the file is no longer held read-only when it is read
        // back. The flag tells whether it could be made read-only at all, without which the test
        // would prove nothing.
        const ReadOnlyFile readOnly(file.path());
        ASSERT_TRUE(readOnly.made);
        open();
        ASSERT_TRUE(FamilyDb->ReadOnly());
        const SearchIndex index(*FamilyDb);
        EXPECT_EQ(names(index, index.find(SearchTerms::parse(u"victoria"), false)),
                  std::set<QString>{"Victoria of Hanover"});
        CloseDB();
    }
    QFile f(file.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

} // namespace

namespace
{

// A family large enough to be read in parts side by side, with rowids missing here and there: the
// parts join up in file order with nothing lost or read twice.
TEST(SearchIndexLarge, ReadInPartsIsTheWholeFileInOrder)
{
    // This test has no fixture, so it opens and closes the database itself.
    FamilyFile file;
    // The rows go into an empty table in order, so the number in a name equals its rowid, which
    // the checks below rely on. People whose number is no multiple of five get NULL as their day
    // of death.
    file.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
        "INSERT INTO Individual (Name, BornPlace, DeathDay) "
        "SELECT 'Person ' || i, 'Place ' || (i % 7), CASE WHEN i % 5 = 0 THEN '1900-01-01' END FROM n"));
    // Takes out single rowids as well as a long run: 3000 ending in 3 and 2501 in the run, of
    // which 250 are both, leaves 24749 of 30000. No multiple of five ends in 3, so only the run
    // removes people who died in 1900, and it holds 501 of them.
    file.exec(QStringLiteral("DELETE FROM Individual WHERE rowid % 10 = 3 OR rowid BETWEEN 14000 AND 16500"));
    ASSERT_TRUE(OpenDB(file.path()));
    {
        const SearchIndex index(*FamilyDb);
        ASSERT_EQ(static_cast<long long>(index.size()), file.count());
        // Rowids that rise strictly rule out repeats and wrong order; together with the equal
        // count above, nothing can be missing.
        long long last = 0;
        for (std::uint32_t row = 0; row < index.size(); ++row) {
            ASSERT_GT(index.rowid(row), last);
            last = index.rowid(row);
            ASSERT_EQ(index.name(row), QStringLiteral("Person %1").arg(last));
            ASSERT_EQ(index.birthPlace(row), QStringLiteral("Place %1").arg(last % 7));
        }
        const auto count = [&](const char* typed) {
            return index.find(SearchTerms::parse(QString::fromUtf8(typed)), false).size();
        };
        EXPECT_EQ(count("place"), index.size());
        // The second and third stand directly on either side of the run taken out. With five
        // digits each, none is the beginning of another person's number, so exactly one row
        // matches.
        for (const long long n : {10001LL, 13999LL, 16501LL, 29999LL}) {
            const std::vector<std::uint32_t> rows =
                index.find(SearchTerms::parse(QStringLiteral("person %1").arg(n)), false);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(index.rowid(rows[0]), n);
        }
        // Lies inside the run that was taken out.
        EXPECT_EQ(count("person 15000"), 0u);
        // Every fifth died in 1900, less those of the rowids taken out; and Persons 19001 to 19009 but
        // 19003 (taken out) and 19005 (died in 1900).
        EXPECT_EQ(count("1900"), 6000u - 501u + 7u);
    }
    // Comes after the inner block, so the index is gone before the database it was built from is
    // closed.
    CloseDB();
}

} // namespace
