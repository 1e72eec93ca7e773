/*
 * Lists the family's names in a modal window and copies the chosen one into a box of the dialog
 * beneath. OK and a double click both lead to SelectIndividual, which finds the box through the
 * shared PendingAction and ParentSlot, so the caller sets these before ShowMemberPicker.
 */
#include "frmlistindividual.h"

#include "family.h"
#include "namelist.h"
#include "pending.h"
#include "twips.h"
#include "uniformlist.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

frmListIndividual::frmListIndividual(QWidget* over, const PickerTargets& targets)
    : EntryDialog(over), m_targets(targets)
{
    setObjectName(QStringLiteral("frmListIndividual"));
    setWindowTitle(QStringLiteral("List of Family Members"));
    listIndividual = control<UniformList>("listIndividual", {}, {120, 240, 2895, 3570});
    cOK = control<QPushButton>("cOK", QStringLiteral("&OK"), {2160, 3960, 855, 375});
    cCancel = control<QPushButton>("cCancel", QStringLiteral("&Cancel"), {1200, 3960, 855, 375});

    setClientSizeInTwips(this, 3135, 4545);
    placeOnScreenInTwips(3990, 1410);
    tabOrder({listIndividual, cOK, cCancel});

    // A family may hold a million names: read as they come into view, rows of one height, no sorting.
    m_names = new NameList(*FamilyDb, this);
    // A failure to read is raised to whoever opened the picker, once the view's call has returned.
    m_names->failed = [this](std::exception_ptr failure) {
        // The zero timer runs this from the event loop; guard then catches the rethrown failure
        // and closes the picker. With the picker as context, the call is dropped if the picker is
        // destroyed first.
        QTimer::singleShot(0, this,
                           [this, failure] { guard([failure] { std::rethrow_exception(failure); }); });
    };
    listIndividual->setSelectionMode(QAbstractItemView::SingleSelection);
    listIndividual->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listIndividual->setModel(m_names);
    listIndividual->setFocus();

    connect(listIndividual, &QAbstractItemView::doubleClicked, this,
            [this] { guard([this] { SelectIndividual(); }); });
    onClick(cOK, [this] { SelectIndividual(); });
    onClick(cCancel, [this] { reject(); });
}

void frmListIndividual::SelectIndividual()
{
    const QModelIndexList selected = listIndividual->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    // The default, kept when no test below matches. Spouse actions are tested first, so ParentSlot
    // counts only without one.
    QLineEdit* box = m_targets.inputName;
    if (PendingAction == QLatin1String("Spouse") || PendingAction == QLatin1String("SpouseEdit"))
        box = m_targets.spouseName;
    else if (ParentSlot == QLatin1String("Father"))
        box = m_targets.father;
    else if (ParentSlot == QLatin1String("Mother"))
        box = m_targets.mother;
    // A box the caller didn't give is null; the picker then closes without writing the name.
    if (box) box->setText(selected.first().data().toString());
    accept();
}

void ShowMemberPicker(QWidget* over, const PickerTargets& targets)
{
    // Declared before the picker and so destroyed after it, also when run throws: ParentSlot keeps
    // its value as long as the picker lives.
    struct EmptyParentSlot {
        ~EmptyParentSlot() { ParentSlot.clear(); }
    } emptyOnReturn;
    frmListIndividual picker(over, targets);
    picker.run();
}
