#include "treelayout.h"

#include "treebox.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QPen>
#include <algorithm>
#include <limits>
#include <map>

namespace
{

constexpr qreal W = TreeBox::Width;
constexpr qreal H = TreeBox::Height;
// Boxes of one family side by side, families and spouses further apart.
constexpr qreal ColumnGap = 10;
constexpr qreal SpouseGap = 16;
constexpr qreal FamilyGap = 24;
constexpr qreal RowGap = 40;
constexpr qreal LaneStep = 7;
constexpr int DescendantRows = 3;

// The left and right edges of some boxes in each of the rows from the centre's down; a row without
// boxes has left above right.
struct Outline {
    std::array<qreal, DescendantRows> left;
    std::array<qreal, DescendantRows> right;

    Outline()
    {
        left.fill(std::numeric_limits<qreal>::max());
        right.fill(std::numeric_limits<qreal>::lowest());
    }
    bool has(int row) const { return left[row] <= right[row]; }
    void add(int row, qreal x)
    {
        left[row] = std::min(left[row], x - W / 2);
        right[row] = std::max(right[row], x + W / 2);
    }
    void add(const Outline& other, qreal shift)
    {
        for (int row = 0; row < DescendantRows; ++row) {
            if (!other.has(row)) continue;
            left[row] = std::min(left[row], other.left[row] + shift);
            right[row] = std::max(right[row], other.right[row] + shift);
        }
    }
    // How far right `next` goes to stand `gaps` clear of these boxes in every row that both have,
    // so that a narrow family tucks under a wide one's neighbour.
    qreal clearing(const Outline& next, const std::array<qreal, DescendantRows>& gaps) const
    {
        qreal shift = std::numeric_limits<qreal>::lowest();
        for (int row = 0; row < DescendantRows; ++row)
            if (has(row) && next.has(row)) shift = std::max(shift, right[row] + gaps[row] - next.left[row]);
        return shift == std::numeric_limits<qreal>::lowest() ? 0 : shift;
    }
    qreal leftmost() const { return *std::min_element(left.begin(), left.end()); }
    qreal rightmost() const { return *std::max_element(right.begin(), right.end()); }
};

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
    // Places the rows from the centre's down: each child over its own children, each parent over
    // theirs, the centre and the spouses in their order, every family as close to the one before as
    // the gaps allow. Returns their outline.
    Outline placeDescendants();
    // Where the ancestors go across: over the rows below where they fit, the centre still between
    // its parents.
    qreal ancestorShift(const Outline& below) const;
    qreal rowTop(int generation) const { return m_rowTop.at(static_cast<std::size_t>(generation - m_top)); }
    TreeBox* box(const TreePerson& person, int generation, qreal x, const QString& period = QString());
    void line(qreal x1, qreal y1, qreal x2, qreal y2);
    // A bar across the gap above `childTop` from the parents' point down to each child's top.
    void hang(qreal fromX, qreal fromY, const std::vector<qreal>& children, qreal childTop);

