#include "treelayout.h"

#include "treebox.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QPen>
#include <algorithm>

namespace
{

constexpr qreal W = TreeBox::Width;
constexpr qreal H = TreeBox::Height;
constexpr qreal ColumnGap = 16;
constexpr qreal FamilyGap = 40;
constexpr qreal RowGap = 44;
constexpr qreal LaneStep = 7;

int levelOf(int slot)
{
    int level = 0;
    while (slot > 1) {
        slot /= 2;
        ++level;
    }
    return level;
}

class Drawing
{
public:
    Drawing(QGraphicsScene& scene, const FamilyTree& tree) : m_scene(scene), m_tree(tree) {}
    TreeBox* draw();

private:
    bool hasAncestor(int slot) const
    {
        return slot < FamilyTree::AncestorSlots && m_tree.ancestors[slot].has_value();
    }
    qreal ancestorWidth(int slot) const;
    // Places the ancestors of slot within [left, left + ancestorWidth) and returns slot's centre.
    qreal placeAncestors(int slot, qreal left);
    qreal childWidth(const TreeChild& child) const;
    qreal rowTop(int generation) const { return m_rowTop[generation - m_top]; }
    TreeBox* box(const TreePerson& person, int generation, qreal x, const QString& period = QString());
    void line(qreal x1, qreal y1, qreal x2, qreal y2);
    // A bar across the gap above `childTop` from the parents' point down to each child's top.
    void hang(qreal fromX, qreal fromY, const std::vector<qreal>& children, qreal childTop);

