#pragma once

#include "history.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class frmMain;

// Family > History: the steps of the family file, newest first, with their time and what they changed.
// "Undo to here" undoes the newest steps down to the one chosen, "Redo to here" redoes undone ones up
// to it; the bound of the history is said under the list.
class frmHistory : public QDialog
{
    Q_OBJECT
public:
    explicit frmHistory(frmMain& main);

    QTreeWidget* listSteps;
    QLabel* labBound;
    QPushButton* cReplay; // "&Undo to here" or "&Redo to here", as the chosen step is
    QPushButton* cClose;

private:
    void fill();
    void listSteps_Changed();
    void cReplay_Click();

    frmMain& m_main;
    std::vector<HistoryStep> m_steps;
};

// Undoes (or redoes) the steps down (or up) to `step` and shows the file again; records another program
// changed since are named first, and the user chooses whether the rest goes on. False when nothing was
// done.
bool ReplayTo(frmMain& main, const HistoryStep& step, bool undo);
// Family > Undo and Redo: the newest step, or the oldest undone one; nothing when there is none.
void UndoLast(frmMain& main);
void RedoLast(frmMain& main);
// The Undo and Redo items' texts, naming the step each would take: "&Undo Rename of John Calder".
QString UndoText();
QString RedoText();
void ShowHistory(frmMain& main);
