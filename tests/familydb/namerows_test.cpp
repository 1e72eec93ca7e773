// The paged reading of names: in file order at every position, before and after counting a file with
// missing rowids, and the search by first letters.
#include "fixture.h"
#include "namerows.h"

namespace
{

class NameRowsTest : public FamilyTest
{
protected:
    // 5,000 rows named P00001..P05000 by rowid, less every seventh and the run 3000-3999.
    void SetUp() override
    {
        file.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                           "INSERT INTO Individual (rowid, Name) SELECT i, printf('P%05d', i) FROM n"));
        file.exec(
            QStringLiteral("DELETE FROM Individual WHERE rowid % 7 = 0 OR rowid BETWEEN 3000 AND 3999"));
        open();
        for (int i = 1; i <= 5000; ++i) {
            if (i % 7 != 0 && (i < 3000 || i > 3999)) inFile.push_back(QString::asprintf("P%05d", i));
        }
    }

    std::vector<QString> readAll(const NameRows& rows) const
    {
        std::vector<QString> all;
        for (long long p = 0; p < rows.count(); p += 97) {
            const std::vector<QString> page = rows.read(p, 97);
            all.insert(all.end(), page.begin(), page.end());
        }
        return all;
    }

    std::vector<QString> inFile;
};

TEST_F(NameRowsTest, CountedReadsEveryNameInFileOrder)
{
    NameRows rows(*FamilyDb);
    EXPECT_FALSE(rows.counted());
    long long before = rows.count();
    EXPECT_EQ(before, 5000);
    while (!rows.countSome(1000)) {
        EXPECT_LE(rows.count(), before);
        before = rows.count();
    }
    EXPECT_EQ(rows.count(), static_cast<long long>(inFile.size()));
    EXPECT_FALSE(rows.gapless());
    EXPECT_EQ(readAll(rows), inFile);
    EXPECT_TRUE(rows.read(rows.count(), 5).empty());
    EXPECT_EQ(rows.read(rows.count() - 2, 5), std::vector<QString>(inFile.end() - 2, inFile.end()));
}

TEST_F(NameRowsTest, UncountedReadsTheFirstPagesExactly)
{
    const NameRows rows(*FamilyDb);
    EXPECT_EQ(rows.read(0, 40), std::vector<QString>(inFile.begin(), inFile.begin() + 40));
    EXPECT_EQ(rows.read(1000, 20), std::vector<QString>(inFile.begin() + 1000, inFile.begin() + 1020));
    // Further on, rows come in file order from about the place, and a position shows the same name
    // read alone or within a page.
    const std::vector<QString> later = rows.read(2500, 64);
    ASSERT_EQ(later.size(), 64u);
    EXPECT_TRUE(std::is_sorted(later.begin(), later.end()));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(rows.read(2500 + i, 1), std::vector<QString>{later[i]}) << i;
}

TEST_F(NameRowsTest, FindsTheNextNameByItsFirstLetters)
{
    file.addNamed(QStringLiteral("50%_off"));
    file.addNamed(QStringLiteral("50xyoff"));
    file.addNamed(QStringLiteral("Zoë"));
    file.addNamed(QStringLiteral("abcdefgh first"));
    file.addNamed(QStringLiteral("ABCDEFGHIJ Long"));
    NameRows rows(*FamilyDb);
    for (bool counted : {false, true}) {
        SCOPED_TRACE(counted ? "counted" : "not counted");
        while (counted && !rows.countSome(1 << 20)) {
        }
        const auto at = [&](long long position) { return rows.read(position, 1).at(0); };
        std::optional<long long> found = rows.findPrefix(QStringLiteral("p0012"), 0, false);
        ASSERT_TRUE(found);
        EXPECT_EQ(at(*found), QStringLiteral("P00120"));
        found = rows.findPrefix(QStringLiteral("P0012"), *found + 1, false);
        ASSERT_TRUE(found);
        EXPECT_EQ(at(*found), QStringLiteral("P00121"));
        // Wildcards of SQL are letters like any other.
        found = rows.findPrefix(QStringLiteral("50%"), 0, false);
        ASSERT_TRUE(found);
        EXPECT_EQ(at(*found), QStringLiteral("50%_off"));
        EXPECT_FALSE(rows.findPrefix(QStringLiteral("50_"), 0, false));
        // None in the rows near the start: what follows them, and what comes before the start only
        // when wrapping.
        const std::optional<long long> next = rows.findPrefix(QStringLiteral("P00121"), 0, false);
        ASSERT_TRUE(next);
        EXPECT_FALSE(rows.findPrefix(QStringLiteral("p00120"), *next, false));
        found = rows.findPrefix(QStringLiteral("p00120"), *next, true);
        ASSERT_TRUE(found);
        EXPECT_EQ(at(*found), QStringLiteral("P00120"));
        // Beyond its first six letters, in whichever case, a prefix still counts whole.
        found = rows.findPrefix(QStringLiteral("abcdefghij l"), 0, false);
        ASSERT_TRUE(found);
        EXPECT_EQ(at(*found), QStringLiteral("ABCDEFGHIJ Long"));
        // From the end, only wrapping comes back to the start.
        EXPECT_FALSE(rows.findPrefix(QStringLiteral("P00001"), rows.count() - 1, false));
        found = rows.findPrefix(QStringLiteral("P00001"), rows.count() - 1, true);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, 0);
        found = rows.findPrefix(QStringLiteral("Zoë"), 0, false);
        ASSERT_TRUE(found);
        EXPECT_EQ(at(*found), QStringLiteral("Zoë"));
        EXPECT_FALSE(rows.findPrefix(QStringLiteral("Q"), 0, true));
    }
}

TEST(NameRowsGapless, IsCountedInOneStep)
{
    FamilyFile file;
    file.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                             "INSERT INTO Individual (Name) SELECT printf('P%05d', i) FROM n"));
    ASSERT_TRUE(OpenDB(file.path()));
    {
        NameRows rows(*FamilyDb);
        EXPECT_TRUE(rows.countSome(1));
        EXPECT_TRUE(rows.gapless());
        EXPECT_EQ(rows.count(), 3000);
        EXPECT_EQ(rows.read(2998, 5),
                  (std::vector<QString>{QStringLiteral("P02999"), QStringLiteral("P03000")}));
        EXPECT_EQ(rows.findPrefix(QStringLiteral("p02999"), 0, false), 2998);
    }
    CloseDB();
}

TEST(NameRowsEmpty, HasNothingToRead)
{
    FamilyFile file;
    ASSERT_TRUE(OpenDB(file.path()));
    {
        NameRows rows(*FamilyDb);
        EXPECT_TRUE(rows.counted());
        EXPECT_EQ(rows.count(), 0);
        EXPECT_TRUE(rows.read(0, 10).empty());
        EXPECT_FALSE(rows.findPrefix(QStringLiteral("A"), 0, true));
    }
    CloseDB();
}

} // namespace
