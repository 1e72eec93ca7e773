// The main window's look: one twips table, captions, colours, fonts and the tab order.
#include "frmmain.h"

#include "fonts.h"
#include "info.h"
#include "textbox.h"
#include "twips.h"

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
#include <QPushButton>
#include <QStyledItemDelegate>

namespace
{

const QColor grey(192, 192, 192);
const QColor teal(0, 128, 128);
const QColor blue(0, 0, 192);
const QColor disabledText(128, 128, 128);

// Rows one line of text high, so that the lists show as many entries as their heights were drawn for
// (the parents list holds exactly its two).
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

} // namespace

void frmMain::layOut()
{
    setWindowTitle(QStringLiteral("Quendry"));
    setFont(programFont(8.25));
    QPalette window = palette();
    window.setColor(QPalette::Window, grey);
    window.setColor(QPalette::Button, grey);
    window.setColor(QPalette::WindowText, Qt::black);
    // Disabled captions and menu titles in a grey that still reads on the grey background.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        window.setColor(QPalette::Disabled, role, disabledText);
    setPalette(window);
    centralWidget()->setAutoFillBackground(true);

    placeInTwips({
        {Line1, 120, 105, 8640, 30},          {cIndividual, 240, 360, 855, 375},
        {Label5, 480, 360, 855, 255},         {tName, 1200, 360, 2415, 360},
        {Label12, 4560, 360, 735, 255},       {cParents, 5640, 360, 495, 255},
        {cPEdit, 6120, 360, 495, 255},        {cPDelete, 6600, 360, 615, 255},
        {Image1, 7440, 360, 1170, 1140},      {Label9, 3960, 600, 615, 255},
        {Label10, 3960, 840, 615, 255},       {listParent, 4560, 600, 2655, 450},
        {Label6, 840, 840, 495, 255},         {cboSex, 1440, 840, 855, 315},
        {lAge, 2520, 840, 495, 255},          {labAge, 3120, 840, 375, 255},
        {Frame1, 240, 1200, 3375, 1095},      {Label1, 240, 240, 375, 255},
        {tBornDate, 720, 240, 1455, 285},     {Label2, 240, 600, 495, 255},
        {tBornPlace, 720, 600, 2415, 285},    {Frame2, 3840, 1200, 3375, 1095},
        {Label3, 240, 240, 375, 255},         {tDeadDate, 720, 240, 1455, 285},
        {Label4, 240, 600, 495, 255},         {tDeadPlace, 720, 600, 2415, 285},
        {Label15, 7440, 1680, 1215, 495},     {Label11, 240, 2520, 1215, 255},
        {cSibling, 2040, 2520, 495, 255},     {cSEdit, 2520, 2520, 495, 255},
        {cBDelete, 3000, 2520, 615, 255},     {Label13, 3840, 2520, 735, 255},
        {cSpouse, 4920, 2520, 495, 255},      {cHEdit, 5400, 2520, 495, 255},
        {cHDelete, 5880, 2520, 615, 255},     {Label7, 6480, 2520, 1695, 255},
        {listSibling, 240, 2760, 3375, 1035}, {listSpouse, 3840, 2760, 2655, 645},
        {listDate, 6480, 2760, 2175, 645},    {Label8, 3840, 3480, 735, 255},
        {tNote, 3840, 3720, 4815, 1455},      {Label14, 240, 3960, 735, 255},
        {cChild, 2040, 3960, 495, 255},       {cCEdit, 2520, 3960, 495, 255},
        {cCDelete, 3000, 3960, 615, 255},     {listChild, 240, 4200, 3375, 1035},
    });
    // The client area is below the menu bar; the controls keep their places when the window is resized.
    resize(twipsToPixels(8895, this), twipsToPixels(5475, this) + menuBar()->sizeHint().height());
    move(twipsToPixels(330, this), twipsToPixels(1200, this));

    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Plain);
    Line1->setLineWidth(2);

    const auto caption = [](auto* control, const char* text) { control->setText(QString::fromLatin1(text)); };
    caption(cIndividual, "&Individual");
    caption(Label5, "Name");
    caption(Label12, "Parents");
    caption(Label9, "Father");
    caption(Label10, "Mother");
    caption(Label6, "Sex");
    caption(lAge, "Age");
    caption(Label1, "Date");
    caption(Label2, "Place");
    caption(Label3, "Date");
    caption(Label4, "Place");
    caption(Label15, "Quendry");
    caption(Label11, "Brothers/Sisters");
    caption(Label13, "Spouses");
    caption(Label7, " From               To");
    caption(Label8, "Remarks");
    caption(Label14, "Children");
    for (QPushButton* add : {cParents, cSibling, cSpouse, cChild})
        caption(add, "Add");
    for (QPushButton* edit : {cPEdit, cSEdit, cHEdit, cCEdit})
        caption(edit, "Edit");
    for (QPushButton* del : {cPDelete, cBDelete, cHDelete, cCDelete})
        caption(del, "Delete");
    Frame1->setTitle(QStringLiteral("Born"));
    Frame2->setTitle(QStringLiteral("Dead"));
    // The caption sits on the frame's top line, half a line below the top, so the boxes placed inside
    // lie below the line rather than across it.
    for (QGroupBox* frame : {Frame1, Frame2})
        frame->setStyleSheet(
            QStringLiteral("QGroupBox { margin-top: 0.5em; border: 1px solid rgb(128, 128, 128); }"
                           "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));

    // Labels lie beneath the other controls, as on the platform the layout was drawn for.
    for (QLabel* label : centralWidget()->findChildren<QLabel*>())
        label->lower();
    auto* rows = new OneLineRows(this);
    for (QListWidget* list : {listParent, listSibling, listSpouse, listDate, listChild}) {
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setItemDelegate(list == listDate ? new PeriodRows(this) : rows);
    }

    Image1->setPixmap(Emblem());
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel* centred : {Label6, lAge, Label15})
        centred->setAlignment(Qt::AlignCenter);
    Label15->setFont(programFont(13.5, true));
    labAge->setFrameStyle(QFrame::Box | QFrame::Plain);
    labAge->setLineWidth(1);

    // Locked: it takes the focus so its text can be selected, but never accepts typing.
    tName->setReadOnly(true);
    tName->setFont(programFont(9.75));
    colour(tName, grey, blue);
    cboSex->setLineEdit(new LineBox(cboSex));
    // Any text may be typed, but the drop-down list keeps only its two entries.
    cboSex->setInsertPolicy(QComboBox::NoInsert);
    // The box stores exactly what was typed or picked: no completion of a typed "f" into "Female".
    cboSex->setCompleter(nullptr);
    tNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tNote->setTabChangesFocus(true);
    for (QWidget* box :
         std::initializer_list<QWidget*>{listParent, cboSex, tBornDate, tBornPlace, tDeadDate, tDeadPlace,
                                         listSibling, listSpouse, listDate, tNote, listChild})
        colour(box, grey, teal);
    colour(labAge, grey, teal);
    for (QLabel* label : {Label6, lAge})
        colour(label, grey, QGuiApplication::palette().color(QPalette::WindowText));

    const std::initializer_list<QWidget*> tabOrder = {
        cIndividual, cParents,   cboSex, tBornDate,   tBornPlace, cSibling,   cChild,   cSpouse,    tNote,
        tDeadDate,   tDeadPlace, tName,  listSibling, listChild,  listSpouse, listDate, listParent, cSEdit,
        cBDelete,    cPEdit,     cCEdit, cCDelete,    cHEdit,     cHDelete,   cPDelete};
    for (auto it = tabOrder.begin(); it + 1 != tabOrder.end(); ++it)
        setTabOrder(*it, *(it + 1));
}
