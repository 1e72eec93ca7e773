#pragma once

#include "entrydialog.h"

class frmMain;
class QLabel;
class QLineEdit;

// Name entry: finds or creates an individual, or adds or changes a brother/sister or a child, as
// PendingAction says.
class frmInput : public EntryDialog
{
    Q_OBJECT
public:
    explicit frmInput(frmMain& main);

    QLabel* lInputName; // the prompt
    QLineEdit* tInputName;
    QPushButton* cCancel;
    QPushButton* cIndividual; // "&Select from list"
    QPushButton* cOK;

private:
    void cOK_Click();
    frmMain& m_main;
};
