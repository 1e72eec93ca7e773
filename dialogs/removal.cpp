/*
 * Answers the Delete buttons of the relation lists. Parents are cleared here directly, both at
 * once, while siblings, children and spouses go through PendingAction, which names the list
 * DeleteSibChiSpo works on. Both ways refuse an empty list and ask for confirmation before
 * anything changes; then the list on screen is altered first and the data after it.
 */
#include "removal.h"

#include "family.h"
#include "frmmain.h"
#include "listentries.h"
#include "pending.h"
#include "relations.h"
#include "relativeentry.h"

#include <QLineEdit>
#include <QListWidget>

namespace
{

const QString deletionTitle = QStringLiteral("Deletion of Name");

// The action must be one of the three strings DeleteSibChiSpo compares with, and must be set
// before the call, since the function takes no other hint of which list is meant.
void startDeletion(frmMain& main, const char* action)
{
    PendingAction = QString::fromLatin1(action);
    DeleteSibChiSpo(main);
}

} // namespace

void cPDelete_Click(frmMain& main)
{
    Seams& seams = main.seams();
    if (main.listParent->count() == 0) {
        seams.messages.information(QStringLiteral("There are no names to delete"), deletionTitle);
        return;
    }
    if (!seams.messages.question(QStringLiteral("Are you sure to delete ") + main.tName->text() +
                                     QStringLiteral("'s parents"),
                                 QStringLiteral("Confirmation of Deletion")))
        return;
    main.listParent->clear();
    IndividualSet->Edit();
    // Both positions are emptied within one Edit and Update, so the parents go together.
    IndividualSet->SetValue(FatherPosition, std::nullopt);
    IndividualSet->SetValue(MotherPosition, std::nullopt);
    IndividualSet->Update();
}

void cBDelete_Click(frmMain& main)
{
    startDeletion(main, "SiblingDelete");
}
void cCDelete_Click(frmMain& main)
{
    startDeletion(main, "ChildDelete");
}
void cHDelete_Click(frmMain& main)
{
    startDeletion(main, "SpouseDelete");
}

void DeleteSibChiSpo(frmMain& main)
{
    // PendingAction is emptied however this returns, also when the write fails, so that no later
    // command acts on a stale action.
    struct EmptyPendingAction {
        ~EmptyPendingAction() { PendingAction.clear(); }
    } emptyOnReturn;

    QListWidget* list = nullptr;
    Relation relation = Relation::Siblings;
    if (PendingAction == QLatin1String("SiblingDelete")) {
        list = main.listSibling;
    } else if (PendingAction == QLatin1String("ChildDelete")) {
        list = main.listChild;
        relation = Relation::Children;
    } else if (PendingAction == QLatin1String("SpouseDelete")) {
        list = main.listSpouse;
        relation = Relation::Spouses;
    } else {
        // An empty or unknown action ends here without a message, before any list is touched.
        return;
    }

    Seams& seams = main.seams();
    const int selected = selectedIndex(list);
    if (list->count() == 0) {
        seams.messages.information(QStringLiteral("There are no names to delete"), deletionTitle);
        return;
    }
    // A negative index means that the list has entries but none is chosen, hence a different
    // message from that for an empty list.
    if (selected < 0) {
        seams.messages.information(QStringLiteral("Select a name to delete"), deletionTitle);
        return;
    }
    if (!seams.messages.question(QStringLiteral("Are you sure to delete ") + entryText(list, selected) +
                                     QStringLiteral("?"),
                                 QStringLiteral("Confirmation of Name Deletion")))
        return;
    // takeItem hands the entry over to the caller, so it has to be deleted here.
    delete list->takeItem(selected);
    // Taking an entry selects the next one: nothing stays chosen that the user did not pick.
    list->setCurrentRow(-1);
    if (relation == Relation::Spouses) {
        // Dates pair with spouses by row: when row 1 of three goes, row 2 moves up to 1 in both
        // lists.
        delete main.listDate->takeItem(selected);
        main.listDate->setCurrentRow(-1);
    }
    // The row number was read before the selection was cleared, so it still tells which entry was
    // removed.
    CompactRelationSlots(relation, selected);
}
