// The main window's layout table, one row per control, and its look: colours, fonts, list rows and the
// tab order.
#include "frmmain.h"

#include "controls.h"
#include "fonts.h"
#include "info.h"
#include "textbox.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

namespace
{

const QColor grey(192, 192, 192);
const QColor teal(0, 128, 128);
const QColor blue(0, 0, 192);
const QColor disabledText(128, 128, 128);

// A drop-down box whose arrow takes 180 twips and its frame one pixel, so that the sex box's 855 twips
// show "Female" whole; the style's own arrow leaves room for "emale".
class NarrowArrow : public QProxyStyle
{
public:
    explicit NarrowArrow(QComboBox* box)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), m_arrow(twipsToPixels(180, box))
    {
        setParent(box);
    }
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        if (control != CC_ComboBox || (part != SC_ComboBoxArrow && part != SC_ComboBoxEditField))
            return QProxyStyle::subControlRect(control, option, part, widget);
        const QRect inside = option->rect.adjusted(1, 1, -1, -1);
        return part == SC_ComboBoxArrow ? QRect(inside.right() - m_arrow + 1, inside.top(), m_arrow, inside.height())
                                        : inside.adjusted(0, 0, -m_arrow, 0);
    }

private:
    int m_arrow;
};

// Rows one line of text high, so that each list shows as many entries as its height in the layout
// table allows (the parents list holds exactly its two).
class OneLineRows : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), QFontInfo(option.font).pixelSize() + 2};
    }
};

// The period column: an end date lines up under "To" whether or not a start date is before it, though a
// blank is narrower than a digit. Texts of any other shape are drawn as they are.
class PeriodRows : public OneLineRows
{
public:
    using OneLineRows::OneLineRows;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data().toString();
        if (text.size() != 24 || text.mid(10, 4) != QString(4, QLatin1Char(' '))) {
            OneLineRows::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* widget = item.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect =
            style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(margin, 0, -margin, 0);
        item.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

        const QPalette::ColorGroup group =
            item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        const QPalette::ColorRole role =
            item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
        const int endX = item.fontMetrics.horizontalAdvance(QStringLiteral("00/00/0000    "));
        painter->save();
        painter->setFont(item.font);
        painter->setPen(item.palette.color(group, role));
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text.left(10));
        painter->drawText(textRect.adjusted(endX, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text.right(10));
        painter->restore();
    }
};

void colour(QWidget* widget, const QColor& background, const QColor& text)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
        palette.setColor(role, background);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The window's own caption, font and colours.
void colourWindow(frmMain& w)
{
    w.setWindowTitle(QStringLiteral("Quendry"));
    w.setFont(programFont(8.25));
    QPalette window = w.palette();
    window.setColor(QPalette::Window, grey);
    window.setColor(QPalette::Button, grey);
    window.setColor(QPalette::WindowText, Qt::black);
    // Disabled captions and menu titles in a grey that still reads on the grey background.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        window.setColor(QPalette::Disabled, role, disabledText);
    w.setPalette(window);
    w.centralWidget()->setAutoFillBackground(true);
}

