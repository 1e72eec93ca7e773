#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class frmMain;

// Rename individual: the new name for the current record, prefilled with the current one. OK (Enter)
// renames the record and every mention of its name; Cancel (Esc) changes nothing.
class frmRename : public QDialog
{
    Q_OBJECT
public:
    explicit frmRename(frmMain& main);

    QLabel* labName;
    QLineEdit* tNewName;
    QPushButton* cOK;
    QPushButton* cCancel;

private:
    void cOK_Click();

    frmMain& m_main;
    long long m_rowid;
};

// Family > Rename individual.
void ShowRename(frmMain& main);
