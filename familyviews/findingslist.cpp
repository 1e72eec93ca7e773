/*
 * Shows the findings of a family check as a flat list of two columns, with a heading row before
 * each group. The model copies no findings: it keeps a pointer to the check and a table of groups,
 * through which each row number is turned into a heading or a finding. The check must therefore
 * outlive its use here, and setCheck must be called again when it is replaced. The list places a
 * header above its viewport, and the delegate reads the header's sections while painting, so both
 * columns follow its widths.
 */
#include "findingslist.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace
{

// Draws a finding's two columns where the header puts them, and a heading on a band of its own
// across both, in bold.
class FindingsDelegate : public QStyledItemDelegate
{
public:
    FindingsDelegate(QHeaderView* header, QObject* parent) : QStyledItemDelegate(parent), m_header(header) {}

    // Paints a whole line from one index, fetching the second column itself. The cast needs the
    // index to come straight from a FindingsModel; a proxy model in between would break it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        const auto* model = static_cast<const FindingsModel*>(index.model());
        if (!model->finding(index)) {
            QStyleOptionViewItem band = option;
            initStyleOption(&band, index);
            band.backgroundBrush = option.palette.button();
            style->drawControl(QStyle::CE_ItemViewItem, &band, painter, option.widget);
            return;
        }
        // The line's band first, under the indent too.
        QStyleOptionViewItem band = option;
        initStyleOption(&band, index);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &band, painter, option.widget);
        for (const int column : {0, 1}) {
            QStyleOptionViewItem part = option;
            // The parts are drawn without focus, so that one frame can be drawn round the whole
            // line at the end instead of one round each column.
            part.state &= ~QStyle::State_HasFocus;
            // Left edge first, then width, then the indent, which moves the left edge alone. A
            // section 300 wide at 0 with an indent of 14 gives a part from 14 that is 286 wide and
            // still ends at the column's border.
            part.rect.setLeft(option.rect.left() + m_header->sectionViewportPosition(column));
            part.rect.setWidth(m_header->sectionSize(column));
            // A finding stands in from its heading.
            if (column == 0) part.rect.setLeft(part.rect.left() + option.fontMetrics.averageCharWidth() * 2);
            QStyledItemDelegate::paint(painter, part, index.siblingAtColumn(column));
        }
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Copies the part common to all style options, such as the rectangle, state and
            // palette.
            focus.QStyleOption::operator=(option);
            // Some styles draw the frame only after keyboard use; this flag makes it show after a
            // mouse click too.
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor = option.palette.color(
                option.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Base);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
        }
    }

private:
    QHeaderView* m_header;
};

} // namespace

// Builds the group table in one pass; null empties the list. Findings of one group must stand
// together, or the group gets a second heading. Kinds in groups A, A, B give A with begin 0, count
// 2 and heading row 0, and B with begin 2, count 1 and heading row 3, five rows in all.
void FindingsModel::setCheck(const FamilyCheck* check)
{
    beginResetModel();
    m_check = check;
    m_groups.clear();
    if (check) {
        const std::vector<Finding>& all = check->findings();
        int row = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const FindingGroup g = groupOf(all[i].kind);
            if (m_groups.empty() || m_groups.back().group != g) m_groups.push_back({g, i, 0, row++});
            ++m_groups.back().count;
            ++row;
        }
    }
    endResetModel();
}

// Finds the first group whose heading lies below the row and steps back one. With headings at rows
// 0 and 3, row 2 gives the first group and row 3 the second. The row must exist: the first heading
// is row 0, so a valid row has a group before that point.
const FindingsModel::Group& FindingsModel::groupOfRow(int row) const
{
    const auto after = std::upper_bound(m_groups.begin(), m_groups.end(), row,
                                        [](int r, const Group& g) { return r < g.row; });
    return *std::prev(after);
}

// Null means a heading, an invalid index or another model's index. The last 1 taken off is for the
// heading: in a group with begin 2 and heading row 3, row 4 gives finding 2 + (4 - 3 - 1) = 2.
const Finding* FindingsModel::finding(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this) return nullptr;
    const Group& g = groupOfRow(index.row());
    if (index.row() == g.row) return nullptr;
    return &m_check->findings()[g.begin + static_cast<std::size_t>(index.row() - g.row - 1)];
}

