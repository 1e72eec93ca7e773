/*
 * Asks for one name and, as PendingAction says, looks up an individual, creates one, or puts the
 * name into the main window's brother/sister or child list. The constructor reads the action to
 * choose title and prefill, and cOK_Click reads it again to choose what to do, so it must be set
 * before the dialog is built and stay unchanged until OK. A name from the member picker lands in
 * the same box as a typed one and takes the same way through OK.
 */
#include "frminput.h"

#include "family.h"
#include "familyform.h"
#include "frmlistindividual.h"
#include "frmmain.h"
#include "listentries.h"
#include "names.h"
#include "pending.h"
#include "textbox.h"
#include "twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace
{

// Compares the whole text, so "Sibling" does not match "SiblingEdit" and the order of the tests
// does not matter.
bool isAction(const char* action)
{
    return PendingAction == QLatin1String(action);
}

// Appends the name, or replaces the selected entry in place, as the action says; true when it did.
bool putName(QListWidget* list, const char* addAction, const char* editAction, const QString& name)
{
    if (isAction(addAction))
        list->addItem(name);
    else if (isAction(editAction))
        setEntry(list, selectedIndex(list), name);
    else
        return false;
    return true;
}

} // namespace

frmInput::frmInput(frmMain& main) : EntryDialog(&main), m_main(main)
{
    setObjectName(QStringLiteral("frmInput"));
    setWindowTitle(QStringLiteral("Enter Name"));
    lInputName = control<QLabel>("lInputName", QStringLiteral("Enter a new name or select from list"),
                                 {360, 240, 2895, 255});
    tInputName = control<TextBox>("tInputName", {}, {360, 480, 3015, 285});
    cCancel = control<QPushButton>("cCancel", QStringLiteral("&Cancel"), {360, 960, 735, 375});
    cIndividual =
        control<QPushButton>("cIndividual", QStringLiteral("&Select from list"), {1200, 960, 1335, 375});
    cOK = control<QPushButton>("cOK", QStringLiteral("&OK"), {2640, 960, 735, 375});

    setClientSizeInTwips(this, 3705, 1530);
    tabOrder({tInputName, cCancel, cIndividual, cOK});
    tInputName->setFocus();

    // The picker shows the record it was opened from again when it closes, so it needs a current
    // record.
    if (!IndividualSet || !IndividualSet->HasCurrentRecord()) cIndividual->setEnabled(false);

    const QString N = main.tName->text();
    if (isAction("Individual") || isAction("FindRec")) {
        setWindowTitle(QStringLiteral("Enter Individual's Name"));
    } else if (isAction("Sibling")) {
        setWindowTitle(QStringLiteral("Add ") + N + QStringLiteral("'s Brother/Sister"));
        // For "Ann Lee" the box starts as " Lee", so only the given name has to be typed in front.
        tInputName->setText(GetSurname(N));
    } else if (isAction("Child")) {
        setWindowTitle(QStringLiteral("Add ") + N + QStringLiteral("'s Child"));
        tInputName->setText(GetSurname(N));
    } else if (isAction("SiblingEdit") || isAction("ChildEdit")) {
        setWindowTitle(isAction("SiblingEdit")
                           ? QStringLiteral("Edit ") + N + QStringLiteral("'s Brother/Sister")
                           : QStringLiteral("Edit ") + N + QStringLiteral("'s Child"));
        // Taking the name out leaves PendingName empty, so a later dialog cannot show it again.
        tInputName->setText(std::exchange(PendingName, QString()));
    }

    onClick(cCancel, [this] {
        tInputName->clear();
        reject();
    });
    onClick(cIndividual, [this] { ShowMemberPicker(this, {.inputName = tInputName}); });
    onClick(cOK, [this] { cOK_Click(); });
}

void frmInput::cOK_Click()
{
    const QString typed = TrimBlanks(tInputName->text());
    // A name is stored with one blank between words; a record named otherwise is still found as typed.
    const QString T = TidyName(typed);
    if (T.isEmpty()) return;
    if (isAction("Individual") || isAction("FindRec")) {
        // The text as typed is tried first, and the tidied form only when that finds nothing. With
        // no current record the search is skipped, and "Individual" goes straight on to creating
        // one.
        if (IndividualSet->HasCurrentRecord() && (FindIndividual(typed) || FindIndividual(T))) {
            m_main.ClearRecordView();
            m_main.ShowRecord();
            PendingAction.clear();
            accept();
            return;
        }
        // "FindRec" does not create a record: the dialog stays open with its action kept, so the
        // spelling can be corrected and OK pressed again.
        if (isAction("FindRec")) {
            m_main.seams().messages.information(QStringLiteral("The individual record of ") + T +
                                                    QStringLiteral(" is not in the database. Make sure the "
                                                                   "spelling is correct."),
                                                QStringLiteral("Find Individual Record"));
            return;
        }
        m_main.ClearRecordView();
        showText(m_main.tName, T);
        CreateIndividual(T);
        m_main.EnableRecordView();
    } else if (putName(m_main.listSibling, "Sibling", "SiblingEdit", T)) {
        // The list is changed before this call because the save is handed the main window, not the
        // name.
        SaveSiblings(m_main);
    } else if (putName(m_main.listChild, "Child", "ChildEdit", T)) {
        SaveChildren(m_main);
    }
    // A successful find has returned above with its record shown; this step follows a new record
    // or a relation.
    GoToLastModified();
    PendingAction.clear();
    accept();
}