// Lines, frames, the picture and the labels' shapes and fonts.
void shapeControls(frmMain& w)
{
    w.Line1->setFrameShape(QFrame::HLine);
    w.Line1->setFrameShadow(QFrame::Plain);
    w.Line1->setLineWidth(2);
    // The caption sits on the frame's top line, half a line below the top, so the boxes placed inside
    // lie below the line rather than across it.
    for (QGroupBox* frame : {w.Frame1, w.Frame2})
        frame->setStyleSheet(
            QStringLiteral("QGroupBox { margin-top: 0.5em; border: 1px solid rgb(128, 128, 128); }"
                           "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
    // Labels lie beneath the other controls: where a label's rectangle overlaps a box, the box shows whole.
    for (QLabel* label : w.centralWidget()->findChildren<QLabel*>())
        label->lower();

    w.Image1->setPixmap(Emblem());
    w.Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel* centred : {w.Label6, w.lAge, w.Label15})
        centred->setAlignment(Qt::AlignCenter);
    w.Label15->setFont(programFont(13.5, true));
    w.labAge->setFrameStyle(QFrame::Box | QFrame::Plain);
    w.labAge->setLineWidth(1);
}

// How the boxes and lists take what is typed and show what they hold, and their colours.
void dressBoxes(frmMain& w)
{
    auto* rows = new OneLineRows(&w);
    for (QListWidget* list : {w.listParent, w.listSibling, w.listSpouse, w.listDate, w.listChild}) {
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setItemDelegate(list == w.listDate ? new PeriodRows(&w) : rows);
    }

    // Locked: it takes the focus so its text can be selected, but never accepts typing.
    w.tName->setReadOnly(true);
    w.tName->setFont(programFont(9.75));
    colour(w.tName, grey, blue);
    w.cboSex->setStyle(new NarrowArrow(w.cboSex));
    w.cboSex->setLineEdit(new LineBox(w.cboSex));
    // Any text may be typed, but the drop-down list keeps only its two entries.
    w.cboSex->setInsertPolicy(QComboBox::NoInsert);
    // The box stores exactly what was typed or picked: no completion of a typed "f" into "Female".
    w.cboSex->setCompleter(nullptr);
    w.tNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    w.tNote->setTabChangesFocus(true);
    for (QWidget* box : std::initializer_list<QWidget*>{w.listParent, w.cboSex, w.tBornDate, w.tBornPlace,
                                                        w.tDeadDate, w.tDeadPlace, w.listSibling,
                                                        w.listSpouse, w.listDate, w.tNote, w.listChild})
        colour(box, grey, teal);
    colour(w.labAge, grey, teal);
    for (QLabel* label : {w.Label6, w.lAge})
        colour(label, grey, QGuiApplication::palette().color(QPalette::WindowText));
}

} // namespace