    QGraphicsScene& m_scene;
    const FamilyTree& m_tree;
    std::array<qreal, FamilyTree::AncestorSlots> m_ancestorX{};
    // The children of no spouse shown, then each spouse's children.
    std::vector<std::vector<const TreeChild*>> m_groups;
    // The centre's, then each spouse's.
    std::vector<qreal> m_parentX;
    std::map<const TreeChild*, qreal> m_childX;
    std::map<const TreeChild*, std::vector<qreal>> m_grandchildX;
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

Outline Drawing::placeDescendants()
{
    m_groups.assign(m_tree.spouses.size() + 1, {});
    for (const TreeChild& child : m_tree.children)
        m_groups[child.otherParent + 1].push_back(&child);

    // Each family first on its own, its parent at 0; then the families side by side.
    std::vector<Outline> families(m_groups.size());
    for (std::size_t c = 0; c < m_groups.size(); ++c) {
        Outline& family = families[c];
        for (const TreeChild* child : m_groups[c]) {
            const auto n = static_cast<qreal>(child->children.size());
            Outline own;
            own.add(1, 0);
            std::vector<qreal>& grandX = m_grandchildX[child];
            for (qreal g = 0; g < n; ++g) {
                grandX.push_back((g - (n - 1) / 2) * (W + ColumnGap));
                own.add(2, grandX.back());
            }
            const qreal x = family.clearing(own, {0, ColumnGap, FamilyGap});
            family.add(own, x);
            m_childX[child] = x;
        }
        const qreal middle =
            m_groups[c].empty() ? 0 : (m_childX[m_groups[c].front()] + m_childX[m_groups[c].back()]) / 2;
        for (const TreeChild* child : m_groups[c])
            m_childX[child] -= middle;
        Outline moved;
        moved.add(family, -middle);
        moved.add(0, 0);
        family = moved;
    }
    Outline all;
    for (std::size_t c = 0; c < m_groups.size(); ++c) {
        const qreal x = all.clearing(families[c], {SpouseGap, FamilyGap, FamilyGap});
        all.add(families[c], x);
        m_parentX.push_back(x);
        for (const TreeChild* child : m_groups[c]) {
            m_childX[child] += x;
            for (qreal& grandX : m_grandchildX[child])
                grandX += m_childX[child];
        }
    }
    return all;
}

qreal Drawing::ancestorShift(const Outline& below) const
{
    const bool father = hasAncestor(2);
    const bool mother = hasAncestor(3);
    if (!father && !mother) return 0;
    qreal left = std::numeric_limits<qreal>::max();
    qreal right = std::numeric_limits<qreal>::lowest();
    for (int slot = 2; slot < FamilyTree::AncestorSlots; ++slot) {
        if (!hasAncestor(slot)) continue;
        left = std::min(left, m_ancestorX[slot] - W / 2);
        right = std::max(right, m_ancestorX[slot] + W / 2);
    }
    // The centre under its parents' middle unless moving them makes the drawing narrower.
    const qreal centreX = m_parentX[0];
    qreal shift = centreX - m_ancestorX[1];
    const qreal toLeft = below.leftmost() - left;
    const qreal toRight = below.rightmost() - right;
    shift = std::clamp(shift, std::min(toLeft, toRight), std::max(toLeft, toRight));
    qreal lowest = m_ancestorX[1];
    qreal highest = m_ancestorX[1];
    if (father && mother) {
        lowest = std::min(m_ancestorX[2] + ColumnGap, m_ancestorX[1]);
        highest = std::max(m_ancestorX[3] - ColumnGap, m_ancestorX[1]);
    }
    return std::clamp(shift, centreX - highest, centreX - lowest);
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

    const Outline below = placeDescendants();
    const qreal centreX = m_parentX[0];
    const qreal top0 = rowTop(0);
    TreeBox* centre = box(m_tree.centre(), 0, centreX);
    centre->setCentre();

    placeAncestors(1, 0);
    const qreal shift = ancestorShift(below);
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
            // The centre may stand aside from under its parents' middle: the line bends in the gap.
            const qreal bend = childTop - RowGap / 2;
            const qreal to = slot == 1 ? centreX : x;
            line(x, middle, x, bend);
            if (to != x) line(x, bend, to, bend);
            line(to, bend, to, childTop);
        } else {
            line(x, parentTop + H, x, childTop);
        }
    }

    // Each spouse joined to the centre by a lane of its own below the row; its children hang from it.
    const qreal below0 = top0 + H;
    const qreal trunkX = centreX + W / 2 - 14;
    if (!m_tree.spouses.empty()) line(trunkX, below0, trunkX, below0 + lanes * LaneStep);
    for (int s = 0; s < static_cast<int>(m_tree.spouses.size()); ++s) {
        const qreal x = m_parentX[s + 1];
        const qreal lane = below0 + (s + 1) * LaneStep;
        box(m_tree.spouses[s].person, 0, x, m_tree.spouses[s].period);
        line(trunkX, lane, x, lane);
        line(x, below0, x, lane);
    }
    for (std::size_t c = 0; c < m_groups.size(); ++c) {
        std::vector<qreal> childX;
        for (const TreeChild* child : m_groups[c]) {
            childX.push_back(m_childX[child]);
            box(child->person, 1, m_childX[child]);
            for (std::size_t g = 0; g < child->children.size(); ++g)
                box(child->children[g], 2, m_grandchildX[child][g]);
            hang(m_childX[child], rowTop(1) + H, m_grandchildX[child], bottom >= 2 ? rowTop(2) : 0);
        }
        // A spouse without children has no row of children to reach.
        if (!childX.empty()) hang(m_parentX[c], below0 + static_cast<qreal>(c) * LaneStep, childX, rowTop(1));
    }
    return centre;
}

} // namespace

TreeBox* DrawFamilyTree(QGraphicsScene& scene, const FamilyTree& tree)
{
    return Drawing(scene, tree).draw();
}
