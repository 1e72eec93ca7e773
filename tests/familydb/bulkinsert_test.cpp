#include "familyfile.h"
#include "individualinserts.h"
#include "recordset.h"
#include "testname.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <ostream>

namespace
{

// A column of the table as a file may declare it; "" keeps the shipped layout.
struct Layout {
    const char* shipped;
    const char* declared;
};

void PrintTo(const Layout& c, std::ostream* os)
{
    *os << (*c.declared ? c.declared : "the shipped layout");
}

class BulkInsertTest : public testing::TestWithParam<Layout>
{
};

// The bulk insert of an import writes each row as AddNew and Update do: a date stored as its ISO date,
// a field set to Null written as Null, a field never set left to the table's default; a row with fewer
// fields keeps nothing of the row before it.
TEST_P(BulkInsertTest, WritesEachRowAsAddNewAndUpdateDo)
{
    const FamilyFile file;
    if (*GetParam().shipped) {
        SQLite::Database direct(file.path().toStdString(), SQLite::OPEN_READWRITE);
        QString table = QString::fromStdString(
            direct.execAndGet("SELECT sql FROM sqlite_schema WHERE name = 'Individual'").getString());
        table.replace(QLatin1String(GetParam().shipped), QLatin1String(GetParam().declared));
        direct.exec("DROP TABLE Individual");
        direct.exec(table.toStdString());
    }
    // Besides: the empty text (not Null), alone in the first row too, text beyond ASCII and an unpaired
    // surrogate, a remark of thousands of characters.
    const std::vector<std::vector<std::pair<int, FieldValue>>> rows = {
        {{0, QString()}},
        {{3, QString()},
         {0, QStringLiteral("Ann Lee")},
         {2, QStringLiteral("1950-03-07")},
         {5, QStringLiteral("Zoë 漢字 😀")},
         {6, QString(6000, QLatin1Char('r')) + QChar(0xD800)},
         {7, std::nullopt},
         {8, QStringLiteral("Mary Lee")},
         {9, std::nullopt},
         {11, QStringLiteral("Bo Lee")},
         {17, QStringLiteral("1970-01-02")}},
        {{0, QStringLiteral("Bo Lee")}}};
    const auto db = Database::OpenDatabase(file.path());
    const auto rs = db->OpenRecordset();
    std::vector<long long> bulk, cursor;
    {
        Transaction write(*db);
        IndividualInserts inserts(*db, *rs);
        for (const auto& row : rows) {
            for (const auto& [position, value] : row)
                inserts.set(position, value);
            bulk.push_back(inserts.insert());
        }
        write.commit();
    }
    for (const auto& row : rows) {
        rs->AddNew();
        for (const auto& [position, value] : row)
            rs->SetValue(position, value);
        rs->Update();
        cursor.push_back(rs->LastModified());
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(file.row(bulk[i]), file.row(cursor[i])) << "row " << i;
    EXPECT_TRUE(file.field(bulk[0], 0).has_value());
    EXPECT_EQ(file.field(bulk[1], 2), QStringLiteral("1950-03-07"));
}

INSTANTIATE_TEST_SUITE_P(Familydb, BulkInsertTest,
                         testing::Values(Layout{"", ""},
                                         Layout{"Unused9 TEXT", "Unused9 TEXT DEFAULT 'nine'"},
                                         Layout{"Child15 TEXT", "Child15 TEXT DEFAULT 'none'"}),
                         [](const testing::TestParamInfo<Layout>& p) {
                             return TestName(p.index, *p.param.shipped ? p.param.shipped : "shipped");
                         });

} // namespace
