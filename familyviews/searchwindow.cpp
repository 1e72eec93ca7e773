/*
 * Searches the family as the user types and lists the hits through a table model that grows by
 * pages. The text and the "Sounds alike" box go to the index's find; the row numbers it returns go
 * to SearchResultsModel, which keeps only those and asks the index for the texts, so the index
 * must outlive the dialog. Choosing a hit stores its rowid and accepts, and ShowSearch then moves
 * IndividualSet to that record. FamilySearchIndex keeps one index between searches and builds a
 * new one when it is no longer current.
 */
#include "searchwindow.h"

#include "family.h"
#include "familycheckwindow.h"
#include "frmmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>

// A sort the user chose carries over to each new search; while m_sortColumn is -1 the rows keep
// the order they came in. The reset makes the view drop its current row, so callers set one again
// afterwards.
void SearchResultsModel::setResults(const SearchIndex* index, std::vector<std::uint32_t> rows)
{
    beginResetModel();
    m_index = index;
    m_rows = std::move(rows);
    if (m_sortColumn >= 0)
        m_index->sort(m_rows, static_cast<SearchColumn>(m_sortColumn), m_sortOrder == Qt::AscendingOrder);
    m_shown = static_cast<int>(std::min<std::size_t>(m_rows.size(), Page));
    endResetModel();
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    // Counts the rows handed to the view so far, not the hits; found() gives those. A valid parent
    // has no rows, since the table is flat.
    return parent.isValid() ? 0 : m_shown;
}

int SearchResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const std::uint32_t row = m_rows[static_cast<std::size_t>(index.row())];
    switch (static_cast<SearchColumn>(index.column())) {
    case SearchColumn::Name:
        return m_index->name(row);
    case SearchColumn::Years:
        return m_index->years(row);
    case SearchColumn::BirthPlace:
        break;
    }
    // Birth place leaves the switch and is answered here, so every path returns a value.
    return m_index->birthPlace(row);
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const titles[] = {"Name", "Years", "Birth place"};
    // The titles follow the order of the columns that data casts to SearchColumn; section must lie
    // between 0 and 2.
    return QString::fromLatin1(titles[section]);
}

bool SearchResultsModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && static_cast<std::size_t>(m_shown) < m_rows.size();
}

void SearchResultsModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    const int more =
        static_cast<int>(std::min<std::size_t>(m_rows.size() - static_cast<std::size_t>(m_shown), Page));
    // The last row number is inclusive, hence the minus one. With 1200 hits and a Page of 500, the
    // first call adds rows 500 to 999 and the second 1000 to 1199.
    beginInsertRows({}, m_shown, m_shown + more - 1);
    m_shown += more;
    endInsertRows();
}

void SearchResultsModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    // Before the first search there is no index, so only the choice is remembered. setResults
    // takes the rows by value, which lets m_rows move out here and back in there without a copy.
    // The view starts again at the first page.
    if (m_index) setResults(m_index, std::move(m_rows));
}

