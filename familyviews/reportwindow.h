#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class frmMain;

// The report of a GEDCOM import or export, in a window of its own beside the main window: read it,
// find a word in it (Enter finds the next, from the top again past the last), save it as text.
class frmGedcomReport : public QDialog
{
    Q_OBJECT
public:
    frmGedcomReport(frmMain& main, const QString& title, const QString& report);

    QPlainTextEdit* tReport;
    QLineEdit* tFind;
    QPushButton* cFind;
    QPushButton* cSaveText;
    QPushButton* cClose;

private:
    void cFind_Click();
    void cSaveText_Click();

    frmMain& m_main;
};

// Opens the report's window, which closes by itself and goes when the user closes it.
frmGedcomReport* ShowGedcomReport(frmMain& main, const QString& title, const QString& report);
