// One writer per family file: while one process has it open, another is refused; reading for export
// and other SQLite programs are not.
#include "familyholder.h"
#include "filelock.h"
#include "fixture.h"

#include <QFile>
#include <optional>

using WriterLockTest = FamilyTest;

TEST_F(WriterLockTest, ASecondProgramIsRefusedUntilTheFirstIsKilled)
{
    file.addNamed(QStringLiteral("Ann Smith"));
    FamilyHolder first(file.path());
    ASSERT_TRUE(first.opened()) << first.said().toStdString();

    // The refusal arrives as a FamilyFileInUse exception, from OpenDB as well as from
    // LockFamilyFile, and this process is left with nothing open.
    EXPECT_THROW(OpenDB(file.path()), FamilyFileInUse);
    EXPECT_FALSE(IsDBOpen());
    EXPECT_THROW(LockFamilyFile(file.path()), FamilyFileInUse);
    {
        // Opening the database directly does not meet the writer lock, so this read, and the row
        // added after it, go through while first still holds the file.
        const auto reader = Database::OpenDatabase(file.path());
        const auto rs = reader->OpenRecordset();
        EXPECT_EQ(rs->Value(QStringLiteral("Name")), QStringLiteral("Ann Smith"));
    }
    file.addNamed(QStringLiteral("Bob Smith"));

    // Killed, it closes nothing; the lock goes with it all the same.
    first.killHard();
    ASSERT_TRUE(OpenDB(file.path()));
    EXPECT_EQ(IndividualSet->RecordCount(), 2);
}

// A refusal names who holds the file: a window, or an import, whose mark goes with its lock.
TEST_F(WriterLockTest, ARefusalNamesWhoHoldsTheFile)
{
    for (const FileHolder holder : {FileHolder::Import, FileHolder::Window}) {
        const bool byImport = holder == FileHolder::Import;
        SCOPED_TRACE(byImport ? "held by an import" : "held by a window");
        const FamilyFileLock held = LockFamilyFile(file.path(), holder);
        ASSERT_TRUE(held.held());
        for (const FileHolder second : {FileHolder::Window, FileHolder::Import}) {
            try {
                LockFamilyFile(file.path(), second);
                ADD_FAILURE() << "a second writer was let in";
            } catch (const FamilyFileInUse& refused) {
                EXPECT_EQ(refused.holder(), holder);
                EXPECT_EQ(refused.description().startsWith(QStringLiteral("An import is writing")), byImport)
                    << refused.description().toStdString();
            }
        }
    }
}

TEST_F(WriterLockTest, TheLockIsHeldUntilTheFileIsClosed)
{
    open();
    FamilyHolder refused(file.path());
    EXPECT_FALSE(refused.opened());
    EXPECT_EQ(refused.said(), QStringLiteral("in use"));

    // The close has to come before the next holder starts, which would otherwise be refused like
    // the one above.
    CloseDB();
    FamilyHolder next(file.path());
    EXPECT_TRUE(next.opened());
    // The holder must finish first, or LockFamilyFile would throw here.
    next.finish();
    EXPECT_TRUE(LockFamilyFile(file.path()).held());
}

class UnwritableFileTest : public FamilyTest, public testing::WithParamInterface<bool>
{
};

// Made read-only for every user, root included (immutable for root), or by its permission bits alone,
// which root writes through unless the program itself keeps to them.
TEST_P(UnwritableFileTest, IsReadByEveryProgramAtOnceAndWrittenByNone)
{
    const bool modeOnly = GetParam();
    file.addNamed(QStringLiteral("Ann Smith"));
    std::optional<ReadOnlyFile> readOnly;
    if (modeOnly) {
        ASSERT_TRUE(
            QFile::setPermissions(file.path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else {
        readOnly.emplace(file.path());
        if (!readOnly->made) GTEST_SKIP() << "this file system cannot make a file read-only for root";
    }
    FamilyHolder first(file.path());
    ASSERT_TRUE(first.opened()) << first.said().toStdString();
    FamilyHolder second(file.path());
    EXPECT_TRUE(second.opened()) << second.said().toStdString();

    ASSERT_TRUE(OpenDB(file.path()));
    EXPECT_TRUE(FamilyDb->ReadOnly());
    EXPECT_EQ(IndividualSet->Value(QStringLiteral("Name")), QStringLiteral("Ann Smith"));
    EXPECT_FALSE(LockFamilyFile(file.path()).held());
    EXPECT_THROW(CreateIndividual(QStringLiteral("Bob Smith")), StorageError);
    CloseDB();
    EXPECT_EQ(file.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(WriterLock, UnwritableFileTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) {
                             return p.param ? "ModeOnly" : "ForEveryone";
                         });