// One row for each finding and one for each heading. Rows have no children, since the list is
// flat.
int FindingsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_check) return 0;
    return static_cast<int>(m_groups.size() + m_check->findings().size());
}

int FindingsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QString FindingsModel::heading(const Group& g) const
{
    return QStringLiteral("%1 (%2)").arg(groupTitle(g.group)).arg(g.count);
}

QVariant FindingsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const Finding* f = finding(index);
    switch (role) {
    case Qt::DisplayRole:
        if (f) return index.column() == 0 ? m_check->text(*f) : m_check->mendText(*f);
        return index.column() == 0 ? heading(groupOfRow(index.row())) : QString();
    // The line whole, with its mend: the list may have to cut it short.
    case Qt::ToolTipRole:
        if (f) return m_check->text(*f) + QLatin1Char('\n') + m_check->mendText(*f);
        return heading(groupOfRow(index.row()));
    // A screen reader reads a finding by its text, and its mend after it.
    case Qt::AccessibleDescriptionRole:
        return f && index.column() == 0 ? m_check->mendText(*f) : QVariant();
    case Qt::FontRole:
        if (f) return {};
        {
            // Only the weight is set here; the delegate takes family and size from the list's own
            // font.
            QFont bold;
            bold.setBold(true);
            return bold;
        }
    default:
        return {};
    }
}

// Headings can be selected too, so code acting on the current row has to ask finding() and expect
// null.
Qt::ItemFlags FindingsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant FindingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? QStringLiteral("Finding") : QStringLiteral("Mend");
}

// Gives the lines in the order shown, with a tab between finding and mend and no line ending.
// Without a check it gives none.
void FindingsModel::writeText(const std::function<void(const QString& line)>& line) const
{
    if (!m_check) return;
    for (const Group& g : m_groups) {
        line(heading(g));
        for (std::size_t i = g.begin; i < g.begin + g.count; ++i) {
            const Finding& f = m_check->findings()[i];
            line(QStringLiteral("  ") + m_check->text(f) + QStringLiteral("\t") + m_check->mendText(f));
        }
    }
}

FindingsList::FindingsList(QWidget* parent) : UniformList(parent), m_header(new QHeaderView(Qt::Horizontal, this))
{
    // A line is chosen whole, both its columns.
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    m_header->setSectionsClickable(false);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(false);
    setItemDelegate(new FindingsDelegate(m_header, this));
    // The delegate reads the widths only while painting, so a resized section needs the lines
    // painted again.
    connect(m_header, &QHeaderView::sectionResized, viewport(), qOverload<>(&QWidget::update));
}

// The header gets the model first: its sections must exist before their modes are set and before a
// layout of the list resizes section 1.
void FindingsList::setModel(QAbstractItemModel* model)
{
    m_header->setModel(model);
    m_header->setSectionResizeMode(0, QHeaderView::Stretch);
    m_header->setSectionResizeMode(1, QHeaderView::Interactive);
    UniformList::setModel(model);
}

// Reserves a strip above the viewport and lays the header in it. The base class comes before
// fitMendColumn, which reads the scroll bar's value.
void FindingsList::updateGeometries()
{
    const int height = m_header->sizeHint().height();
    // Setting the margins lays the list out again, which comes back here.
    if (viewportMargins().top() != height) setViewportMargins(0, height, 0, 0);
    const QRect shown = viewport()->geometry();
    m_header->setGeometry(shown.left(), shown.top() - height, shown.width(), height);
    UniformList::updateGeometries();
    fitMendColumn();
}

// Measures only the rows in view, so the cost does not grow with the list. The scroll bar's value
// is taken as the first row shown.
void FindingsList::fitMendColumn()
{
    if (!model() || model()->rowCount() == 0) return;
    const int first = verticalScrollBar()->value();
    const int last = std::min(model()->rowCount() - 1, first + viewport()->height() / fontMetrics().height());
    // Room for the text's margins as the style draws them.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
    int widest = m_header->sectionSizeHint(1);
    for (int row = first; row <= last; ++row) {
        const QString mend = model()->index(row, 1).data().toString();
        widest = std::max(widest, fontMetrics().horizontalAdvance(mend) + margins);
    }
    // At most half the width: with a viewport of 600 and a widest mend of 380 the column gets 300,
    // and the stretching first column keeps the rest.
    m_header->resizeSection(1, std::min(widest, viewport()->width() / 2));
}
