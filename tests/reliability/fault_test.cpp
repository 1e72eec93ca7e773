// Storage faults during each kind of write: a failing or full disk (through the fault VFS), a read-only
// file or folder, a file locked by another process. Each failure must be a StorageError with a clear
// description, leave the file as it was, leave the layer showing what the file holds, and a later write
// must succeed once the cause is gone.
#include "errors.h"
#include "family.h"
#include "familycheckmend.h"
#include "familyfile.h"
#include "faultvfs.h"
#include "rename.h"
#include "snapshot.h"
#include "writes.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

struct NamedWrite {
    const char* name;
    std::function<void()> write;
};

ListsFake lists()
{
    ListsFake l;
    l.siblings = {QStringLiteral("Sib A"), QStringLiteral("Sib B"), QStringLiteral("Sib C"),
                  QStringLiteral("Sib D")};
    l.children = {QStringLiteral("Kid A"), QStringLiteral("Kid B"), QStringLiteral("Kid C")};
    l.spouses = {QStringLiteral("Wed A"), QStringLiteral("Wed B")};
    l.dates = {QStringLiteral("01/02/1970    03/04/1980"), QStringLiteral("05/06/1990              ")};
    return l;
}

const NamedWrite Writes[] = {
    {"field write",
     [] {
         IndividualSet->Edit();
         IndividualSet->SetValue(QStringLiteral("Remark"), QStringLiteral("changed remark"));
         IndividualSet->SetDate(BirthDayField, QDate(1951, 7, 8));
         IndividualSet->Update();
     }},
    {"siblings", [] { SaveSiblings(lists()); }},
    {"children", [] { SaveChildren(lists()); }},
    {"spouses", [] { SaveSpouses(lists()); }},
    {"compact slots", [] { CompactRelationSlots(Relation::Spouses, 0); }},
    {"create", [] { CreateIndividual(QStringLiteral("Dora Smith")); }},
    {"delete", [] { IndividualSet->Delete(); }},
    {"delete all", [] { DeleteAllRecords(); }},
    // Old B and Sib 1 get Ann Smith into their lists; Old A keeps a contradiction, which is not mended.
    {"mend all", [] { MendAll(*FamilyDb, QDate(2026, 6, 15), true); }},
    {"rename", [] { RenameIndividual(*FamilyDb, IndividualSet->Bookmark(), QStringLiteral("Ann Smyth")); }},
};

const QString Target = QStringLiteral("Ann Smith");

void fillFamily(const FamilyFile& file)
{
    file.addRow({{0, Target},
                 {7, QStringLiteral("Ben Smith")},
                 {8, QStringLiteral("Cat Smith")},
                 {11, QStringLiteral("Old A")},
                 {12, QStringLiteral("Old B")},
                 {16, QStringLiteral("1960-01-01")},
                 {19, QStringLiteral("1975-02-02")},
                 {27, QStringLiteral("Kid 1")},
                 {43, QStringLiteral("Sib 1")},
                 {44, QStringLiteral("Sib 2")}});
    file.addRow({{0, QStringLiteral("Old A")}, {11, Target}});
    file.addRow({{0, QStringLiteral("Old B")}});
    file.addRow({{0, QStringLiteral("Sib 1")}});
    for (int i = 0; i < 40; ++i)
        file.addRow({{0, QStringLiteral("Person %1").arg(i)}, {6, QString(200, QLatin1Char('r'))}});
}

void openAtTarget(const FamilyFile& file)
{
    ASSERT_TRUE(OpenDB(file.path()));
    ASSERT_TRUE(FindIndividual(Target));
}

FileRows rowsAfterCleanWrite(const NamedWrite& write)
{
    const FamilyFile file;
    fillFamily(file);
    openAtTarget(file);
    write.write();
    CloseDB();
    return readRows(file.path());
}

// The layer's current record against the file's own row.
void expectCurrentRecordAsInFile(const FamilyFile& file)
{
    if (!IndividualSet->HasCurrentRecord()) return;
    const std::vector<FieldValue> row = file.row(IndividualSet->Bookmark());
    ASSERT_EQ(static_cast<int>(row.size()), IndividualSet->FieldCount());
    for (int p = 0; p < IndividualSet->FieldCount(); ++p)
        EXPECT_EQ(IndividualSet->Value(p), row[p]) << "field " << p;
}