void frmMain::createControls()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("view"));
    setCentralWidget(view);

    // The layout table, in reading order: member, object name, caption, place in twips. The controls
    // of the two frames are placed relative to their frame.
    Line1 = control<QFrame>(view, "Line1", {}, {120, 105, 8640, 30});
    cIndividual =
        control<QPushButton>(view, "cIndividual", QStringLiteral("&Individual"), {240, 360, 855, 375});
    Label5 = control<QLabel>(view, "Label5", QStringLiteral("Name"), {480, 360, 855, 255});
    tName = control<LineBox>(view, "tName", {}, {1200, 360, 2415, 360});
    Label12 = control<QLabel>(view, "Label12", QStringLiteral("Parents"), {4560, 360, 735, 255});
    cParents = control<QPushButton>(view, "cParents", QStringLiteral("Add"), {5640, 360, 495, 255});
    cPEdit = control<QPushButton>(view, "cPEdit", QStringLiteral("Edit"), {6120, 360, 495, 255});
    cPDelete = control<QPushButton>(view, "cPDelete", QStringLiteral("Delete"), {6600, 360, 615, 255});
    Image1 = control<QLabel>(view, "Image1", {}, {7440, 360, 1170, 1140});
    Label9 = control<QLabel>(view, "Label9", QStringLiteral("Father"), {3960, 600, 615, 255});
    Label10 = control<QLabel>(view, "Label10", QStringLiteral("Mother"), {3960, 840, 615, 255});
    listParent = control<QListWidget>(view, "listParent", {}, {4560, 600, 2655, 450});
    Label6 = control<QLabel>(view, "Label6", QStringLiteral("Sex"), {840, 840, 495, 255});
    cboSex = control<QComboBox>(view, "cboSex", {}, {1440, 840, 855, 315});
    lAge = control<QLabel>(view, "lAge", QStringLiteral("Age"), {2520, 840, 495, 255});
    labAge = control<QLabel>(view, "labAge", {}, {3120, 840, 375, 255});
    Frame1 = control<QGroupBox>(view, "Frame1", QStringLiteral("Born"), {240, 1200, 3375, 1095});
    Label1 = control<QLabel>(Frame1, "Label1", QStringLiteral("Date"), {240, 240, 375, 255});
    tBornDate = control<LineBox>(Frame1, "tBornDate", {}, {720, 240, 1455, 285});
    Label2 = control<QLabel>(Frame1, "Label2", QStringLiteral("Place"), {240, 600, 495, 255});
    tBornPlace = control<LineBox>(Frame1, "tBornPlace", {}, {720, 600, 2415, 285});
    Frame2 = control<QGroupBox>(view, "Frame2", QStringLiteral("Dead"), {3840, 1200, 3375, 1095});
    Label3 = control<QLabel>(Frame2, "Label3", QStringLiteral("Date"), {240, 240, 375, 255});
    tDeadDate = control<LineBox>(Frame2, "tDeadDate", {}, {720, 240, 1455, 285});
    Label4 = control<QLabel>(Frame2, "Label4", QStringLiteral("Place"), {240, 600, 495, 255});
    tDeadPlace = control<LineBox>(Frame2, "tDeadPlace", {}, {720, 600, 2415, 285});
    Label15 = control<QLabel>(view, "Label15", QStringLiteral("Quendry"), {7440, 1680, 1215, 495});
    Label11 = control<QLabel>(view, "Label11", QStringLiteral("Brothers/Sisters"), {240, 2520, 1215, 255});
    cSibling = control<QPushButton>(view, "cSibling", QStringLiteral("Add"), {2040, 2520, 495, 255});
    cSEdit = control<QPushButton>(view, "cSEdit", QStringLiteral("Edit"), {2520, 2520, 495, 255});
    cBDelete = control<QPushButton>(view, "cBDelete", QStringLiteral("Delete"), {3000, 2520, 615, 255});
    Label13 = control<QLabel>(view, "Label13", QStringLiteral("Spouses"), {3840, 2520, 735, 255});
    cSpouse = control<QPushButton>(view, "cSpouse", QStringLiteral("Add"), {4920, 2520, 495, 255});
    cHEdit = control<QPushButton>(view, "cHEdit", QStringLiteral("Edit"), {5400, 2520, 495, 255});
    cHDelete = control<QPushButton>(view, "cHDelete", QStringLiteral("Delete"), {5880, 2520, 615, 255});
    // The header over listDate: one leading blank, fifteen between the two words.
    Label7 =
        control<QLabel>(view, "Label7", QStringLiteral(" From               To"), {6480, 2520, 1695, 255});
    listSibling = control<QListWidget>(view, "listSibling", {}, {240, 2760, 3375, 1035});
    listSpouse = control<QListWidget>(view, "listSpouse", {}, {3840, 2760, 2655, 645});
    listDate = control<QListWidget>(view, "listDate", {}, {6480, 2760, 2175, 645});
    Label8 = control<QLabel>(view, "Label8", QStringLiteral("Remarks"), {3840, 3480, 735, 255});
    tNote = control<PlainTextBox>(view, "tNote", {}, {3840, 3720, 4815, 1455});
    Label14 = control<QLabel>(view, "Label14", QStringLiteral("Children"), {240, 3960, 735, 255});
    cChild = control<QPushButton>(view, "cChild", QStringLiteral("Add"), {2040, 3960, 495, 255});
    cCEdit = control<QPushButton>(view, "cCEdit", QStringLiteral("Edit"), {2520, 3960, 495, 255});
    cCDelete = control<QPushButton>(view, "cCDelete", QStringLiteral("Delete"), {3000, 3960, 615, 255});
    listChild = control<QListWidget>(view, "listChild", {}, {240, 4200, 3375, 1035});
}

void frmMain::layOut()
{
    colourWindow(*this);
    // The client area is below the menu bar; the controls keep their places when the window is resized.
    resize(twipsToPixels(8895, this), twipsToPixels(5475, this) + menuBar()->sizeHint().height());
    move(twipsToPixels(330, this), twipsToPixels(1200, this));
    shapeControls(*this);
    dressBoxes(*this);
    tabOrder({cIndividual, cParents, cboSex,     tBornDate,  tBornPlace, cSibling,    cChild,
              cSpouse,     tNote,    tDeadDate,  tDeadPlace, tName,      listSibling, listChild,
              listSpouse,  listDate, listParent, cSEdit,     cBDelete,   cPEdit,      cCEdit,
              cCDelete,    cHEdit,   cHDelete,   cPDelete});
}
