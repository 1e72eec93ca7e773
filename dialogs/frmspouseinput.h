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

    QLabel* Label1;
    QLineEdit* tInputName;
    QLabel* Label2;
    QLineEdit* tStartDate;
    QLabel* Label4;
    QLabel* Label3;
    QLineEdit* tEndDate;
    QLabel* Label5;
    QPushButton* cCancel;
    QPushButton* cIndividual;
    QPushButton* cOK;

private:
    void cOK_Click();
    frmMain& m_main;
};
