#include "family.h"

#include "errors.h"
#include "filelock.h"
#include "gedcomkept.h"
#include "history.h"
#include "recordlayout.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>

std::unique_ptr<Database> FamilyDb;
std::unique_ptr<Recordset> IndividualSet;

namespace
{

// The writer's lock on the open family file. It is taken before the file is opened and let go only
// after it is closed, so that no other writer can come in between.
FamilyFileLock WriterLock;
QString openFailure;
unsigned long long openings = 0;

} // namespace

unsigned long long FamilyFileOpenings()
{
    return openings;
}

bool OpenDB(const QString& DBName, Database::Access access)
{
    // One family file at a time, and this process's own lock must not refuse it a second opening.
    CloseDB();
    openFailure.clear();
    try {
        FamilyFileLock lock =
            access == Database::Access::ReadOnly ? FamilyFileLock() : LockFamilyFile(DBName);
        auto db = Database::OpenDatabase(DBName, Database::Threads::Any, access);
        auto rs = db->OpenRecordset();
        // Every change the program makes to the file can be undone.
        db->KeepHistory();
        FamilyDb = std::move(db);
        IndividualSet = std::move(rs);
        WriterLock = std::move(lock);
        ++openings;
        return true;
    } catch (const FamilyFileInUse&) {
        throw;
    } catch (const StorageError& e) {
        openFailure = e.cause();
    } catch (const EngineError& e) {
        openFailure = e.description();
    }
    return false;
}

const QString& OpenDBFailure()
{
    return openFailure;
}

bool FindIndividual(const QString& name)
{
    IndividualSet->FindFirst(name);
    return !IndividualSet->NoMatch();
}

void CreateIndividual(const QString& name)
{
    IndividualSet->AddNew();
    IndividualSet->SetValue(NameField, name);
    IndividualSet->Update();
    GoToLastModified();
}

void GoToLastModified()
{
    IndividualSet->SetBookmark(IndividualSet->LastModified());
}

void DeleteAllRecords()
{
    Transaction deleteAll(*FamilyDb);
    if (History* history = FamilyDb->history())
        history->deleteAll(QStringLiteral("Individual"));
    else
        FamilyDb->Execute("DELETE FROM Individual");
    ForgetKept(*FamilyDb);
    FamilyDb->NameStep(QStringLiteral("Database \u203a New"));
    deleteAll.commit();
    IndividualSet->MoveFirst();
}

QStringList GetAllNames()
{
    // Reading through a statement of its own leaves the cursor where it is, which is what the
    // remembered bookmark gave back.
    IndividualSet->Bookmark();
    return storage([] {
        QStringList names;
        SQLite::Statement all(FamilyDb->sql(), "SELECT Name FROM Individual ORDER BY rowid");
        while (all.executeStep()) {
            const SQLite::Column name = all.getColumn(0);
            names << QString::fromUtf8(name.getText(), name.getBytes());
        }
        return names;
    });
}

bool IsDBOpen()
{
    return IndividualSet && IndividualSet->IsOpen();
}

void CloseDB() noexcept
{
    if (IndividualSet) IndividualSet->Close();
    IndividualSet.reset();
    if (FamilyDb) FamilyDb->Close();
    FamilyDb.reset();
    WriterLock.release();
}
