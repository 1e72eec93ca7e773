#include "frmlistindividual.h"

#include "family.h"
#include "pending.h"
#include "twips.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QStyledItemDelegate>

namespace
{

// The names, each its own tooltip, so that a name the list cuts short can be read whole; the tooltip is
// the display text itself, not a second copy of a million names.
class NameList : public QStringListModel
{
public:
    using QStringListModel::QStringListModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        return QStringListModel::data(index, role == Qt::ToolTipRole ? Qt::DisplayRole : role);
    }
};

// Rows as wide as the list whatever the name, so that a longer name ends in the view's ellipsis
// instead of running out of sight behind a horizontal scroll.
class ListWideRows : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {0, QStyledItemDelegate::sizeHint(option, index).height()};
    }
};

} // namespace

frmListIndividual::frmListIndividual(QWidget* over, const PickerTargets& targets)
    : EntryDialog(over), m_targets(targets)
{
    setObjectName(QStringLiteral("frmListIndividual"));
    setWindowTitle(QStringLiteral("List of Family Members"));
    listIndividual = control<QListView>("listIndividual", {}, {120, 240, 2895, 3570});
    cOK = control<QPushButton>("cOK", QStringLiteral("&OK"), {2160, 3960, 855, 375});
    cCancel = control<QPushButton>("cCancel", QStringLiteral("&Cancel"), {1200, 3960, 855, 375});

    setClientSizeInTwips(this, 3135, 4545);
    placeOnScreenInTwips(3990, 1410);
    tabOrder({listIndividual, cOK, cCancel});

    // A family may hold a million names: one model filled in one go, rows of one height, no sorting.
    m_names = new NameList(GetAllNames(), this);
    listIndividual->setUniformItemSizes(true);
    listIndividual->setItemDelegate(new ListWideRows(listIndividual));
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
