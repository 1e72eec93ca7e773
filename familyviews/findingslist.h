#pragma once

#include "familycheck.h"
#include "uniformlist.h"

#include <QAbstractTableModel>
#include <functional>

class QHeaderView;

// The findings of a check as one flat list: each group that has findings is a heading row, its
// findings the rows after it; the second column holds each finding's mend. A row is found from its
// number and the few groups alone, and its texts are made when it is shown, so the millions of
// findings of a family of a million people cost the model nothing each.
class FindingsModel : public QAbstractTableModel
{
public:
    void setCheck(const FamilyCheck* check);
    // The finding of the row; null for a heading.
    const Finding* finding(const QModelIndex& index) const;
    std::size_t findingCount() const { return m_check ? m_check->findings().size() : 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Every group's title and its findings with their mends, one line each, for saving and copying.
    void writeText(const std::function<void(const QString& line)>& line) const;

private:
    struct Group {
        FindingGroup group;
        std::size_t begin; // its first finding
        std::size_t count;
        int row; // its heading's row
    };
    // The group whose heading or finding the row is.
    const Group& groupOfRow(int row) const;
    QString heading(const Group& g) const;

    const FamilyCheck* m_check = nullptr;
    std::vector<Group> m_groups;
};

// The findings list: rows of one height, a heading drawn on a shaded band across both columns, a
// finding with its mend in the Mend column under the header. It keeps nothing for each row.
class FindingsList : public UniformList
{
    Q_OBJECT
public:
    explicit FindingsList(QWidget* parent);

    void setModel(QAbstractItemModel* model) override;
    QHeaderView* header() const { return m_header; }

protected:
    void updateGeometries() override;

private:
    // The Mend column as wide as the widest mend among the rows shown, and at most half the list.
    void fitMendColumn();

    QHeaderView* m_header;
};
