// The record view: an unbound copy of the current record, filled by ShowRecord and emptied by
// ClearRecordView, and the three window states: no family open, an empty family, an individual shown.
#include "frmmain.h"

#include "calendar.h"
#include "family.h"
#include "listentries.h"
#include "textbox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace
{

QString textOf(const FieldValue& value)
{
    return value.value_or(QString());
}

void showEntries(QListWidget* list, const QStringList& texts)
{
    if (texts.isEmpty()) list->clear();
    for (int i = 0; i < texts.size(); ++i)
        setEntry(list, i, texts[i]);
}

} // namespace

void frmMain::ShowRecord()
{
    const Recordset& rs = *IndividualSet;
    showText(tName, textOf(rs.Value(NameField)));
    showText(cboSex->lineEdit(), textOf(rs.Value(SexField)));
    const FieldValue born = rs.Value(BirthDayField);
    showText(tBornDate, IsDate(born) ? FormatDate(*born) : QString());
    const FieldValue dead = rs.Value(DeathDayField);
    showText(tDeadDate, dead ? FormatDate(*dead) : QString());
    showText(tBornPlace, textOf(rs.Value(BornPlaceField)));
    showText(tDeadPlace, textOf(rs.Value(DeadPlaceField)));
    showEntries(listParent, ReadParents(rs));
    tNote->setPlainText(textOf(rs.Value(RemarkField)));
    showEntries(listSibling, ReadRelation(rs, Relation::Siblings));
    showEntries(listChild, ReadRelation(rs, Relation::Children));
    const QStringList spouses = ReadRelation(rs, Relation::Spouses);
    showEntries(listSpouse, spouses);
    showEntries(listDate, ReadPeriods(rs, static_cast<int>(spouses.size())));
    ShowAge();
}

void frmMain::ClearRecordView()
{
    for (QLineEdit* box : {tName, tBornDate, tDeadDate, tBornPlace, tDeadPlace})
        box->clear();
    // No entry current, so the box is empty rather than showing a sex nobody chose.
    cboSex->setCurrentIndex(-1);
    tNote->clear();
    labAge->clear();
    for (QListWidget* list : {listParent, listSibling, listChild, listSpouse, listDate})
        list->clear();
}

void frmMain::ShowAge()
{
    // Calendar years only, from the texts of the boxes rather than the stored fields.
    const std::optional<QDate> born = ParseDate(tBornDate->text());
    const std::optional<QDate> dead = ParseDate(tDeadDate->text());
    if (!born)
        labAge->clear();
    else
        labAge->setText(QString::number((dead ? dead->year() : m_seams.clock.today().year()) - born->year()));
}

namespace
{

// Disabling the menu's title alone leaves its items' shortcuts live, so the items follow it; those
// marked to stay while a file is open do, and so does the menu's title then.
void enableMenu(QMenu* menu, bool enabled)
{
    bool anyEnabled = false;
    for (QAction* item : menu->actions()) {
        item->setEnabled(enabled || (item->property(frmMain::WhileFileOpen).toBool() && IsDBOpen()));
        anyEnabled = anyEnabled || (item->isEnabled() && !item->isSeparator());
    }
    menu->menuAction()->setEnabled(enabled || anyEnabled);
}

} // namespace

void frmMain::setRecordViewEnabled(bool enabled)
{
    mnuClear->setEnabled(enabled);
    enableMenu(mnuRecord, enabled);
    enableMenu(mnuFamily, enabled);
    for (QWidget* control : std::initializer_list<QWidget*>{
             cIndividual, cboSex,   tBornDate,  tBornPlace, tDeadDate, tDeadPlace, tNote,       cParents,
             cPEdit,      cPDelete, listParent, cSibling,   cSEdit,    cBDelete,   listSibling, cChild,
             cCEdit,      cCDelete, listChild,  cSpouse,    cHEdit,    cHDelete,   listSpouse,  listDate})
        control->setEnabled(enabled);
}

void frmMain::EnableRecordView()
{
    setRecordViewEnabled(true);
    // tName is enabled from the start and never disabled: locked, it may always take the focus so that
    // its text can be selected. Enabling it here is the one difference between the two sets.
    tName->setEnabled(true);
}

void frmMain::DisableRecordView()
{
    setRecordViewEnabled(false);
}

void frmMain::showEmptyFamily()
{
    ClearRecordView();
    DisableRecordView();
    cIndividual->setEnabled(true);
}

// Selecting a row in either list selects the same row in the other; a list already on that row is
// left alone, so the two never set each other off without end.
void frmMain::listSpouse_Click()
{
    if (listDate->currentRow() != listSpouse->currentRow()) listDate->setCurrentRow(listSpouse->currentRow());
}

void frmMain::listDate_Click()
{
    if (listSpouse->currentRow() != listDate->currentRow()) listSpouse->setCurrentRow(listDate->currentRow());
}
