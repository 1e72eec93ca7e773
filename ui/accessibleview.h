#pragma once

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <map>

// The accessible side of a view that draws its items itself: Qt gives such a view no items, and a
// screen reader sees an empty box. Items are made only when a screen reader asks for one and dropped
// when the view shows others, so a view of a million rows costs no more than one of ten.
class AccessibleView : public QAccessibleWidget
{
public:
    AccessibleView(QWidget* view, QAccessible::Role role);
    ~AccessibleView() override;

    // The view's interface while a screen reader listens; null otherwise, so that a view without one
    // does not make it.
    static AccessibleView* listening(QWidget* view);
    // Tells a screen reader that the item has the focus, when the view has it.
    static void tellFocus(QWidget* view, int item);
    // Forgets the items outside first…last (all of them when last < first): the view shows others.
    static void keepItems(QWidget* view, int first, int last);

    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

protected:
    virtual QAccessibleInterface* makeItem(int index) const = 0;
    // The item under a point of the view's own widget, or -1.
    virtual int itemAt(const QPoint& point) const = 0;

private:
    mutable std::map<int, QAccessible::Id> m_items;
};

// One item of an AccessibleView, known by its place among the view's items.
class AccessibleItem : public QAccessibleInterface
{
public:
    AccessibleItem(QWidget* view, int index) : m_view(view), m_index(index) {}

    int index() const { return m_index; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QRect rect() const override;
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    // Focusable and selectable; focused and selected as `current` and `selected` say, off-screen when
    // the item lies outside the part of the view shown.
    QAccessible::State state() const override;

protected:
    // Where the item is drawn, in the coordinates of the view's widget.
    virtual QRect placeInView() const = 0;
    virtual bool current() const = 0;
    virtual bool selected() const = 0;

    QPointer<QWidget> m_view;

private:
    int m_index;
};
