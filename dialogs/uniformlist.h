#pragma once

#include <QAbstractItemView>

// A list of rows of one height, one column wide, scrolled a row at a time. Unlike QListView, which lays
// out every row of its model before it shows one, it works out where a row is from its number, so a
// million rows cost no more to show than ten.
class UniformList : public QAbstractItemView
{
    Q_OBJECT
public:
    explicit UniformList(QWidget* parent);

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    friend class AccessibleUniformList;
    friend class AccessibleRow;

    int rows() const;
    int rowHeight() const;
    int firstShown() const;
    // Rows wholly inside the viewport; at least one.
    int rowsShown() const;
    QModelIndex row(int number) const;
};
