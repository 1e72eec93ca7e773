/*
 * Changes individuals through the open family file and compares the rows of the GedcomKept table
 * with those each case expects. One test body serves all cases: it writes three individuals and
 * four kept rows straight to the file, opens it, runs the case's action, and reads the table back
 * over a connection of its own. The kept rows refer to individuals by rowid and to partners by
 * name, so the cases depend on the order in which the individuals are added. fileOracle then has
 * to find nothing to report about the file.
 */
#include "familycheckmend.h"
#include "fileoracle.h"
#include "fixture.h"
#include "gedcomkept.h"
#include "rename.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <functional>

namespace
{

// What a GEDCOM import kept beside the individuals follows what the program does to them, in the same
// write: it goes with a deleted individual and with every one on New, and a renamed partner is renamed
// there too. A family file with the table opens and is sound like any other.
struct KeptCase {
    const char* label;
    // Runs with the file open, so it can use IndividualSet and FamilyDb.
    std::function<void()> act;
    QStringList kept; // Individual|Partner|Lines, in rowid order
    friend void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.label; }
};

class GedcomKeptTest : public FamilyTest, public testing::WithParamInterface<KeptCase>
{
protected:
    // A separate read-only connection sees only what has been committed, so a change still pending
    // would not show.
    QStringList keptRows() const
    {
        SQLite::Database db(file.path().toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement rows(db, "SELECT Individual, Partner, Lines FROM GedcomKept ORDER BY rowid");
        QStringList kept;
        while (rows.executeStep()) {
            QStringList columns;
            // A null column becomes an empty piece between the bars, as in "1||0 @I1@ INDI", where
            // Partner is null.
            for (int c = 0; c < 3; ++c)
                columns << (rows.isColumnNull(c) ? QString()
                                                 : QString::fromStdString(rows.getColumn(c).getString()));
            kept << columns.join(u'|');
        }
        return kept;
    }
};

TEST_P(GedcomKeptTest, FollowsTheIndividuals)
{
    // The three get the rowids 1, 2 and 3 in this order. Ann's field 11 names Bob, the partner in
    // her second kept row.
    file.addRow({{0, q("Ann Ray")}, {11, q("Bob Ray")}});
    file.addNamed(q("Bob Ray"));
    file.addNamed(q("Cy Ray"));
    file.exec(QString::fromLatin1(KeptSchema));
    // The last row has no individual, so it must outlast the deletion of any one of them.
    file.exec(
        QStringLiteral("INSERT INTO GedcomKept (Individual, Partner, Lines) VALUES "
                       "(1, NULL, '0 @I1@ INDI'), (1, 'Bob Ray', '0 @F1@ FAM'), (2, NULL, '0 @I2@ INDI'), "
                       "(NULL, NULL, '0 @S1@ SOUR')"));
    open();
    GetParam().act();
    EXPECT_EQ(keptRows(), GetParam().kept);
    EXPECT_EQ(fileOracle(file.path()), QStringList());
}

const QStringList All = {"1||0 @I1@ INDI", "1|Bob Ray|0 @F1@ FAM", "2||0 @I2@ INDI", "||0 @S1@ SOUR"};

INSTANTIATE_TEST_SUITE_P(
    FamilyDb, GedcomKeptTest,
    testing::Values(
        KeptCase{"opened", [] {}, All},
        KeptCase{"deleteOne",
                 [] {
                     // Both of Ann's rows go, the one with a partner too; Bob's own row stays.
                     IndividualSet->SetBookmark(1);
                     IndividualSet->Delete();
                 },
                 {"2||0 @I2@ INDI", "||0 @S1@ SOUR"}},
        KeptCase{"deleteOneWithNothingKept",
                 [] {
                     IndividualSet->SetBookmark(3);
                     IndividualSet->Delete();
                 },
                 All},
        KeptCase{"newFamily", [] { DeleteAllRecords(); }, {}},
        KeptCase{"newRecordUnderARowidFreedElsewhere",
                 [] {
                     // Another program deleted individual 4 and left what was kept for it.
                     FamilyDb->sql().exec(
                         "INSERT INTO GedcomKept (Individual, Lines) VALUES (4, '0 @I4@ INDI')");
                     // The new record takes rowid 4, the next after 3. Had the leftover row
                     // stayed, its lines would now pass for those of Dee Ray.
                     IndividualSet->AddNew();
                     IndividualSet->SetValue(NameField, q("Dee Ray"));
                     IndividualSet->Update();
                 },
                 All},
        KeptCase{"renamePartner",
                 [] { RenameIndividual(*FamilyDb, 2, q("Robert Ray")); },
                 {"1||0 @I1@ INDI", "1|Robert Ray|0 @F1@ FAM", "2||0 @I2@ INDI", "||0 @S1@ SOUR"}},
        KeptCase{"mendReplacesName",
                 [] {
                     ApplyMends(*FamilyDb,
                                {{MendStep::Kind::ReplaceName, 0, q("Bob Ray"), q("Robert Ray"), {}, {}}});
                 },
                 {"1||0 @I1@ INDI", "1|Robert Ray|0 @F1@ FAM", "2||0 @I2@ INDI", "||0 @S1@ SOUR"}}),
    [](const auto& p) { return std::string(p.param.label); });

} // namespace
