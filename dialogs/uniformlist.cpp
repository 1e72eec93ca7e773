/*
 * Draws and navigates a list by arithmetic on row numbers. The vertical scroll bar's value is the
 * number of the first row on screen, and with the common row height it gives each row's rectangle,
 * the row under a point and the range to paint. updateGeometries keeps the scroll range in step
 * with the row count and viewport size, so it must run whenever either changes. The accessibility
 * classes use the same arithmetic to describe rows to a screen reader.
 */
#include "uniformlist.h"

#include "accessibleview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

// A screen reader sees the list with all its rows and reads each row by its name; a row's interface is
// made only when asked for, and dropped once the row has scrolled away.
class AccessibleUniformList : public AccessibleView
{
public:
    explicit AccessibleUniformList(UniformList* list) : AccessibleView(list, QAccessible::List) {}

    int childCount() const override { return list()->model() ? list()->rows() : 0; }
    QAccessibleInterface* focusChild() const override
    {
        return list()->hasFocus() ? child(list()->currentIndex().row()) : nullptr;
    }

protected:
    QAccessibleInterface* makeItem(int index) const override;
    int itemAt(const QPoint& point) const override
    {
        // The point arrives in the list's coordinates, while indexAt expects the viewport's.
        const QModelIndex found = list()->indexAt(list()->viewport()->mapFrom(list(), point));
        return found.isValid() ? found.row() : -1;
    }

private:
    UniformList* list() const { return static_cast<UniformList*>(widget()); }
};

class AccessibleRow : public AccessibleItem
{
public:
    AccessibleRow(UniformList* list, int row) : AccessibleItem(list, row) {}

    QString text(QAccessible::Text t) const override
    {
        // list() casts m_view without a check, so this test has to come before any use of it.
        if (!m_view) return QString();
        if (t == QAccessible::Name) return list()->row(index()).data(Qt::DisplayRole).toString();
        if (t == QAccessible::Description)
            return list()->row(index()).data(Qt::AccessibleDescriptionRole).toString();
        return QString();
    }

protected:
    QRect placeInView() const override
    {
        const QRect place = list()->visualRect(list()->row(index()));
        // visualRect answers in viewport coordinates; the shift turns them into the list's, the
        // reverse of what itemAt does.
        return place.translated(list()->viewport()->pos());
    }
    bool current() const override { return list()->currentIndex().row() == index(); }
    bool selected() const override { return list()->selectionModel()->isRowSelected(index(), list()->rootIndex()); }

private:
    UniformList* list() const { return static_cast<UniformList*>(m_view.data()); }
};

QAccessibleInterface* AccessibleUniformList::makeItem(int index) const
{
    return new AccessibleRow(list(), index);
}

namespace
{

QAccessibleInterface* accessibleUniformList(const QString& className, QObject* object)
{
    auto* list = qobject_cast<UniformList*>(object);
    // Null for any other object leaves it to the remaining accessibility factories.
    return className == QLatin1String("UniformList") && list ? new AccessibleUniformList(list) : nullptr;
}

} // namespace

UniformList::UniformList(QWidget* parent) : QAbstractItemView(parent)
{
    // A static is initialised once, so the factory is installed with the first list and not again
    // for later ones.
    static const bool accessible = (QAccessible::installFactory(accessibleUniformList), true);
    Q_UNUSED(accessible);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling per item makes the scroll bar count rows, not pixels, which firstShown relies on.
    setVerticalScrollMode(ScrollPerItem);
}

void UniformList::setModel(QAbstractItemModel* model)
{
    QAbstractItemView::setModel(model);
    // Inserting, removing or resetting rows changes how far the list can scroll, so each of these
    // recomputes the range.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &UniformList::updateGeometries);
    connect(model, &QAbstractItemModel::modelReset, this, &UniformList::updateGeometries);
    updateGeometries();
}

int UniformList::rows() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

// The first row's size hint stands for all rows. The font height is the lower bound, which also
// keeps the divisions by this value from dividing by zero when the list is empty.
int UniformList::rowHeight() const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int height = rows() > 0 ? itemDelegate()->sizeHint(option, row(0)).height() : 0;
    return std::max(height, fontMetrics().height());
}

int UniformList::firstShown() const
{
    return verticalScrollBar()->value();
}

int UniformList::rowsShown() const
{
    // With rows 20 pixels high, a viewport of 105 pixels gives 5; one of 12 pixels still gives 1,
    // so that paging moves.
    return std::max(1, viewport()->height() / rowHeight());
}

// Uses the model unchecked: call it only when one is set, for instance after rows() has given more
// than zero.
QModelIndex UniformList::row(int number) const
{
    return model()->index(number, 0, rootIndex());
}

int UniformList::verticalOffset() const
{
    return firstShown() * rowHeight();
}

QRect UniformList::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.parent() != rootIndex()) return {};
    const int height = rowHeight();
    // Rows off the screen get a rectangle too: with row 10 shown first and a height of 20, row 12
    // starts at 40 and row 8 at -40.
    return {0, (index.row() - firstShown()) * height, viewport()->width(), height};
}

