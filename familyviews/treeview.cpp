/*
 * Shows a family tree as boxes in a graphics scene and keeps one of them current. showTree empties
 * the scene, draws it again and makes the centre current; after that the mouse, the arrow keys and
 * the context menu move the current box through setCurrentBox, which also scrolls to it and tells
 * the screen reader. A click or key does not redraw the tree here: it emits a signal with a
 * person's name, or triggers a command, and leaves the rest to the receiver. The accessibility
 * classes know a box by its index in boxes(), so that order links what is drawn to what is read
 * out.
 */
#include "treeview.h"

#include "accessibleview.h"
#include "treebox.h"
#include "treelayout.h"

#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QAction>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{

// The zoom is multiplied or divided by this, so two steps in from 1 give 1.5625 and two steps out
// lead back to 1.
constexpr qreal ZoomStep = 1.25;
// Small enough for "Fit to window" to show a family of fifteen children with fifteen each.
constexpr qreal SmallestZoom = 0.02;
constexpr qreal LargestZoom = 4;
constexpr qreal Margin = 24;
// As the drawing of the tree spaces its boxes.
constexpr qreal RowGap = 40;
constexpr qreal ColumnGap = 10;

// A screen reader reads the boxes in reading order, each by its name and years.
class AccessibleTree : public AccessibleView
{
public:
    explicit AccessibleTree(TreeView* view) : AccessibleView(view, QAccessible::List) {}

    int childCount() const override { return static_cast<int>(tree()->boxes().size()); }
    QAccessibleInterface* focusChild() const override
    {
        return tree()->hasFocus() ? child(static_cast<int>(tree()->boxes().indexOf(tree()->currentBox())))
                                  : nullptr;
    }

protected:
    QAccessibleInterface* makeItem(int index) const override;
    // The point is relative to the whole view, but items() expects viewport coordinates, hence the
    // mapping. A point on an empty place or between the boxes gives -1.
    int itemAt(const QPoint& point) const override
    {
        const QPoint inViewport = tree()->viewport()->mapFrom(tree(), point);
        for (QGraphicsItem* item : tree()->items(inViewport))
            if (auto* box = qgraphicsitem_cast<TreeBox*>(item)) return static_cast<int>(tree()->boxes().indexOf(box));
        return -1;
    }

private:
    TreeView* tree() const { return static_cast<TreeView*>(widget()); }
};

// Holds an index, not a pointer, and looks the box up at each question. box() is null without a
// view or with an index outside the list, so the answers have to allow for null.
class AccessibleBox : public AccessibleItem
{
public:
    AccessibleBox(TreeView* view, int index) : AccessibleItem(view, index) {}

    QString text(QAccessible::Text t) const override
    {
        const TreeBox* b = box();
        if (!b) return QString();
        if (t == QAccessible::Name) {
            QStringList name{b->person().name, b->years(), b->marriage()};
            // Drops the empty parts, so that a person without years is not read with two commas in
            // a row.
            name.removeAll(QString());
            return name.join(QStringLiteral(", "));
        }
        // What the tooltip adds to the name: the marriage's dates, a name without a record, the
        // disagreements.
        if (t == QAccessible::Description) return b->toolTip().section(QLatin1Char('\n'), 1);
        return QString();
    }

protected:
    QRect placeInView() const override
    {
        const TreeBox* b = box();
        if (!b) return {};
        // The reverse of the mapping in itemAt: mapFromScene gives viewport coordinates, and the
        // viewport's position makes them relative to the view.
        return tree()->mapFromScene(b->sceneBoundingRect()).boundingRect().translated(tree()->viewport()->pos());
    }
    bool current() const override { return box() && box() == tree()->currentBox(); }
    bool selected() const override { return current(); }

private:
    TreeView* tree() const { return static_cast<TreeView*>(m_view.data()); }
    TreeBox* box() const { return m_view ? tree()->boxes().value(index()) : nullptr; }
};

QAccessibleInterface* AccessibleTree::makeItem(int index) const
{
    return new AccessibleBox(tree(), index);
}

QAccessibleInterface* accessibleTree(const QString& className, QObject* object)
{
    // Qt asks the factory about other objects too, and null leaves those to other factories.
    auto* view = qobject_cast<TreeView*>(object);
    return className == QLatin1String("TreeView") && view ? new AccessibleTree(view) : nullptr;
}

} // namespace

TreeView::TreeView(QWidget* parent) : QGraphicsView(parent), m_scene(new QGraphicsScene(this))
{
    // A static local is initialised once, so a second view does not install the factory again.
    static const bool accessible = (QAccessible::installFactory(accessibleTree), true);
    Q_UNUSED(accessible);
    setScene(m_scene);
    setRenderHint(QPainter::Antialiasing);
    setBackgroundBrush(Qt::white);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
}

