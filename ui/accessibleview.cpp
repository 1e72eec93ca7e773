/*
 * Gives a screen reader one interface for each item it asks about in a self-drawn view, made on
 * first request and cached by index under the id Qt registered it with. The static calls start
 * from the widget and do nothing while no screen reader is active. Items reach their view's
 * interface through a guarded widget pointer, so one that outlives the widget reports itself
 * invalid.
 */
#include "accessibleview.h"

AccessibleView::AccessibleView(QWidget* view, QAccessible::Role role) : QAccessibleWidget(view, role) {}

AccessibleView::~AccessibleView()
{
    // Qt's registry owns the registered items, so clearing the map alone would leave them behind.
    for (const auto& [index, id] : m_items)
        QAccessible::deleteAccessibleInterface(id);
}

AccessibleView* AccessibleView::listening(QWidget* view)
{
    if (!QAccessible::isActive()) return nullptr;
    return dynamic_cast<AccessibleView*>(QAccessible::queryAccessibleInterface(view));
}

void AccessibleView::tellFocus(QWidget* view, int item)
{
    if (item < 0 || !view->hasFocus() || !listening(view)) return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(item);
    QAccessible::updateAccessibility(&event);
}

void AccessibleView::keepItems(QWidget* view, int first, int last)
{
    AccessibleView* accessible = listening(view);
    if (!accessible) return;
    auto& items = accessible->m_items;
    // With first 0 and last -1 no index passes both tests, so every item goes.
    for (auto it = items.begin(); it != items.end();) {
        if (it->first >= first && it->first <= last) {
            ++it;
            continue;
        }
        QAccessible::deleteAccessibleInterface(it->second);
        it = items.erase(it);
    }
}

QAccessibleInterface* AccessibleView::child(int index) const
{
    // The -1 that itemAt gives for empty space ends here as null.
    if (index < 0 || index >= childCount()) return nullptr;
    if (const auto found = m_items.find(index); found != m_items.end())
        return QAccessible::accessibleInterface(found->second);
    QAccessibleInterface* item = makeItem(index);
    m_items.emplace(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int AccessibleView::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* item = dynamic_cast<const AccessibleItem*>(child);
    // An item of another view has an index too, but it means nothing here.
    if (!item || item->parent() != this) return -1;
    return item->index();
}

QAccessibleInterface* AccessibleView::childAt(int x, int y) const
{
    return child(itemAt(widget()->mapFromGlobal(QPoint(x, y))));
}

bool AccessibleItem::isValid() const
{
    const QAccessibleInterface* view = parent();
    // If the view shrinks from 10 items to 7, a cached item 8 turns invalid.
    return view && m_index < view->childCount();
}

QWindow* AccessibleItem::window() const
{
    const QAccessibleInterface* view = parent();
    return view ? view->window() : nullptr;
}

QAccessibleInterface* AccessibleItem::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
}

QRect AccessibleItem::rect() const
{
    if (!m_view) return {};
    const QRect place = placeInView();
    return QRect(m_view->mapToGlobal(place.topLeft()), place.size());
}

QAccessible::State AccessibleItem::state() const
{
    QAccessible::State state;
    if (!m_view) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.selectable = true;
    state.focused = current() && m_view->hasFocus();
    state.selected = selected();
    // Both rectangles are in widget coordinates; an item partly in view is not off-screen.
    state.offscreen = !m_view->rect().intersects(placeInView());
    return state;
}
