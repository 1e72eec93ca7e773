#pragma once

#include "familyform.h"
#include "familyformwindow.h"
#include "familytree.h"

#include <QDialog>
#include <memory>

class frmMain;
class PictureDesktop;
class QAction;
class QKeyEvent;
class QPushButton;
class TreeView;

// The family tree of the individual shown in the main window, modal and resizable. Choosing a box
// closes it; the caller then shows that individual in the main window.
class frmFamilyTree : public QDialog
{
    Q_OBJECT
public:
    // Reads the tree of the main window's current record.
    frmFamilyTree(frmMain& main, PictureDesktop& desktop);
    ~frmFamilyTree() override;

    // The name chosen by a double-click or Enter, empty when the window was closed otherwise.
    const QString& chosenName() const { return m_chosen; }

    TreeView* viewTree;
    QPushButton* cSave;
    QPushButton* cPrint;
    QPushButton* cFit;
    QPushButton* cClose;
    // On the current box, from its context menu or by key: the family form filled with the family it
    // belongs to.
    QAction* mnuAddFather;
    QAction* mnuAddMother;
    QAction* mnuAddSpouse;
    QAction* mnuAddChild;
    QAction* mnuAddSibling;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void connectHandlers();
    // Sized to the tree, within the screen.
    void fitToTree();
    void viewTree_CentreAsked(const QString& name);
    void viewTree_Chosen(const QString& name);
    // The title of the tree saved or printed.
    QString title() const;
    void cSave_Click();
    void cPrint_Click();
    void addRelative(FormStart start, frmFamily::Focus focus);

    frmMain& m_main;
    PictureDesktop& m_desktop;
    FamilyTreeReader m_reader;
    QString m_chosen;
};

// Opens the tree window on the current individual and, when a box was chosen, shows that individual in
// the main window as double-clicking a relative does, with the same question for a name without a
// record.
void ShowFamilyTree(frmMain& main, PictureDesktop& desktop);
