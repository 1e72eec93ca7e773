#pragma once

#include <QGraphicsView>

struct FamilyTree;
class EmptyPlace;
class QAction;
class TreeBox;

// The drawn tree with a current box: arrow keys move it between boxes, Enter chooses it, Space makes it
// the centre; a click makes a box the centre and a double-click chooses it. Ctrl with the wheel zooms.
class TreeView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);

    // Draws the tree afresh; its centre becomes the current box and is scrolled into view.
    void showTree(const FamilyTree& tree);
    // In reading order: row by row from the oldest generation, each row from the left.
    QList<TreeBox*> boxes() const;
    TreeBox* centreBox() const { return m_centre; }
    TreeBox* currentBox() const { return m_current; }
    void setCurrentBox(TreeBox* box);

    // The commands that the empty places beside the centre run, where no record names a father, a
    // mother or a spouse; none are drawn until they are set.
    void setEmptyPlaceCommands(QAction* father, QAction* mother, QAction* spouse);
    QList<EmptyPlace*> emptyPlaces() const;
    // Pictures and pages show the tree without them.
    void setEmptyPlacesShown(bool shown);

    qreal zoom() const { return transform().m11(); }
    void zoomIn();
    void zoomOut();
    void zoomReset();
    // As large as the window shows whole, within the zoom's limits.
    void zoomToFit();

signals:
    // The person who should be the centre: a box clicked, or Space on the current box.
    void centreAsked(const QString& name);
    // A box double-clicked, or Enter on the current box.
    void chosen(const QString& name);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The view's actions, for the box under the pointer (or, from the keyboard, the current box),
    // which becomes the current one.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    TreeBox* boxAt(const QPoint& viewPoint) const;
    // The nearest box in the direction of the arrow key: in the same row for left and right, in the
    // row above or below for up and down.
    TreeBox* neighbour(int key) const;
    void setZoom(qreal zoom);

    void drawEmptyPlaces(const FamilyTree& tree);

    QGraphicsScene* m_scene;
    QAction* m_addFather = nullptr;
    QAction* m_addMother = nullptr;
    QAction* m_addSpouse = nullptr;
    QRectF m_treeRect;
    TreeBox* m_centre = nullptr;
    TreeBox* m_current = nullptr;
    // The box the first click of a double-click was on: that click made it the centre, so the drawing
    // under the pointer has changed by the time the double-click arrives.
    QString m_pressed;
};
