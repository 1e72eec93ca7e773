/*
 * Takes the names of both parents at once and writes them to the main window's parent list and to
 * the current record. With "ParentEdit" the boxes start from the two list rows and OK replaces
 * them; otherwise they start from the individual's surname and OK appends. Row 0 is the father and
 * row 1 the mother throughout, and the record is filled from those rows.
 */
#include "frminputparent.h"

#include "family.h"
#include "familyform.h"
#include "frmlistindividual.h"
#include "frmmain.h"
#include "listentries.h"
#include "names.h"
#include "pending.h"
#include "relations.h"
#include "textbox.h"
#include "twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

frmInputParent::frmInputParent(frmMain& main) : EntryDialog(&main), m_main(main)
{
    setObjectName(QStringLiteral("frmInputParent"));
    Label1 = control<QLabel>("Label1", QStringLiteral("Enter a new name or select from list"),
                             {240, 120, 2655, 255});
    tFather = control<TextBox>("tFather", {}, {240, 360, 2415, 285});
    tMother = control<TextBox>("tMother", {}, {240, 720, 2415, 285});
    cSelect1 = control<QPushButton>("cSelect1", QStringLiteral("Select from list"), {2760, 360, 1215, 255});
    cSelect2 = control<QPushButton>("cSelect2", QStringLiteral("Select from list"), {2760, 720, 1215, 255});
    Command3 = control<QPushButton>("Command3", QStringLiteral("&Cancel"), {240, 1080, 855, 375});
    cOK = control<QPushButton>("cOK", QStringLiteral("&OK"), {3120, 1080, 855, 375});

    setClientSizeInTwips(this, 4200, 1665);
    placeOnScreenInTwips(705, 2265);
    tabOrder({tFather, tMother, cSelect1, cSelect2, Command3, cOK});
    tFather->setFocus();

    const QString N = main.tName->text();
    if (PendingAction == QLatin1String("ParentEdit")) {
        setWindowTitle(QStringLiteral("Edit ") + N + QStringLiteral("'s Parents"));
        Label1->clear();
        tFather->setText(entryText(main.listParent, 0));
        tMother->setText(entryText(main.listParent, 1));
    } else {
        setWindowTitle(QStringLiteral("Add ") + N + QStringLiteral("'s Parents"));
        tFather->setText(GetSurname(N));
        tMother->setText(GetSurname(N));
    }

    // Both boxes are passed whichever button is clicked, so ParentSlot has to name the wanted one
    // before the picker opens. The handlers copy the targets because this local is gone by the
    // time of a click.
    const PickerTargets targets{.father = tFather, .mother = tMother};
    onClick(cSelect1, [this, targets] {
        ParentSlot = QStringLiteral("Father");
        ShowMemberPicker(this, targets);
    });
    onClick(cSelect2, [this, targets] {
        ParentSlot = QStringLiteral("Mother");
        ShowMemberPicker(this, targets);
    });
    onClick(Command3, [this] {
        // The action is dropped on Cancel too, so it does not outlast the dialog.
        PendingAction.clear();
        reject();
    });
    onClick(cOK, [this] { cOK_Click(); });
}

bool frmInputParent::named(QLineEdit* box, const QString& message)
{
    if (!TrimBlanks(box->text()).isEmpty()) return true;
    m_main.seams().messages.information(message, QStringLiteral("Input Name"));
    box->setFocus();
    return false;
}

void frmInputParent::cOK_Click()
{
    // The father is checked first, and a missing name there ends the test, so the user gets one
    // message at a time.
    if (!named(tFather, QStringLiteral("Enter father's name, please")) ||
        !named(tMother, QStringLiteral("Enter mother's name, please")))
        return;
    QListWidget* list = m_main.listParent;
    if (PendingAction == QLatin1String("ParentEdit")) {
        setEntry(list, 0, TidyName(tFather->text()));
        setEntry(list, 1, TidyName(tMother->text()));
    } else {
        // Father before mother: in an empty list they become rows 0 and 1, which are read back
        // below.
        list->addItem(TidyName(tFather->text()));
        list->addItem(TidyName(tMother->text()));
    }
    // The record is opened for editing, given both names, and then stored by Update. If this
    // throws NoCurrentRecord, runEntryDialog clears the view and shows it again from the file, so
    // the rows changed above do not stay.
    IndividualSet->Edit();
    IndividualSet->SetValue(FatherPosition, entryText(list, 0));
    IndividualSet->SetValue(MotherPosition, entryText(list, 1));
    IndividualSet->Update();
    PendingAction.clear();
    accept();
}