// Runs the write; true when it failed with a StorageError whose description starts with the sentence.
bool failsWith(const NamedWrite& write, const QString& sentence)
{
    try {
        write.write();
        return false;
    } catch (const StorageError& e) {
        EXPECT_TRUE(e.description().startsWith(sentence)) << e.description().toStdString();
        EXPECT_NE(e.sqliteCode(), SQLITE_OK);
        return true;
    } catch (const EngineError& e) {
        ADD_FAILURE() << "not a storage error: " << e.what();
        return true;
    }
}

std::map<Fault, int>& failedOperations()
{
    static std::map<Fault, int> counts;
    return counts;
}

class InjectedFaults : public testing::TestWithParam<std::tuple<int, Fault>>
{
protected:
    static void SetUpTestSuite() { installFaultVfs(); }
    void TearDown() override
    {
        disarmFault();
        CloseDB();
    }
};

// Fails the write at its 1st, 2nd, ... call of the kind until it needs fewer calls than that.
TEST_P(InjectedFaults, EachCallOfTheWriteFailingLeavesTheFileAsItWas)
{
    const NamedWrite& write = Writes[std::get<0>(GetParam())];
    const Fault fault = std::get<1>(GetParam());
    const QString sentence = fault == Fault::Full
                                 ? QStringLiteral("The disk is full")
                                 : QStringLiteral("The family file could not be read or written");
    const FileRows expected = rowsAfterCleanWrite(write);
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(testing::Message() << faultName(fault) << " number " << nth);
        const FamilyFile file;
        fillFamily(file);
        openAtTarget(file);
        const FileRows before = readRows(file.path());
        armFault(fault, nth);
        const bool failed = failsWith(write, sentence);
        const bool injected = faultCalls() >= nth;
        disarmFault();
        if (!failed) {
            // Reported as done, so it must be wholly in the file, whatever SQLite made of the fault.
            EXPECT_EQ(readRows(file.path()), expected);
            CloseDB();
            if (!injected) break;
            continue;
        }
        ++failedOperations()[fault];
        EXPECT_EQ(readRows(file.path()), before);
        expectCurrentRecordAsInFile(file);
        bool found = false;
        ASSERT_NO_THROW(found = FindIndividual(Target));
        ASSERT_TRUE(found);
        ASSERT_NO_THROW(write.write());
        EXPECT_EQ(readRows(file.path()), expected);
        CloseDB();
    }
}

std::string identifier(std::string name)
{
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

std::string writeAndFault(const testing::TestParamInfo<std::tuple<int, Fault>>& param)
{
    return identifier(std::string(Writes[std::get<0>(param.param)].name) + "_" +
                      faultName(std::get<1>(param.param)));
}

INSTANTIATE_TEST_SUITE_P(AllWrites, InjectedFaults,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(Writes))),
                                          testing::ValuesIn(AllFaults)),
                         writeAndFault);

// Opening reads the file and may write its journal mode: a fault there leaves nothing open, and the same
// file opens once the disk is sound.
class OpeningFaults : public testing::TestWithParam<Fault>
{
};

TEST_P(OpeningFaults, FailedOpenLeavesNothingOpen)
{
    installFaultVfs();
    const FamilyFile file;
    fillFamily(file);
    armFault(GetParam(), 1);
    const bool opened = OpenDB(file.path());
    const bool injected = faultCalls() >= 1;
    disarmFault();
    if (injected) {
        EXPECT_FALSE(opened);
        EXPECT_FALSE(IsDBOpen());
        EXPECT_FALSE(FamilyDb);
        ++failedOperations()[GetParam()];
    }
    CloseDB();
    ASSERT_TRUE(OpenDB(file.path()));
    EXPECT_EQ(IndividualSet->Value(0), FieldValue(Target));
    CloseDB();
}

INSTANTIATE_TEST_SUITE_P(AllFaults, OpeningFaults, testing::ValuesIn(AllFaults),
                         [](const testing::TestParamInfo<Fault>& param) {
                             return identifier(faultName(param.param));
                         });

// ---- Causes outside the program ---------------------------------------------------------------

