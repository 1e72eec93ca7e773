#pragma once

#include "familycheck.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeView;
class frmMain;

// The findings of a check as a tree: one row per group that has findings, the findings below it.
// Texts are made when a row is shown, so a family of a million people lists its millions of findings.
class FindingsModel : public QAbstractItemModel
{
public:
    void setCheck(const FamilyCheck* check);
    // The finding at the index; null for a group row.
    const Finding* finding(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // A finding never has rows below it: saying so spares the view an index kept for each of millions.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Every group's title and its findings with their mends, one line each, for saving and copying.
    void writeText(const std::function<void(const QString& line)>& line) const;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Group {
        FindingGroup group;
        std::size_t begin;
        std::size_t count;
    };
    const FamilyCheck* m_check = nullptr;
    std::vector<Group> m_groups;
};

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

    QTreeView* treeFindings;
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
    QTreeView* makeFindingsView();
    void runCheck();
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