frmSearch::frmSearch(frmMain& main, const SearchIndex& index) : QDialog(&main), m_main(main), m_index(index)
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Search"));
    setSizeGripEnabled(true);
    tSearch = new QLineEdit(this);
    tSearch->setObjectName(QStringLiteral("tSearch"));
    tSearch->setPlaceholderText(QStringLiteral("Part of a name, a place or a year (1850, 1840-1860)"));
    tSearch->setAccessibleName(QStringLiteral("Search"));
    chkSoundsAlike = new QCheckBox(QStringLiteral("Sounds alike"), this);
    chkSoundsAlike->setObjectName(QStringLiteral("chkSoundsAlike"));
    labFound = new QLabel(this);
    labFound->setObjectName(QStringLiteral("labFound"));
    viewResults = new QTreeView(this);
    viewResults->setObjectName(QStringLiteral("viewResults"));
    viewResults->setRootIsDecorated(false);
    viewResults->setUniformRowHeights(true);
    viewResults->setAllColumnsShowFocus(true);
    viewResults->setModel(&m_model);
    viewResults->header()->setSectionsClickable(true);
    viewResults->header()->setSortIndicatorShown(true);
    // No column is marked as sorted until the user clicks a header. This runs before the signal is
    // connected below, so it cannot trigger a sort.
    viewResults->header()->setSortIndicator(-1, Qt::AscendingOrder);
    viewResults->setColumnWidth(0, 280);
    viewResults->setColumnWidth(1, 90);
    cClose = new QPushButton(QStringLiteral("Close"), this);
    cClose->setObjectName(QStringLiteral("cClose"));
    cClose->setAutoDefault(false);

    auto* box = new QHBoxLayout;
    box->addWidget(tSearch, 1);
    box->addWidget(chkSoundsAlike);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(labFound, 1);
    bottom->addWidget(cClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(box);
    layout->addWidget(viewResults, 1);
    layout->addLayout(bottom);
    resize(640, 480);

    tSearch->installEventFilter(this);
    viewResults->installEventFilter(this);
    // Wraps a handler so that it runs inside runGuarded. The inner lambda takes no parameters, so
    // one form fits signals with different arguments, and it holds copies of its captures because
    // guard itself ends with the constructor.
    const auto guard = [this](void (frmSearch::*handler)()) {
        return [this, handler] { m_main.runGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(tSearch, &QLineEdit::textChanged, this, guard(&frmSearch::search));
    connect(chkSoundsAlike, &QCheckBox::toggled, this, guard(&frmSearch::search));
    connect(viewResults, &QTreeView::doubleClicked, this, guard(&frmSearch::choose));
    connect(viewResults->header(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                m_main.runGuarded([&] {
                    m_model.sort(column, order);
                    // Sorting resets the model and loses the current row, so the first row of the
                    // new order becomes current.
                    if (m_model.rowCount() > 0) viewResults->setCurrentIndex(m_model.index(0, 0));
                });
            });
    connect(cClose, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the list and the count before the first keystroke.
    search();
}

void frmSearch::search()
{
    m_model.setResults(&m_index,
                       m_index.find(SearchTerms::parse(tSearch->text()), chkSoundsAlike->isChecked()));
    const std::size_t found = m_model.found();
    labFound->setText(found == 1 ? QStringLiteral("1 individual found")
                                 : QStringLiteral("%L1 individuals found").arg(found));
    // With the first hit current, Enter in the box chooses it at once.
    if (found > 0) viewResults->setCurrentIndex(m_model.index(0, 0));
}

void frmSearch::choose()
{
    const QModelIndex current = viewResults->currentIndex();
    // Without hits there is no current row, so Enter does nothing and the dialog stays open.
    if (!current.isValid()) return;
    m_chosen = m_model.rowid(current.row());
    accept();
}

bool frmSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Handled for both the box and the list; returning true keeps the key from reaching either of
    // them.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        m_main.runGuarded([this] { choose(); });
        return true;
    }
    // The arrows move through the results while the typing goes on in the box.
    if (watched == tSearch && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                               key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
        QKeyEvent copy(key->type(), key->key(), key->modifiers());
        // The copy passes through this filter again, now with viewResults as the watched object,
        // so it is not redirected a second time and reaches the view.
        QApplication::sendEvent(viewResults, &copy);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The reference is good only until a later call finds the index out of date and replaces it.
const SearchIndex& FamilySearchIndex()
{
    static std::unique_ptr<SearchIndex> kept;
    if (!kept || !kept->current(*FamilyDb)) {
        // The old index is freed before the new one is built, so the two never take up memory
        // together. If building throws, kept stays empty and the next call tries again.
        kept.reset();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            kept = std::make_unique<SearchIndex>(*FamilyDb);
        } catch (...) {
            // Override cursors are stacked, so the one set above must be taken off on the failing
            // path as well.
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    }
    return *kept;
}

void ShowSearch(frmMain& main)
{
    long long chosen = 0;
    {
        // The dialog is gone before the current record changes; only the rowid leaves the block.
        frmSearch window(main, FamilySearchIndex());
        window.exec();
        chosen = window.chosenRowid();
    }
    if (chosen == 0) return;
    IndividualSet->SetBookmark(chosen);
    ShowRecordAgain(main);
}