void TreeView::showTree(const FamilyTree& tree)
{
    // Must come before the scene is cleared: clear() deletes the boxes, and setCurrentBox below
    // would otherwise unmark a deleted one.
    m_current = nullptr;
    // The items a screen reader was given were the boxes of the tree drawn before.
    AccessibleView::keepItems(this, 0, -1);
    m_scene->clear();
    m_centre = DrawFamilyTree(*m_scene, tree);
    // Measured before the empty places are added, so that setEmptyPlacesShown can return to the
    // bounds of the tree alone.
    m_treeRect = m_scene->itemsBoundingRect().adjusted(-Margin, -Margin, Margin, Margin).toAlignedRect();
    drawEmptyPlaces(tree);
    m_scene->setSceneRect(m_scene->itemsBoundingRect().adjusted(-Margin, -Margin, Margin, Margin).toAlignedRect());
    setCurrentBox(m_centre);
}

// Draws nothing itself: the places appear at the next showTree, and those already in the scene
// stay as they are.
void TreeView::setEmptyPlaceCommands(QAction* father, QAction* mother, QAction* spouse)
{
    m_addFather = father;
    m_addMother = mother;
    m_addSpouse = spouse;
}

void TreeView::drawEmptyPlaces(const FamilyTree& tree)
{
    // Only the father's command is tested, so the three have to be set together.
    if (!m_centre || !m_addFather) return;
    const QPointF centre = m_centre->pos();
    // The row above holds the centre's parents alone, and the centre's row the centre and its
    // spouses, so the places beside them are free.
    const qreal above = centre.y() - TreeBox::Height - RowGap;
    const qreal step = TreeBox::Width + ColumnGap;
    const auto place = [this](QAction* command, const QString& text, QPointF at) {
        auto* empty = new EmptyPlace(command, text);
        empty->setPos(at);
        m_scene->addItem(empty);
    };
    const bool father = tree.ancestors[2].has_value();
    const bool mother = tree.ancestors[3].has_value();
    // With both parents missing, the two places stand half a step to either side of the centre,
    // one step apart. With one parent known, the other's place moves out to a whole step.
    if (!father)
        place(m_addFather, QStringLiteral("Add father\u2026"),
              QPointF(centre.x() - (mother ? step : step / 2), above));
    if (!mother)
        place(m_addMother, QStringLiteral("Add mother\u2026"),
              QPointF(centre.x() + (father ? step : step / 2), above));
    if (tree.spouses.empty())
        place(m_addSpouse, QStringLiteral("Add spouse\u2026"), QPointF(centre.x() + step + ColumnGap, centre.y()));
}

// Listing the scene's items without an area includes hidden ones, which is how setEmptyPlacesShown
// finds the places again to show them.
QList<EmptyPlace*> TreeView::emptyPlaces() const
{
    QList<EmptyPlace*> places;
    for (QGraphicsItem* item : m_scene->items(Qt::AscendingOrder))
        if (auto* empty = qgraphicsitem_cast<EmptyPlace*>(item)) places << empty;
    return places;
}

void TreeView::setEmptyPlacesShown(bool shown)
{
    for (EmptyPlace* empty : emptyPlaces())
        empty->setVisible(shown);
    // Hidden items still count in itemsBoundingRect, so hiding the places needs the stored
    // rectangle instead.
    if (shown)
        m_scene->setSceneRect(m_scene->itemsBoundingRect().adjusted(-Margin, -Margin, Margin, Margin).toAlignedRect());
    else
        m_scene->setSceneRect(m_treeRect);
}

QList<TreeBox*> TreeView::boxes() const
{
    QList<TreeBox*> result;
    for (QGraphicsItem* item : m_scene->items(Qt::AscendingOrder))
        if (auto* box = qgraphicsitem_cast<TreeBox*>(item)) result << box;
    // Pairs compare the generation first and x only within a row: a box at (1, 300) comes before
    // one at (2, 0).
    std::stable_sort(result.begin(), result.end(), [](const TreeBox* a, const TreeBox* b) {
        return std::pair(a->generation(), a->pos().x()) < std::pair(b->generation(), b->pos().x());
    });
    return result;
}

void TreeView::setCurrentBox(TreeBox* box)
{
    if (m_current) m_current->setCurrent(false);
    m_current = box;
    // Null just leaves the view without a current box; there is nothing to scroll to or announce.
    if (!box) return;
    box->setCurrent(true);
    ensureVisible(box, 24, 24);
    AccessibleView::tellFocus(this, static_cast<int>(boxes().indexOf(box)));
}

void TreeView::focusInEvent(QFocusEvent* event)
{
    QGraphicsView::focusInEvent(event);
    // The current box has not changed, so setCurrentBox does not run; the screen reader has to be
    // told here.
    if (m_current) AccessibleView::tellFocus(this, static_cast<int>(boxes().indexOf(m_current)));
}

TreeBox* TreeView::boxAt(const QPoint& viewPoint) const
{
    for (QGraphicsItem* item : items(viewPoint))
        if (auto* box = qgraphicsitem_cast<TreeBox*>(item)) return box;
    return nullptr;
}