// Another process holding the file's write lock until released.
class LockHolder
{
public:
    explicit LockHolder(const QString& path)
    {
        int locked[2], release[2];
        if (pipe(locked) != 0 || pipe(release) != 0) return;
        m_child = fork();
        if (m_child == 0) {
            sqlite3* db = nullptr;
            char answer = 'n';
            if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
                    SQLITE_OK &&
                sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
                answer = 'y';
            if (write(locked[1], &answer, 1) == 1) (void)read(release[0], &answer, 1);
            sqlite3_close(db);
            _exit(0);
        }
        close(locked[1]);
        close(release[0]);
        m_release = release[1];
        char answer = 'n';
        m_holding = read(locked[0], &answer, 1) == 1 && answer == 'y';
        close(locked[0]);
    }
    ~LockHolder() { releaseLock(); }
    bool holding() const { return m_holding; }
    void releaseLock()
    {
        if (m_child <= 0) return;
        (void)write(m_release, "x", 1);
        close(m_release);
        waitpid(m_child, nullptr, 0);
        m_child = -1;
    }

private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_holding = false;
};

class OutsideCauses : public testing::TestWithParam<int>
{
protected:
    void TearDown() override
    {
        CloseDB();
        setReadOnly(m_file.path(), false);
        setReadOnly(m_file.folder(), false);
    }
    const NamedWrite& write() const { return Writes[GetParam()]; }
    FamilyFile m_file;
    FileRows m_expected = rowsAfterCleanWrite(write());
    void SetUp() override { fillFamily(m_file); }
    // The write fails with the sentence and changes nothing; the layer shows the file as it is.
    void expectRefused(const QString& sentence)
    {
        const FileRows before = readRows(m_file.path());
        EXPECT_TRUE(failsWith(write(), sentence));
        EXPECT_EQ(readRows(m_file.path()), before);
        expectCurrentRecordAsInFile(m_file);
    }
    void expectLaterWriteSaved()
    {
        ASSERT_TRUE(FindIndividual(Target));
        write().write();
        EXPECT_EQ(readRows(m_file.path()), m_expected);
    }
};

TEST_P(OutsideCauses, ReadOnlyFileOpensForReadingAndRefusesTheWrite)
{
    if (!setReadOnly(m_file.path(), true))
        GTEST_SKIP() << "this file system cannot make a file read-only for root";
    openAtTarget(m_file);
    expectRefused(QStringLiteral("The family file is read-only"));
    // The connection stays read-only: the file is written again once it is writable and opened anew.
    ASSERT_TRUE(setReadOnly(m_file.path(), false));
    CloseDB();
    openAtTarget(m_file);
    expectLaterWriteSaved();
}

TEST_P(OutsideCauses, ReadOnlyFolderRefusesTheWriteUntilWritable)
{
    openAtTarget(m_file);
    if (!setReadOnly(m_file.folder(), true))
        GTEST_SKIP() << "this file system cannot make a folder read-only for root";
    expectRefused(QStringLiteral("The family file could not be read or written"));
    ASSERT_TRUE(setReadOnly(m_file.folder(), false));
    expectLaterWriteSaved();
}

TEST_P(OutsideCauses, WriteLockOfAnotherProcessRefusesTheWriteUntilReleased)
{
    openAtTarget(m_file);
    LockHolder other(m_file.path());
    ASSERT_TRUE(other.holding());
    const FileRows before = readRows(m_file.path());
    EXPECT_TRUE(failsWith(write(), QStringLiteral("The family file is locked by another program")));
    expectCurrentRecordAsInFile(m_file);
    other.releaseLock();
    EXPECT_EQ(readRows(m_file.path()), before);
    expectLaterWriteSaved();
}

INSTANTIATE_TEST_SUITE_P(AllWrites, OutsideCauses, testing::Range(0, static_cast<int>(std::size(Writes))),
                         [](const testing::TestParamInfo<int>& param) {
                             return identifier(Writes[param.param].name);
                         });

// An edit that changes no field (a list saved as it was) writes nothing, so it cannot be refused.
TEST(UnchangedEdit, IsTakenWhileAnotherProcessHoldsTheWriteLock)
{
    const FamilyFile file;
    fillFamily(file);
    openAtTarget(file);
    LockHolder other(file.path());
    ASSERT_TRUE(other.holding());
    IndividualSet->Edit();
    EXPECT_NO_THROW(IndividualSet->Update());
    EXPECT_EQ(IndividualSet->Value(NameField), FieldValue(Target));
    CloseDB();
}

// Prints how many writes and opens each kind of fault made fail, for the record.
class FaultCount : public testing::Environment
{
public:
    void TearDown() override
    {
        for (const Fault fault : AllFaults)
            std::printf("%-10s %4d writes or opens failed\n", faultName(fault), failedOperations()[fault]);
    }
};
const auto* const faultCount = testing::AddGlobalTestEnvironment(new FaultCount);

} // namespace
