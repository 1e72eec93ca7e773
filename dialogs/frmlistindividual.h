#pragma once

#include "entrydialog.h"

class QLineEdit;
class QAbstractItemView;
class NameList;

// The boxes a picked name can go to: those of the dialog the picker is opened from; the others null.
struct PickerTargets {
    QLineEdit* spouseName = nullptr;
    QLineEdit* father = nullptr;
    QLineEdit* mother = nullptr;
    QLineEdit* inputName = nullptr;
};

// The member picker: every name of the family, in file order, to fill a name box of the dialog beneath.
class frmListIndividual : public EntryDialog
{
    Q_OBJECT
public:
    frmListIndividual(QWidget* over, const PickerTargets& targets);

    // Puts the selected name into the box the calling dialog expects and closes; nothing without a
    // selection.
    void SelectIndividual();

    QAbstractItemView* listIndividual;
    QPushButton* cCancel;
    QPushButton* cOK;

private:
    NameList* m_names;
    PickerTargets m_targets;
};

// Opens a fresh picker modally over the dialog; ParentSlot is empty again when it returns, on every path.
void ShowMemberPicker(QWidget* over, const PickerTargets& targets);
