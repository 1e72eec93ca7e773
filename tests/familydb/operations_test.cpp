/*
 * Runs the operations on a family file from opening to closing: refusing bad files, finding by
 * name, creating, deleting, listing and following the last write. Most tests put rows into the
 * file first, open it, and then act on the shared IndividualSet cursor. Results are checked both
 * at the cursor, by bookmark or name, and in the file itself. Since the open file is state shared
 * by the whole process, each test has to leave it closed for the next.
 */
#include "errors.h"
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <ostream>

TEST_F(FamilyTest, OpenShowsTheFirstRecordAndAnEmptyFileHasNone)
{
    // A file without rows opens successfully but gives no current record, so a successful open
    // does not mean that a field can be read.
    open();
    EXPECT_TRUE(IsDBOpen());
    EXPECT_FALSE(IndividualSet->HasCurrentRecord());
    EXPECT_EQ(IndividualSet->RecordCount(), 0);
    CloseDB();

    file.addNamed(q("Ann"));
    file.addNamed(q("Bob"));
    open();
    EXPECT_EQ(currentName(), q("Ann"));
    EXPECT_EQ(positionInFile(), 0);
    EXPECT_EQ(IndividualSet->RecordCount(), 2);
}

TEST(OpenDB, NothingIsOpenBeforeAnyFile)
{
    // This holds only if the tests run earlier in the same process closed their file.
    EXPECT_FALSE(IsDBOpen());
}

// One way for a file to be unfit for opening. The member make is a plain function pointer, so the
// lambdas in the table below cannot capture anything; they work from the good file they are
// passed.
struct BadFile {
    const char* name;
    // Writes the file into the folder; returns its path.
    QString (*make)(const FamilyFile& good);
    // How OpenDBFailure() begins: the cause the user is shown.
    const char* cause;
};

// GoogleTest finds this by the argument's type. Without it, a failing case would be printed as the
// raw bytes of the struct.
void PrintTo(const BadFile& c, std::ostream* os)
{
    *os << c.name;
}

class OpenBadFile : public testing::TestWithParam<BadFile>
{
};

namespace
{
QString writeBytes(const FamilyFile& good, const QByteArray& bytes)
{
    // The file lies in the good file's folder, so the folder listing in the test covers it too.
    // Leaving the function destroys f, which flushes and closes it before OpenDB sees the path.
    const QString path = good.folder() + QStringLiteral("/bad.mdb");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
QString reshaped(const FamilyFile& good, const char* sql)
{
    // Changes the good file in place, so the path returned is its own. The text may hold several
    // statements separated by semicolons.
    good.exec(QString::fromLatin1(sql));
    return good.path();
}
} // namespace

TEST_P(OpenBadFile, IsRefusedAndLeavesNothingOpenOrCreated)
{
    const FamilyFile good;
    const QString path = GetParam().make(good);
    // Listed after make() has written its file, so a later difference comes from OpenDB: a
    // database created at the missing path, say, or a side file left behind.
    const QStringList before = QDir(good.folder()).entryList(QDir::Files);
    EXPECT_FALSE(OpenDB(path));
    EXPECT_TRUE(OpenDBFailure().startsWith(QLatin1String(GetParam().cause))) << OpenDBFailure().toStdString();
    EXPECT_FALSE(IsDBOpen());
    EXPECT_EQ(QDir(good.folder()).entryList(QDir::Files), before) << "no file created or left behind";
    CloseDB();
}

INSTANTIATE_TEST_SUITE_P(
    OpenDB, OpenBadFile,
    testing::Values(
        BadFile{"Missing", [](const FamilyFile& g) { return g.folder() + QStringLiteral("/nothing.mdb"); },
                "The family file could not be opened ("},
        BadFile{"Folder", [](const FamilyFile& g) { return g.folder(); },
                "The family file could not be read or written."},
        BadFile{"EmptyFile", [](const FamilyFile& g) { return writeBytes(g, QByteArray()); },
                "The file has no table Individual."},
        BadFile{"NotADatabase",
                [](const FamilyFile& g) {
                    // The length must be given because the text contains zero bytes; without it
                    // the array would end after the first 15 characters. The count is 15 + 3 + 9 =
                    // 27, plus the literal's closing zero.
                    return writeBytes(g, QByteArray("Standard Jet DB\0\0\0 not this", 28));
                },
                "The file is not a family file."},
        BadFile{"TextFile", [](const FamilyFile& g) { return writeBytes(g, QByteArray(4096, 'x')); },
                "The file is not a family file."},
        BadFile{"NoIndividualTable",
                [](const FamilyFile& g) { return reshaped(g, "ALTER TABLE Individual RENAME TO People"); },
                "The file has no table Individual."},
        BadFile{"TooFewColumns",
                [](const FamilyFile& g) {
                    // Nine columns in place of the full 58: a table of the right name is not
                    // enough.
                    return reshaped(g, "DROP TABLE Individual; CREATE TABLE Individual (Name, Sex, BirthDay, "
                                       "BornPlace, DeathDay, DeadPlace, Remark, Father, Mother)");
                },
                "The table Individual does not have the family layout."},
        BadFile{"IndividualIsAView",
                [](const FamilyFile& g) {
                    // The view offers the same name and columns, so merely selecting from
                    // Individual would succeed; it is refused for not being a table.
                    return reshaped(g, "ALTER TABLE Individual RENAME TO People; "
                                       "CREATE VIEW Individual AS SELECT * FROM People");
                },
                "The file has no table Individual."},
        BadFile{"NamedFieldMissing",
                [](const FamilyFile& g) {
                    // The number of columns stays right here, so this is caught only by checking
                    // names.
                    return reshaped(g, "ALTER TABLE Individual RENAME COLUMN Sex TO Gender");
                },
                "The table Individual does not have the family layout."}),
    [](const testing::TestParamInfo<BadFile>& p) { return std::string(p.param.name); });

TEST_F(FamilyTest, OtherNamesForTheUnusedColumnsStillOpen)
{
    // The counterpart of NamedFieldMissing: a renamed column that the program does not use is no
    // reason to refuse the file.
    file.exec(q("ALTER TABLE Individual RENAME COLUMN Unused9 TO Nickname"));
    file.addNamed(q("Ann"));
    open();
    EXPECT_EQ(currentName(), q("Ann"));
}

struct NameCase {
    const char* label;
    const char* name;
    friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }
};

