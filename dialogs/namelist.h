#pragma once

#include "namerows.h"

#include <QAbstractListModel>
#include <QHash>
#include <QTimer>
#include <exception>
#include <functional>

// The family's names for a list view, read a page at a time as the view shows them: opening costs the
// same for ten names and for a million. While the list is open, the rest of the file is counted a step
// at a time between events, which makes the positions exact where rowids are missing.
class NameList : public QAbstractListModel
{
public:
    NameList(Database& db, QObject* parent);

    // Told once of the first failure to read the file (the view's calls cannot carry it); from then on
    // the list shows nothing more.
    std::function<void(std::exception_ptr)> failed;

    int rowCount(const QModelIndex& parent = {}) const override;
    // Each name is its own tooltip, so that a name the list cuts short can be read whole.
    QVariant data(const QModelIndex& index, int role) const override;
    // The view's keyboard search, answered by the file instead of by reading every name.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

private:
    void countOn();
    // Runs a read of the file; false, the failure told, when it fails.
    template <class F> bool reading(F&& read) const;

    mutable NameRows m_rows;
    // The pages read, each of PageRows names; dropped when counting moves positions.
    mutable QHash<long long, std::vector<QString>> m_pages;
    // The rows the view was told of: the count shrinks only through beginRemoveRows.
    long long m_shown = 0;
    mutable bool m_failed = false;
    QTimer m_counting;
};