// Only the horizontal distance counts. On a tie the first box found stays, and boxes() goes from
// the left: from x = 100, Up with boxes at 40 and 160 takes the one at 40. Null means that nothing
// lies that way.
TreeBox* TreeView::neighbour(int key) const
{
    if (!m_current) return nullptr;
    const QPointF from = m_current->pos();
    const int generation = m_current->generation();
    TreeBox* best = nullptr;
    qreal bestDistance = std::numeric_limits<qreal>::max();
    for (TreeBox* box : boxes()) {
        const qreal dx = box->pos().x() - from.x();
        bool fits = false;
        switch (key) {
        case Qt::Key_Left:
            fits = box->generation() == generation && dx < 0;
            break;
        case Qt::Key_Right:
            fits = box->generation() == generation && dx > 0;
            break;
        case Qt::Key_Up:
            fits = box->generation() == generation - 1;
            break;
        case Qt::Key_Down:
            fits = box->generation() == generation + 1;
            break;
        }
        if (fits && std::abs(dx) < bestDistance) {
            best = box;
            bestDistance = std::abs(dx);
        }
    }
    return best;
}

void TreeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        for (QGraphicsItem* item : items(event->pos())) {
            if (auto* empty = qgraphicsitem_cast<EmptyPlace*>(item)) {
                // Forgets the person clicked before, so that a double-click on an empty place does
                // not choose them.
                m_pressed.clear();
                // The place belongs to the centre, so the centre is current by the time the
                // command runs. The item is not touched after the trigger, as a handler that
                // redraws the tree deletes it.
                setCurrentBox(m_centre);
                empty->command()->trigger();
                return;
            }
        }
    }
    TreeBox* box = event->button() == Qt::LeftButton ? boxAt(event->pos()) : nullptr;
    m_pressed = box ? box->person().name : QString();
    if (!box) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    setCurrentBox(box);
    // Comes last because a receiver may call showTree at once, which deletes the box. The centre
    // itself does not ask again.
    if (box != m_centre) emit centreAsked(m_pressed);
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, so m_pressed still holds the name from the
    // first. It is empty if that press was beside the boxes or with another button.
    if (event->button() == Qt::LeftButton && !m_pressed.isEmpty()) {
        emit chosen(m_pressed);
        return;
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void TreeView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Arrow keys can arrive with the keypad modifier, on macOS for one. They are used up even
        // where there is no neighbour, so that the view does not scroll; with other modifiers the
        // base class gets them.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if (TreeBox* next = neighbour(event->key())) setCurrentBox(next);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_current) emit chosen(m_current->person().name);
        return;
    case Qt::Key_Space:
        if (m_current && m_current != m_centre) emit centreAsked(m_current->person().name);
        return;
    default:
        break;
    }
    QGraphicsView::keyPressEvent(event);
}

void TreeView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint at = event->globalPos();
    // A right click beside the boxes opens no menu. From the keyboard the menu opens over the
    // middle of the current box, wherever the pointer is.
    if (event->reason() == QContextMenuEvent::Mouse) {
        TreeBox* box = boxAt(event->pos());
        if (!box) return;
        setCurrentBox(box);
    } else if (m_current) {
        at = viewport()->mapToGlobal(mapFromScene(m_current->sceneBoundingRect().center()));
    }
    if (!m_current || actions().isEmpty()) return;
    QMenu::exec(actions(), at, nullptr, this);
}

void TreeView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // A step is 120 units, and finer wheels send parts of one: 60 gives half a step, a factor of
    // about 1.12, and -120 gives 0.8.
    const qreal steps = event->angleDelta().y() / qreal(QWheelEvent::DefaultDeltasPerStep);
    if (steps != 0) setZoom(zoom() * std::pow(ZoomStep, steps));
    event->accept();
}

// Replaces the transform instead of scaling it further, so zoom() reads back the clamped value:
// zooming in from 3.5 stops at 4, and zooming out then gives 3.2.
void TreeView::setZoom(qreal value)
{
    value = std::clamp(value, SmallestZoom, LargestZoom);
    setTransform(QTransform::fromScale(value, value));
}

void TreeView::zoomIn()
{
    setZoom(zoom() * ZoomStep);
}

void TreeView::zoomOut()
{
    setZoom(zoom() / ZoomStep);
}

void TreeView::zoomReset()
{
    setZoom(1);
}

void TreeView::zoomToFit()
{
    const QRectF tree = sceneRect();
    // Also keeps the divisions below from dividing by zero.
    if (tree.isEmpty()) return;
    // The room without scroll bars, a pixel less each way, so that rounding brings none back.
    const QSizeF room = QSizeF(maximumViewportSize()) - QSizeF(1, 1);
    // The tighter direction decides: a tree of 1598 by 599 in a viewport of 800 by 600 gives 0.5
    // and 1, so 0.5.
    setZoom(std::min(room.width() / tree.width(), room.height() / tree.height()));
}