    QGraphicsScene& m_scene;
    const FamilyTree& m_tree;
    std::array<qreal, FamilyTree::AncestorSlots> m_ancestorX{};
    int m_top = 0;
    std::vector<qreal> m_rowTop;
};

qreal Drawing::ancestorWidth(int slot) const
{
    if (!hasAncestor(slot)) return 0;
    const qreal father = hasAncestor(2 * slot) ? ancestorWidth(2 * slot) : 0;
    const qreal mother = hasAncestor(2 * slot + 1) ? ancestorWidth(2 * slot + 1) : 0;
    const qreal both = father > 0 && mother > 0 ? father + ColumnGap + mother : father + mother;
    return std::max(W, both);
}

qreal Drawing::placeAncestors(int slot, qreal left)
{
    const bool father = hasAncestor(2 * slot);
    const bool mother = hasAncestor(2 * slot + 1);
    const qreal width = ancestorWidth(slot);
    qreal x = left + width / 2;
    if (father && mother) {
        const qreal fatherWidth = ancestorWidth(2 * slot);
        const qreal parentsWidth = fatherWidth + ColumnGap + ancestorWidth(2 * slot + 1);
        const qreal start = left + (width - parentsWidth) / 2;
        x = (placeAncestors(2 * slot, start) +
             placeAncestors(2 * slot + 1, start + fatherWidth + ColumnGap)) /
            2;
    } else if (father || mother) {
        const int parent = father ? 2 * slot : 2 * slot + 1;
        x = placeAncestors(parent, left + (width - ancestorWidth(parent)) / 2);
    }
    m_ancestorX[slot] = x;
    return x;
}

qreal Drawing::childWidth(const TreeChild& child) const
{
    const auto n = static_cast<qreal>(child.children.size());
    return std::max(W, n * W + (n - 1) * ColumnGap);
}

TreeBox* Drawing::box(const TreePerson& person, int generation, qreal x, const QString& period)
{
    auto* item = new TreeBox(person, generation, period);
    item->setPos(x, rowTop(generation));
    item->setZValue(1);
    m_scene.addItem(item);
    return item;
}

void Drawing::line(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QPen pen(QColor(70, 70, 70), 1.2);
    pen.setCapStyle(Qt::FlatCap);
    m_scene.addLine(x1, y1, x2, y2, pen);
}

void Drawing::hang(qreal fromX, qreal fromY, const std::vector<qreal>& children, qreal childTop)
{
    if (children.empty()) return;
    const qreal bar = childTop - RowGap / 2 + LaneStep;
    line(fromX, fromY, fromX, bar);
    const auto [lo, hi] = std::minmax_element(children.begin(), children.end());
    line(std::min(fromX, *lo), bar, std::max(fromX, *hi), bar);
    for (const qreal x : children)
        line(x, bar, x, childTop);
}

TreeBox* Drawing::draw()
{
    // The rows: as many ancestor generations as there are, then the centre, then the descendants.
    int deepest = 0;
    for (int slot = 1; slot < FamilyTree::AncestorSlots; ++slot)
        if (hasAncestor(slot)) deepest = std::max(deepest, levelOf(slot));
    bool grandchildren = false;
    for (const TreeChild& child : m_tree.children)
        grandchildren = grandchildren || !child.children.empty();
    const int bottom = grandchildren ? 2 : m_tree.children.empty() ? 0 : 1;
    m_top = -deepest;
    const qreal lanes = static_cast<qreal>(m_tree.spouses.size());
    qreal y = 0;
    for (int generation = m_top; generation <= bottom; ++generation) {
        m_rowTop.push_back(y);
        y += H + (generation == 0 ? std::max(RowGap, (lanes + 1) * LaneStep + RowGap / 2) : RowGap);
    }

    // Row 0 and below: the centre's column holds the children of no spouse shown, then one column for
    // each spouse with that spouse's children.
    const int columns = static_cast<int>(m_tree.spouses.size()) + 1;
    std::vector<std::vector<const TreeChild*>> groups(columns);
    for (const TreeChild& child : m_tree.children)
        groups[child.otherParent + 1].push_back(&child);
    std::vector<qreal> columnX(columns);
    std::vector<std::vector<qreal>> childX(columns);
    qreal left = 0;
    for (int c = 0; c < columns; ++c) {
        qreal groupWidth = 0;
        for (const TreeChild* child : groups[c])
            groupWidth += childWidth(*child) + (groupWidth > 0 ? ColumnGap : 0);
        const qreal width = std::max(W, groupWidth);
        columnX[c] = left + width / 2;
        qreal childLeft = columnX[c] - groupWidth / 2;
        for (const TreeChild* child : groups[c]) {
            childX[c].push_back(childLeft + childWidth(*child) / 2);
            childLeft += childWidth(*child) + ColumnGap;
        }
        left += width + FamilyGap;
    }

    const qreal centreX = columnX[0];
    const qreal top0 = rowTop(0);
    TreeBox* centre = box(m_tree.centre(), 0, centreX);
    centre->setCentre();

    // The ancestors, shifted so the centre sits under its parents.
    placeAncestors(1, 0);
    const qreal shift = centreX - m_ancestorX[1];
    for (int slot = 2; slot < FamilyTree::AncestorSlots; ++slot) {
        if (!hasAncestor(slot)) continue;
        const int generation = -levelOf(slot);
        box(*m_tree.ancestors[slot], generation, m_ancestorX[slot] + shift);
    }
    for (int slot = 1; slot < FamilyTree::AncestorSlots / 2; ++slot) {
        if (!hasAncestor(slot)) continue;
        const bool father = hasAncestor(2 * slot);
        const bool mother = hasAncestor(2 * slot + 1);
        if (!father && !mother) continue;
        const qreal childTop = rowTop(-levelOf(slot));
        const qreal parentTop = rowTop(-levelOf(slot) - 1);
        const qreal x = m_ancestorX[slot] + shift;
        if (father && mother) {
            const qreal middle = parentTop + H / 2;
            line(m_ancestorX[2 * slot] + shift + W / 2, middle, m_ancestorX[2 * slot + 1] + shift - W / 2,
                 middle);
            line(x, middle, x, childTop);
        } else {
            line(x, parentTop + H, x, childTop);
        }
    }

    // Each spouse joined to the centre by a lane of its own below the row; its children hang from it.
    const qreal below0 = top0 + H;
    const qreal trunkX = centreX + W / 2 - 14;
    if (!m_tree.spouses.empty()) line(trunkX, below0, trunkX, below0 + lanes * LaneStep);
    for (int s = 0; s < static_cast<int>(m_tree.spouses.size()); ++s) {
        const qreal x = columnX[s + 1];
        const qreal lane = below0 + (s + 1) * LaneStep;
        box(m_tree.spouses[s].person, 0, x, m_tree.spouses[s].period);
        line(trunkX, lane, x, lane);
        line(x, below0, x, lane);
    }
    for (int c = 0; c < columns; ++c) {
        if (groups[c].empty()) continue;
        const qreal fromY = c == 0 ? below0 : below0 + c * LaneStep;
        hang(columnX[c], fromY, childX[c], rowTop(1));
        for (std::size_t i = 0; i < groups[c].size(); ++i) {
            const TreeChild& child = *groups[c][i];
            box(child.person, 1, childX[c][i]);
            const auto n = static_cast<qreal>(child.children.size());
            qreal x = childX[c][i] - (n * W + (n - 1) * ColumnGap) / 2 + W / 2;
            std::vector<qreal> grandX;
            for (const TreePerson& grandchild : child.children) {
                box(grandchild, 2, x);
                grandX.push_back(x);
                x += W + ColumnGap;
            }
            hang(childX[c][i], rowTop(1) + H, grandX, bottom >= 2 ? rowTop(2) : 0);
        }
    }
    return centre;
}

} // namespace

TreeBox* DrawFamilyTree(QGraphicsScene& scene, const FamilyTree& tree)
{
    return Drawing(scene, tree).draw();
}