void UniformList::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid()) return;
    const int number = index.row();
    const int shown = rowsShown();
    int first = firstShown();
    switch (hint) {
    case PositionAtTop:
        first = number;
        break;
    case PositionAtBottom:
        first = number - shown + 1;
        break;
    case PositionAtCenter:
        first = number - shown / 2;
        break;
    // Scrolls no further than needed: with rows 10 to 14 shown, row 17 makes 13 the first, so that
    // 17 becomes the last whole row, and row 12 moves nothing.
    case EnsureVisible:
        if (number < first)
            first = number;
        else if (number >= first + shown)
            first = number - shown + 1;
        break;
    }
    // The scroll bar clamps the value to its range, so a first row below zero or past the last
    // page needs no check here.
    verticalScrollBar()->setValue(first);
}

QModelIndex UniformList::indexAt(const QPoint& point) const
{
    // A negative y must be refused before the division, which rounds toward zero: -5 / 20 would
    // give the first row shown.
    if (!model() || point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return {};
    const int number = firstShown() + point.y() / rowHeight();
    return number < rows() ? row(number) : QModelIndex();
}

QModelIndex UniformList::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int count = rows();
    if (count == 0) return {};
    const QModelIndex current = currentIndex();
    // With no current row, whichever key was pressed leads to the first one.
    if (!current.isValid()) return row(0);
    int number = current.row();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        --number;
        break;
    case MoveDown:
    case MoveNext:
        ++number;
        break;
    case MovePageUp:
        number -= rowsShown();
        break;
    case MovePageDown:
        number += rowsShown();
        break;
    case MoveHome:
        number = 0;
        break;
    case MoveEnd:
        number = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    // Moves stop at the ends and do not wrap: a page of 5 down from row 7 of 10 gives 12, cut to
    // 9.
    return row(std::clamp(number, 0, count - 1));
}

void UniformList::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const int count = rows();
    if (count == 0) return;
    const int height = rowHeight();
    // A rectangle dragged upwards or leftwards may have its corners swapped; normalizing puts top
    // above bottom.
    const QRect area = rect.normalized();
    // With row 10 first and a height of 20, y from 25 to 65 selects rows 11 to 13. Clamping lets a
    // drag beyond the last row select up to that row.
    const int top = std::clamp(firstShown() + area.top() / height, 0, count - 1);
    const int bottom = std::clamp(firstShown() + area.bottom() / height, 0, count - 1);
    selectionModel()->select(QItemSelection(row(top), row(bottom)), command);
}

QRegion UniformList::visualRegionForSelection(const QItemSelection& selection) const
{
    // Only the rows on the screen: a selection may span a million.
    const int first = firstShown();
    // One row more than fits whole, since the next may be partly visible at the bottom edge.
    const int last = first + rowsShown();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        // A range entirely off the screen ends up with top greater than bottom and adds nothing;
        // otherwise the rectangles of its two end rows span all between them.
        if (top <= bottom) region += visualRect(row(top)).united(visualRect(row(bottom)));
    }
    return region;
}

void UniformList::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const bool active = isActiveWindow();
    const int count = rows();
    const int first = firstShown();
    const int height = rowHeight();
    // Includes a row cut off at the bottom edge. Without rows this is -1 and the loop does not
    // run.
    const int last = std::min(count - 1, first + viewport()->height() / height);
    for (int number = first; number <= last; ++number) {
        const QModelIndex index = row(number);
        // A fresh copy for each row, so that the selected and focus states of one do not carry
        // over to the next.
        QStyleOptionViewItem item = option;
        item.rect = visualRect(index);
        if (!event->region().intersects(item.rect)) continue;
        if (selectionModel()->isSelected(index)) item.state |= QStyle::State_Selected;
        if (index == currentIndex() && hasFocus()) item.state |= QStyle::State_HasFocus;
        item.state.setFlag(QStyle::State_Active, active);
        if (!active) item.palette.setCurrentColorGroup(QPalette::Inactive);
        itemDelegate()->paint(&painter, item, index);
    }
}

void UniformList::updateGeometries()
{
    const int shown = rowsShown();
    // The highest value puts the last row at the bottom: 100 rows with 5 shown scroll to 95 at
    // most. When all rows fit, the range is 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, rows() - shown));
    verticalScrollBar()->setPageStep(shown);
    verticalScrollBar()->setSingleStep(1);
    QAbstractItemView::updateGeometries();
    viewport()->update();
}

// The distances are not needed: rows are placed from the scroll bar's new value, and the whole
// viewport is repainted instead of shifted.
void UniformList::scrollContentsBy(int, int)
{
    AccessibleView::keepItems(this, firstShown(), firstShown() + rowsShown());
    viewport()->update();
}

void UniformList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    if (current.isValid()) AccessibleView::tellFocus(this, current.row());
}

void UniformList::focusInEvent(QFocusEvent* event)
{
    QAbstractItemView::focusInEvent(event);
    // Gaining the keyboard focus need not change the current row, so currentChanged alone would
    // not announce it.
    if (currentIndex().isValid()) AccessibleView::tellFocus(this, currentIndex().row());
}