class FindName : public FamilyTest, public testing::WithParamInterface<NameCase>
{
};

TEST_P(FindName, MatchesTheNameAsALiteral)
{
    const QString name = q(GetParam().name);
    // The decoys go in before the target, so a loose match would stop at an earlier row. A name
    // without case, such as the Hebrew one, equals its own upper case; the added x keeps its decoy
    // from being an exact twin.
    file.addNamed(q("Someone Else"));
    // Near-misses that a pattern or a case-blind match would take.
    file.addNamed(name.toUpper() == name ? name.toLower() + q("x") : name.toUpper());
    file.addNamed(name + q(" Jr"));
    const long long target = file.addNamed(name);
    open();
    EXPECT_TRUE(FindIndividual(name));
    EXPECT_EQ(IndividualSet->Bookmark(), target);
    EXPECT_EQ(currentName(), name);
}

// SqlText pasted between quotes would read 'x' OR '1'='1', true for every row, and would find
// Someone Else.
INSTANTIATE_TEST_SUITE_P(
    FindIndividual, FindName,
    testing::Values(NameCase{"Apostrophe", "Sean O'Neill"}, NameCase{"Quotes", "Ann \"Nan\" Lee"},
                    NameCase{"Percent", "100% Smith"}, NameCase{"Underscore", "A_n"}, NameCase{"Star", "A*"},
                    NameCase{"Backslash", "C:\\Lee"}, NameCase{"SqlText", "x' OR '1'='1"},
                    NameCase{"Greek", "Σοφία Παπαδοπούλου"}, NameCase{"Hebrew", "שרה כהן"},
                    NameCase{"Emoji", "Zoë 🌳 Ng"}, NameCase{"Cyrillic", "Анна Иванова"}),
    [](const testing::TestParamInfo<NameCase>& p) { return std::string(p.param.label); });

TEST_F(FamilyTest, AFailedFindKeepsTheCurrentRecordAndTwinsGiveTheFirst)
{
    file.addNamed(q("Ann"));
    const long long bob = file.addNamed(q("Bob"));
    const long long firstTwin = file.addNamed(q("Twin"));
    file.addNamed(q("Twin"));
    open();
    goTo(bob);
    EXPECT_FALSE(FindIndividual(q("Nobody")));
    EXPECT_EQ(IndividualSet->Bookmark(), bob);
    EXPECT_FALSE(FindIndividual(q("twin"))) << "names compare exactly";
    EXPECT_TRUE(FindIndividual(q("Twin")));
    EXPECT_EQ(IndividualSet->Bookmark(), firstTwin);

    // A write after the failed find goes to the record that stayed current.
    goTo(bob);
    // The result is ignored because only the effect on the cursor matters: had the failed find
    // moved it, the edit below would go to another row.
    FindIndividual(q("Nobody"));
    IndividualSet->Edit();
    IndividualSet->SetValue(q("Remark"), q("still Bob"));
    IndividualSet->Update();
    EXPECT_EQ(file.field(bob, 6), q("still Bob"));
}

