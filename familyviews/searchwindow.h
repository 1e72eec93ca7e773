#pragma once

#include "searchindex.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class frmMain;

// The rows a search found, shown a page at a time as the view scrolls down to them; each text is made
// when its row is painted, so a million results cost no more to show than ten.
class SearchResultsModel : public QAbstractTableModel
{
public:
    static constexpr int Page = 500;

    void setResults(const SearchIndex* index, std::vector<std::uint32_t> rows);
    std::size_t found() const { return m_rows.size(); }
    long long rowid(int row) const { return m_index->rowid(m_rows[static_cast<std::size_t>(row)]); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order) override;

private:
    const SearchIndex* m_index = nullptr;
    std::vector<std::uint32_t> m_rows;
    int m_shown = 0;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// Search: one box, results as the user types. Enter or a double-click on a result closes the window;
// the caller then shows that individual.
class frmSearch : public QDialog
{
    Q_OBJECT
public:
    frmSearch(frmMain& main, const SearchIndex& index);

    // The record chosen, 0 when the window was closed otherwise.
    long long chosenRowid() const { return m_chosen; }
    SearchResultsModel* model() { return &m_model; }

    QLineEdit* tSearch;
    QCheckBox* chkSoundsAlike;
    QLabel* labFound;
    QTreeView* viewResults;
    QPushButton* cClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void choose();

    frmMain& m_main;
    const SearchIndex& m_index;
    SearchResultsModel m_model;
    long long m_chosen = 0;
};

// The search index of the open family, read again when the file changed since it was made.
const SearchIndex& FamilySearchIndex();

// Family > Search: afterwards shows the chosen individual, as the family check does.
void ShowSearch(frmMain& main);
