#include "namelist.h"

#include "errors.h"

namespace
{

constexpr int PageRows = 64;
// The pages kept in memory. That is enough for a screenful of names and the pages just scrolled past,
// and still little memory.
constexpr qsizetype KeptPages = 32;
// The rows counted between two events. Each step is short, so that the user never feels the counting
// while scrolling or typing.
constexpr long long CountedPerStep = 4096;
constexpr std::chrono::milliseconds CountingDelay{100};

} // namespace

NameList::NameList(Database& db, QObject* parent)
    : QAbstractListModel(parent), m_rows(db), m_shown(m_rows.count())
{
    // Started with interval 0, the timer fires each time the event loop comes round, until countOn
    // stops it.
    connect(&m_counting, &QTimer::timeout, this, &NameList::countOn);
    // Counting starts a moment after the list opens, so that it never delays the first names shown.
    if (!m_rows.counted()) QTimer::singleShot(CountingDelay, this, [this] { m_counting.start(0); });
}

template <class F> bool NameList::reading(F&& read) const
{
    if (m_failed) return false;
    try {
        read();
        return true;
    } catch (const EngineError&) {
        // Set before failed is called, so a view that asks again from inside the handler causes no
        // second read or report.
        m_failed = true;
        if (failed) failed(std::current_exception());
        return false;
    }
}

int NameList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown);
}

QVariant NameList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    // Row 130 is entry 2 of page 2, which is read from position 128.
    const long long page = index.row() / PageRows;
    auto found = m_pages.find(page);
    if (found == m_pages.end()) {
        std::vector<QString> names;
        if (!reading([&] { names = m_rows.read(page * PageRows, PageRows); })) return {};
        // The whole cache goes at once; it never holds more than 32 pages, or 2048 names.
        if (m_pages.size() >= KeptPages) m_pages.clear();
        found = m_pages.insert(page, std::move(names));
    }
    const auto at = static_cast<std::size_t>(index.row() % PageRows);
    // A page can come back short while the row count is still too high; such rows show blank.
    return at < found->size() ? QVariant((*found)[at]) : QVariant();
}

QModelIndexList NameList::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                Qt::MatchFlags flags) const
{
    // Any other kind of search goes to the base class, which walks the rows.
    if (role != Qt::DisplayRole || hits != 1 || (flags & Qt::MatchTypeMask) != Qt::MatchStartsWith ||
        (flags & Qt::MatchCaseSensitive))
        return QAbstractListModel::match(start, role, value, hits, flags);
    std::optional<long long> found;
    if (!reading([&] {
            found = m_rows.findPrefix(value.toString(), start.row(), flags.testFlag(Qt::MatchWrap));
        }) ||
        !found || *found >= m_shown)
        return {};
    return {index(static_cast<int>(*found))};
}

void NameList::countOn()
{
    // Stays true when the read fails, so the timer stops then too.
    bool done = true;
    if (!reading([&] { done = m_rows.countSome(CountedPerStep); }) || done) m_counting.stop();
    const long long counted = m_rows.count();
    if (counted < m_shown) {
        // The last row is inclusive: going from 100 to 97 removes rows 97 to 99.
        beginRemoveRows({}, static_cast<int>(counted), static_cast<int>(m_shown - 1));
        m_shown = counted;
        endRemoveRows();
    }
    if (!m_rows.gapless() && m_shown > 0) {
        m_pages.clear();
        emit dataChanged(index(0), index(static_cast<int>(m_shown - 1)));
    }
}