TEST_F(FamilyTest, CreateIndividualMakesACurrentRecordWithOnlyItsName)
{
    file.addNamed(q("Ann"));
    open();
    CreateIndividual(q("  Bob  "));
    EXPECT_EQ(currentName(), q("  Bob  ")) << "the name exactly as passed";
    const long long bob = IndividualSet->Bookmark();
    const auto row = file.row(bob);
    ASSERT_EQ(row.size(), 58u);
    // Field 0 is the name. The others must be Null, which is not the same as empty text.
    for (size_t i = 1; i < row.size(); ++i)
        EXPECT_FALSE(row[i].has_value()) << "field " << i;
    // Moves away to Ann, so that the find has to come back to Bob by itself.
    goTo(1);
    EXPECT_TRUE(FindIndividual(q("  Bob  ")));
    EXPECT_EQ(IndividualSet->Bookmark(), bob);
}

TEST_F(FamilyTest, CreateIndividualIntoAnEmptyFile)
{
    open();
    CreateIndividual(q("First"));
    EXPECT_EQ(currentName(), q("First"));
    EXPECT_EQ(file.count(), 1);
}

TEST_F(FamilyTest, DeleteAllRecordsEmptiesTheFileAndLeavesNoCurrentRecord)
{
    open();
    DeleteAllRecords();
    EXPECT_FALSE(IndividualSet->HasCurrentRecord());
    for (const char* name : {"Ann", "Bob", "Cy"})
        CreateIndividual(q(name));
    // The first call had nothing to delete; this one has three rows. Neither closes the file, and
    // a record can be created straight afterwards.
    DeleteAllRecords();
    EXPECT_FALSE(IndividualSet->HasCurrentRecord());
    EXPECT_EQ(file.count(), 0);
    EXPECT_TRUE(IsDBOpen());
    CreateIndividual(q("New family"));
    EXPECT_EQ(currentName(), q("New family"));
}

TEST_F(FamilyTest, GetAllNamesKeepsTheCurrentRecord)
{
    file.addNamed(q("Ann"));
    const long long bob = file.addNamed(q("Bob"));
    file.addNamed(q("Cy"));
    file.addNamed(q("Ann"));
    open();
    goTo(bob);
    EXPECT_EQ(GetAllNames(), QStringList({q("Ann"), q("Bob"), q("Cy"), q("Ann")}));
    EXPECT_EQ(IndividualSet->Bookmark(), bob);
}

TEST_F(FamilyTest, GetAllNamesNeedsACurrentRecord)
{
    open();
    try {
        // An empty file gives an exception here, not an empty list, so a caller needs a current
        // record first.
        GetAllNames();
        FAIL() << "no error";
    } catch (const NoCurrentRecord& e) {
        EXPECT_EQ(e.description(), q("No current record."));
    }
}

TEST_F(FamilyTest, GoToLastModifiedFollowsTheLastWrite)
{
    const long long ann = file.addNamed(q("Ann"));
    file.addNamed(q("Bob"));
    open();
    IndividualSet->MoveNext();
    IndividualSet->AddNew();
    IndividualSet->SetValue(q("Name"), q("Cy"));
    IndividualSet->Update();
    EXPECT_EQ(currentName(), q("Bob")) << "adding does not move the cursor";
    GoToLastModified();
    EXPECT_EQ(currentName(), q("Cy"));
    // Cy was the last row added, so ending on Ann shows that an edit counts as the last write too.
    goTo(ann);
    IndividualSet->Edit();
    IndividualSet->SetValue(q("Sex"), q("Female"));
    IndividualSet->Update();
    GoToLastModified();
    EXPECT_EQ(IndividualSet->Bookmark(), ann);
}

TEST_F(FamilyTest, CloseDBClosesEverything)
{
    open();
    CloseDB();
    EXPECT_FALSE(IsDBOpen());
    EXPECT_FALSE(FamilyDb);
    CloseDB(); // twice is harmless
}
