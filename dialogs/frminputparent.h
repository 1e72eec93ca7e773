#pragma once

#include "entrydialog.h"

class frmMain;
class QLabel;
class QLineEdit;

// The parents dialog: father and mother together, added ("Parent") or changed ("ParentEdit").
class frmInputParent : public EntryDialog
{
    Q_OBJECT
public:
    explicit frmInputParent(frmMain& main);

    QLabel* Label1; // the prompt
    QLineEdit* tFather;
    QLineEdit* tMother;
    QPushButton* cSelect1; // picks the father from the list
    QPushButton* cSelect2; // picks the mother from the list
    QPushButton* Command3; // "&Cancel"
    QPushButton* cOK;

private:
    void cOK_Click();
    // False, with the message shown and the focus in the box, when the box holds only blanks.
    bool named(QLineEdit* box, const QString& message);
    frmMain& m_main;
};
