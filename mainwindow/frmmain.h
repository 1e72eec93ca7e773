#pragma once

#include "relations.h"
#include "seams.h"

#include <QMainWindow>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// The main window: the record view of the current individual, the three menus, startup, Open and Exit.
// Controls carry the names the rest of the program knows them by; the relative-entry dialogs work on
// the relation lists in place.
class frmMain : public QMainWindow, public RelationLists {
    Q_OBJECT
public:
    explicit frmMain(Seams seams, QWidget* parent = nullptr);
    ~frmMain() override;

    Seams& seams() { return m_seams; }

    // RelationLists: what the slot writers read.
    QStringList siblingEntries() const override;
    QStringList childEntries() const override;
    QStringList spouseEntries() const override;
    QStringList dateEntries() const override;

    // Controls, in reading order.
    QFrame* Line1;
    QPushButton* cIndividual;
    QLabel* Label5;
    QLineEdit* tName;
    QLabel* Label12;
    QPushButton* cParents;
    QPushButton* cPEdit;
    QPushButton* cPDelete;
    QLabel* Image1;
    QLabel* Label9;
    QLabel* Label10;
    QListWidget* listParent;
    QLabel* Label6;
    QComboBox* cboSex;
    QLabel* lAge;
    QLabel* labAge;
    QGroupBox* Frame1;
    QLabel* Label1;
    QLineEdit* tBornDate;
    QLabel* Label2;
    QLineEdit* tBornPlace;
    QGroupBox* Frame2;
    QLabel* Label3;
    QLineEdit* tDeadDate;
    QLabel* Label4;
    QLineEdit* tDeadPlace;
    QLabel* Label15;
    QLabel* Label11;
    QPushButton* cSibling;
    QPushButton* cSEdit;
    QPushButton* cBDelete;
    QLabel* Label13;
    QPushButton* cSpouse;
    QPushButton* cHEdit;
    QPushButton* cHDelete;
    QLabel* Label7;
    QListWidget* listSibling;
    QListWidget* listSpouse;
    QListWidget* listDate;
    QLabel* Label8;
    QPlainTextEdit* tNote;
    QLabel* Label14;
    QPushButton* cChild;
    QPushButton* cCEdit;
    QPushButton* cCDelete;
    QListWidget* listChild;

    // Menus.
    QMenu* mnuFile;
    QAction* mnuOpen;
    QAction* mnuClear;
    QAction* mnuExit;
    QMenu* mnuRecord;
    QAction* mnuAdd;
    QAction* mnuDelete;
    QAction* mnuFind;
    QMenu* mnuHelp;
    QAction* mnuHelp1;
    QAction* mnuAbout;

private:
    Seams m_seams;
};
