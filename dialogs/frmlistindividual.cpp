#include "frmlistindividual.h"

#include "family.h"
#include "pending.h"
#include "twips.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

frmListIndividual::frmListIndividual(QWidget* over, const PickerTargets& targets)
    : EntryDialog(over), m_targets(targets)
{
    setObjectName(QStringLiteral("frmListIndividual"));
    setWindowTitle(QStringLiteral("List of Family Members"));
    listIndividual = control<QListView>("listIndividual");
    cOK = control<QPushButton>("cOK", QStringLiteral("&OK"));
    cCancel = control<QPushButton>("cCancel", QStringLiteral("&Cancel"));

    placeInTwips({{listIndividual, 120, 240, 2895, 3570},
                  {cCancel, 1200, 3960, 855, 375},
                  {cOK, 2160, 3960, 855, 375}});
    setClientSizeInTwips(this, 3135, 4545);
    placeOnScreenInTwips(3990, 1410);
    tabOrder({listIndividual, cOK, cCancel});

    // A family may hold a million names: one model filled in one go, rows of one height, no sorting.
    m_names = new QStringListModel(GetAllNames(), this);
    listIndividual->setUniformItemSizes(true);
    listIndividual->setSelectionMode(QAbstractItemView::SingleSelection);
    listIndividual->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listIndividual->setModel(m_names);
    listIndividual->setFocus();

    connect(listIndividual, &QListView::doubleClicked, this,
            [this] { guard([this] { SelectIndividual(); }); });
    onClick(cOK, [this] { SelectIndividual(); });
    onClick(cCancel, [this] { reject(); });
}

void frmListIndividual::SelectIndividual()
{
    const QModelIndexList selected = listIndividual->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    QLineEdit* box = m_targets.inputName;
    if (PendingAction == QLatin1String("Spouse") || PendingAction == QLatin1String("SpouseEdit"))
        box = m_targets.spouseName;
    else if (ParentSlot == QLatin1String("Father"))
        box = m_targets.father;
    else if (ParentSlot == QLatin1String("Mother"))
        box = m_targets.mother;
    if (box) box->setText(selected.first().data().toString());
    accept();
}

void ShowMemberPicker(QWidget* over, const PickerTargets& targets)
{
    struct EmptyParentSlot {
        ~EmptyParentSlot() { ParentSlot.clear(); }
    } emptyOnReturn;
    frmListIndividual picker(over, targets);
    picker.run();
}
