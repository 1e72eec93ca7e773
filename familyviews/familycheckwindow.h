#pragma once

#include "familycheck.h"
#include "findingslist.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class frmMain;

// Family check: a modal, resizable window listing what the check found. Enter or a double-click on a
// line closes it and shows the individual the line names; Mend and Mend all write the missing sides.
class frmFamilyCheck : public QDialog
{
    Q_OBJECT
public:
    explicit frmFamilyCheck(frmMain& main);
    ~frmFamilyCheck() override;

    // The record to show once the window has closed; 0 for none.
    long long chosenRowid() const { return m_chosen; }

    FindingsList* listFindings;
    QLabel* labSummary;
    // The current finding whole, wrapped: a line in the list may be too long for its column.
    QPlainTextEdit* tFinding;
    QPlainTextEdit* tChanges;
    QPushButton* cShow;
    QPushButton* cMend;
    QPushButton* cMendAll;
    QPushButton* cSaveText;
    QPushButton* cCopy;
    QPushButton* cClose;

    FindingsModel* model() { return &m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FindingsList* makeFindingsView();
    // Shows the check made, or checks the family when none is given.
    void runCheck(std::unique_ptr<FamilyCheck> made = nullptr);
    // total, when more than the changes given, is how many were made.
    void showChanges(const QString& heading, const QStringList& changes, qsizetype total = 0);
    void updateButtons();
    void cShow_Click();
    void cMend_Click();
    void cMendAll_Click();
    void cSaveText_Click();
    void cCopy_Click();
    QString allText() const;
    // Asks before names are replaced everywhere: true for Yes.
    bool confirmReplacements(const std::vector<MendStep>& steps);

    frmMain& m_main;
    std::unique_ptr<FamilyCheck> m_check;
    FindingsModel m_model;
    long long m_chosen = 0;
    bool m_anyMend = false;
};

// The record view shows the current record again, as the file now holds it after a change made
// beside the recordset.
void ShowRecordAgain(frmMain& main);

// Family > Family check: runs the check and shows the window; afterwards shows the chosen individual.
void ShowFamilyCheck(frmMain& main);
