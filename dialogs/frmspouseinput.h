#pragma once

#include "entrydialog.h"

class frmMain;
class QLabel;
class QLineEdit;

// The spouse dialog: one spouse's name with the period of the marriage, added ("Spouse") or changed
// ("SpouseEdit").
class frmSpouseInput : public EntryDialog
{
    Q_OBJECT
public:
    explicit frmSpouseInput(frmMain& main);

    QLabel* Label1; // the prompt
    QLineEdit* tInputName;
    QLabel* Label2; // "Start Date"
    QLineEdit* tStartDate;
    QLabel* Label4; // the date format beside tStartDate
    QLabel* Label3; // "End Date"
    QLineEdit* tEndDate;
    QLabel* Label5; // the date format beside tEndDate
    QPushButton* cCancel;
    QPushButton* cIndividual; // "&Select from list"
    QPushButton* cOK;

private:
    void cOK_Click();
    frmMain& m_main;
};
