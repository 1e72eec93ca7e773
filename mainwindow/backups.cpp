// Backups before the changes that need one, and the view after the history changed the file.
#include "frmmain.h"

#include "backup.h"
#include "errors.h"
#include "family.h"
#include "history.h"

#include <QPushButton>

// True when the backup was written or the user chose to go on without one; on false the caller
// must leave the file unchanged, as mnuClear_Click does. Exceptions other than StorageError pass
// through.
bool frmMain::BackUpBefore(const QString& change)
{
    try {
        WriteBackup(*FamilyDb);
        return true;
    } catch (const StorageError& failure) {
        return m_seams.messages.question(
            QStringLiteral("A backup of the family file could not be written before %1. %2\n\nGo on without a "
                           "backup?")
                .arg(change, failure.cause()),
            QStringLiteral("Backup"));
    }
}

void frmMain::watchDailyBackup()
{
    History* history = FamilyDb->history();
    // A file that cannot be written takes no change, so there is nothing to back up before.
    if (!history || FamilyDb->ReadOnly()) return;
    history->setBeforeDailyChange([this] {
        const std::vector<Backup> backups = ListBackups(FamilyPath(*FamilyDb));
        // Only the first entry is looked at, so this relies on ListBackups putting the newest
        // first. Any backup made today is enough, whatever it was made for.
        if (!backups.empty() && backups.front().made.date() == QDate::currentDate()) return;
        if (!BackUpBefore(QStringLiteral("the first change of the day"))) throw ChangeRefused();
    });
}

void frmMain::ShowChangedFile(std::optional<long long> individual)
{
    IndividualSet->CancelUpdate();
    const auto show = [](long long rowid) {
        try {
            IndividualSet->SetBookmark(rowid);
            return true;
        } catch (const RecordChanged&) {
            return false;
        }
    };
    // Each step runs only if the one before showed nothing: with individual 7 gone and record 4
    // current, show(7) gives false, show(4) is tried next, and MoveFirst comes last.
    bool shown = individual && show(*individual);
    if (!shown && IndividualSet->HasCurrentRecord()) shown = show(IndividualSet->Bookmark());
    if (!shown) IndividualSet->MoveFirst();
    if (!IndividualSet->HasCurrentRecord()) {
        showEmptyFamily();
        return;
    }
    EnableRecordView();
    ClearRecordView();
    ShowRecord();
}
