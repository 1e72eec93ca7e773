#include "relativeentry.h"

#include "errors.h"
#include "family.h"
#include "frminput.h"
#include "frminputparent.h"
#include "frmmain.h"
#include "frmspouseinput.h"
#include "listentries.h"
#include "pending.h"
#include "recordlayout.h"
#include "removal.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>

namespace
{

// The guard of every entry dialog, whether opened by AddPerson or by an Edit button.
void runEntryDialog(frmMain& main, const std::function<void()>& openDialog)
{
    main.runGuarded([&] {
        try {
            openDialog();
        } catch (const NoCurrentRecord&) {
            // The user needs no message for this, but the view is shown again from the file, so that
            // the lists never show as stored an entry that the file does not hold.
            main.ClearRecordView();
            if (IndividualSet->HasCurrentRecord()) main.ShowRecord();
        }
    });
}

template <class Dialog> void showDialog(frmMain& main)
{
    Dialog dialog(main);
    dialog.run();
}

void info(frmMain& main, const QString& text, const QString& title)
{
    main.seams().messages.information(text, title);
}

void startIndividual(frmMain& main, const char* action)
{
    PendingAction = QString::fromLatin1(action);
    AddPerson(main);
}

void cIndividual_Click(frmMain& main)
{
    startIndividual(main, "Individual");
}

void mnuAdd_Click(frmMain& main)
{
    startIndividual(main, "Individual");
}

void mnuFind_Click(frmMain& main)
{
    startIndividual(main, "FindRec");
}

// Add of a relation: refused with the message when the list holds `limit` entries.
void addRelative(frmMain& main, const QListWidget* list, int limit, const QString& message,
                 const QString& title, const char* action)
{
    if (list->count() == limit) {
        info(main, message, title);
        return;
    }
    PendingAction = QString::fromLatin1(action);
    AddPerson(main);
}

const QString maxmum = QStringLiteral(". This is the maxmum the program can handle for each record");

void cParents_Click(frmMain& main)
{
    addRelative(main, main.listParent, ParentCapacity,
                QStringLiteral("A person cannot have more than two parents"),
                QStringLiteral("Addtion of Parents"), "Parent");
}

void cPEdit_Click(frmMain& main)
{
    addRelative(main, main.listParent, 0, QStringLiteral("There are no names to edit"),
                QStringLiteral("Modification of Name"), "ParentEdit");
}

void cSpouse_Click(frmMain& main)
{
    addRelative(main, main.listSpouse, SpouseSlots.capacity(),
                QStringLiteral("There are already 5 spouses") + maxmum, QStringLiteral("Addition of Spouses"),
                "Spouse");
}

void cSibling_Click(frmMain& main)
{
    addRelative(main, main.listSibling, SiblingSlots.capacity(),
                QStringLiteral("There are already 15 brothers/sisters") + maxmum,
                QStringLiteral("Addition of Brothers/Sisters"), "Sibling");
}

void cChild_Click(frmMain& main)
{
    addRelative(main, main.listChild, ChildSlots.capacity(),
                QStringLiteral("There are already 15 children") + maxmum,
                QStringLiteral("Addition of Children"), "Child");
}

// Edit of one entry: it must be there and selected. True when PendingName holds it.
bool takeEntryToEdit(frmMain& main, const QListWidget* list)
{
    const QString title = QStringLiteral("Modification of Name");
    if (list->count() == 0) {
        info(main, QStringLiteral("There are no names to edit"), title);
        return false;
    }
    const int selected = selectedIndex(list);
    if (selected < 0) {
        info(main, QStringLiteral("Select a name to edit"), title);
        return false;
    }
    PendingName = entryText(list, selected);
    return true;
}

void cHEdit_Click(frmMain& main)
{
    if (!takeEntryToEdit(main, main.listSpouse)) return;
    PendingPeriod = entryText(main.listDate, selectedIndex(main.listDate));
    PendingAction = QStringLiteral("SpouseEdit");
    runEntryDialog(main, [&] { showDialog<frmSpouseInput>(main); });
}

void cSEdit_Click(frmMain& main)
{
    if (!takeEntryToEdit(main, main.listSibling)) return;
    PendingAction = QStringLiteral("SiblingEdit");
    runEntryDialog(main, [&] { showDialog<frmInput>(main); });
}

void cCEdit_Click(frmMain& main)
{
    if (!takeEntryToEdit(main, main.listChild)) return;
    PendingAction = QStringLiteral("ChildEdit");
    runEntryDialog(main, [&] { showDialog<frmInput>(main); });
}

// Whether the command works on the individual shown, who must then still be in the file as shown.
enum class On { AnyRecord, ShownRecord };

template <class Sender, class Signal>
void connectHandler(frmMain& main, Sender* sender, Signal signal, void (*handler)(frmMain&),
                    On on = On::ShownRecord)
{
    // The box being typed in is saved first, as leaving it would: a menu key or an access key does not
    // move the focus, and a date the box refused stops the command that the same click started.
    QObject::connect(sender, signal, &main, [&main, handler, on] {
        main.runGuarded([&] {
            if (!main.SaveFocusedBox()) return;
            // When another program changed the record, the user is told now, before a dialog asks for
            // names that could not be saved anyway.
            if (on == On::ShownRecord && IndividualSet->HasCurrentRecord()) IndividualSet->Recheck();
            handler(main);
        });
    });
}

} // namespace

void AddPerson(frmMain& main)
{
    runEntryDialog(main, [&] {
        if (PendingAction == QLatin1String("Parent") || PendingAction == QLatin1String("ParentEdit"))
            showDialog<frmInputParent>(main);
        else if (PendingAction == QLatin1String("Spouse"))
            showDialog<frmSpouseInput>(main);
        else
            showDialog<frmInput>(main);
    });
}

void ConnectRelativeEntry(frmMain& main)
{
    connectHandler(main, main.cIndividual, &QPushButton::clicked, cIndividual_Click, On::AnyRecord);
    connectHandler(main, main.mnuAdd, &QAction::triggered, mnuAdd_Click, On::AnyRecord);
    connectHandler(main, main.mnuFind, &QAction::triggered, mnuFind_Click, On::AnyRecord);
    connectHandler(main, main.cParents, &QPushButton::clicked, cParents_Click);
    connectHandler(main, main.cPEdit, &QPushButton::clicked, cPEdit_Click);
    connectHandler(main, main.cSpouse, &QPushButton::clicked, cSpouse_Click);
    connectHandler(main, main.cHEdit, &QPushButton::clicked, cHEdit_Click);
    connectHandler(main, main.cSibling, &QPushButton::clicked, cSibling_Click);
    connectHandler(main, main.cSEdit, &QPushButton::clicked, cSEdit_Click);
    connectHandler(main, main.cChild, &QPushButton::clicked, cChild_Click);
    connectHandler(main, main.cCEdit, &QPushButton::clicked, cCEdit_Click);
    connectHandler(main, main.cPDelete, &QPushButton::clicked, cPDelete_Click);
    connectHandler(main, main.cBDelete, &QPushButton::clicked, cBDelete_Click);
    connectHandler(main, main.cCDelete, &QPushButton::clicked, cCDelete_Click);
    connectHandler(main, main.cHDelete, &QPushButton::clicked, cHDelete_Click);
}
