/*
 * Turns a person into a graphics item that paints itself, and paints a dotted placeholder of the
 * same size. The constructor of the person's box does the text work once: it picks the look,
 * derives the years, works out how many name rows fit, wraps the name and builds the tooltip.
 * paint() then stacks the stored rows, so both must measure with the same two fonts. After
 * construction the texts stay fixed, and only the flags for the centre and the keyboard change.
 */
#include "treebox.h"

#include "calendar.h"
#include "emblem.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace
{

constexpr qreal Padding = 5;
constexpr qreal VerticalPadding = 4;
constexpr qreal MarkSize = 13;
constexpr int MostNameLines = 3;

// Sizes in pixels of the scene, not points: a picture or a page scales the scene, and a point size would
// be scaled once more by the resolution of the page.
QFont nameFont()
{
    QFont font;
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

QFont detailFont()
{
    QFont font;
    font.setPixelSize(11);
    return font;
}

TreeBox::Look lookOf(const TreePerson& person)
{
    // The record is checked first, so a sex given for a person without one has no effect. The
    // match is exact: "male" or an empty text gives Neutral.
    if (!person.hasRecord) return TreeBox::Look::Unrecorded;
    if (person.sex == QStringLiteral("Male")) return TreeBox::Look::Male;
    if (person.sex == QStringLiteral("Female")) return TreeBox::Look::Female;
    return TreeBox::Look::Neutral;
}

struct Wrapped {
    QStringList lines;
    // The text that the lines show, as one: ended in an ellipsis when the text does not fit.
    QString shown;
};

// The text in at most `most` lines of `width`, broken between words where it can.
Wrapped wrapped(const QString& text, const QFont& font, qreal width, int most)
{
    const QFontMetricsF metrics(font);
    // A text that fits stays one line; this covers the empty text too, which gives one empty line.
    if (metrics.horizontalAdvance(text) <= width) return {{text}, text};
    Wrapped result;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int start = 0;
    // Lays out every line but the last, which has to take whatever is left. With most = 3 up to
    // two lines come from the layout; with most = 1 none do, and the whole text goes to the
    // elision below.
    while (result.lines.size() < most - 1) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength());
        // The line drops the space it was broken at, so that it centres properly, while shown
        // keeps it and still reads as one text.
        result.lines << part.trimmed();
        result.shown += part;
        start = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // elidedText returns a rest that fits unchanged, so the ellipsis appears only when the rest is
    // too wide. When the layout has used up the text, start equals its size and no empty line is
    // added.
    if (start < text.size()) {
        const QString rest = metrics.elidedText(text.mid(start), Qt::ElideRight, width);
        result.lines << rest.trimmed();
        result.shown += rest;
    }
    return result;
}

QColor mixedWithWhite(const QColor& colour, qreal share)
{
    // Each channel moves towards 1: at a share of 0.25, a channel of 0.2 becomes 1 - 0.8 * 0.25 =
    // 0.8.
    return QColor::fromRgbF(1 - (1 - colour.redF()) * share, 1 - (1 - colour.greenF()) * share,
                            1 - (1 - colour.blueF()) * share);
}

} // namespace

QString LifeYears(const TreePerson& person)
{
    const auto& born = person.birthYear;
    const auto& died = person.deathYear;
    if (born && died) return QStringLiteral("%1\u2013%2").arg(*born).arg(*died);
    if (born) return QStringLiteral("b. %1").arg(*born);
    if (died) return QStringLiteral("d. %1").arg(*died);
    return QString();
}

QString MarriageYears(const QString& period)
{
    // The halves are the first and the last ten characters, as the record view writes them.
    const std::optional<QDate> start = ParseDate(period.left(10).trimmed());
    // Positions matter, not separators: a blank start has to be padded to ten characters. Ten
    // spaces and then a date in 1890 give "m. until 1890"; a period of ten characters or fewer has
    // an empty second half.
    const std::optional<QDate> end = ParseDate(period.mid(10).trimmed());
    if (start && end) return QStringLiteral("m. %1\u2013%2").arg(start->year()).arg(end->year());
    if (start) return QStringLiteral("m. %1").arg(start->year());
    if (end) return QStringLiteral("m. until %1").arg(end->year());
    return QString();
}

// Members are initialised in the order the class declares them, so m_person and m_period must stay
// declared before m_look and m_marriage, which are computed from them.
TreeBox::TreeBox(TreePerson person, int generation, QString period)
    : m_person(std::move(person)), m_generation(generation), m_period(std::move(period)),
      m_marriage(MarriageYears(m_period)), m_look(lookOf(m_person))
{
    if (m_person.hasRecord) m_years = LifeYears(m_person);
    if (!m_years.isEmpty()) m_detailLines << m_years;
    if (!m_marriage.isEmpty()) m_detailLines << m_marriage;
    // The details get their rows first and the name takes what remains. If a detail row measured
    // 13 and a name row 15, two details would leave 76 - 8 - 26 = 42, so two name lines; without
    // details, 68 would hold four, cut to three. The clamp keeps one line even when none fits.
    const qreal room =
        Height - 2 * VerticalPadding - m_detailLines.size() * QFontMetricsF(detailFont()).height();
    const int nameLines =
        std::clamp(static_cast<int>(std::floor(room / QFontMetricsF(nameFont()).height())), 1, MostNameLines);
    // Lines wrap at 120 - 10 - 13 = 97, narrower than the 110 in which paint() centres them.
    Wrapped name = wrapped(m_person.name, nameFont(), Width - 2 * Padding - MarkSize, nameLines);
    m_nameLines = std::move(name.lines);
    m_shownName = std::move(name.shown);
    QStringList tip{m_person.name};
    // The box shows the years only; the dates are a hover away.
    if (!m_marriage.isEmpty()) {
        // The halves go into the tooltip as written, not as parsed dates.
        const QString from = m_period.left(10).trimmed();
        const QString to = m_period.mid(10).trimmed();
        tip << QStringLiteral("Married: %1")
                   .arg(from.isEmpty() ? QStringLiteral("until ") + to
                        : to.isEmpty() ? from
                                       : QStringLiteral("%1 \u2013 %2").arg(from, to));
    }
    if (!m_person.hasRecord) tip << QStringLiteral("No record bears this name.");
    tip << m_person.disagreements;
    setToolTip(tip.join(QLatin1Char('\n')));
}

void TreeBox::setCurrent(bool current)
{
    m_current = current;
    // The flag changes what paint() draws but not boundingRect(), so a repaint is enough.
    update();
}

QRectF TreeBox::boundingRect() const
{
    // The item's origin is the middle of the box's top edge: the box spans x from -60 to 60 and y
    // from 0 to 76. The 3 added on each side leaves room for the outline, half of which lies
    // outside the box.
    return QRectF(-Width / 2 - 3, -3, Width + 6, Height + 6);
}

void TreeBox::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget)
{
    const QRectF box(-Width / 2, 0, Width, Height);
    // These greys serve Neutral as they are; Unrecorded keeps the outline and replaces the fill.
    QColor outline(60, 60, 60);
    QColor fill(238, 238, 238);
    switch (m_look) {
    case Look::Male:
        outline = EmblemBlue();
        fill = mixedWithWhite(EmblemBlueLight(), 0.25);
        break;
    case Look::Female:
        outline = EmblemRed();
        fill = mixedWithWhite(EmblemRedLight(), 0.25);
        break;
    case Look::Neutral:
        break;
    case Look::Unrecorded:
        fill = Qt::white;
        break;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(outline, m_centre ? 3 : 1.5, m_look == Look::Unrecorded ? Qt::DashLine : Qt::SolidLine);
    painter->setPen(pen);
    painter->setBrush(fill);
    painter->drawRoundedRect(box, 5, 5);
    // Only the window shows where the keyboard is; a picture or a page has no keyboard.
    if (m_current && widget) {
        painter->setPen(QPen(widget->palette().highlight().color(), 2.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box.adjusted(-2.5, -2.5, 2.5, 2.5), 6, 6);
    }

    const qreal nameHeight = QFontMetricsF(nameFont()).height();
    const qreal detailHeight = QFontMetricsF(detailFont()).height();
    // Centres the block of name and details vertically, whatever its number of rows.
    qreal y = (Height - m_nameLines.size() * nameHeight - m_detailLines.size() * detailHeight) / 2;
    // A page measures text a little differently from the screen; a line that fits on the screen is
    // drawn whole there as well.
    const auto drawLines = [&](const QStringList& lines, const QFont& font, qreal height) {
        painter->setFont(font);
        for (const QString& line : lines) {
            painter->drawText(QRectF(box.left() + Padding, y, box.width() - 2 * Padding, height),
                              Qt::AlignCenter | Qt::TextDontClip, line);
            // Both calls below advance the same y, so the details start where the name ended, and
            // the name has to be drawn first.
            y += height;
        }
    };
    painter->setPen(Qt::black);
    drawLines(m_nameLines, nameFont(), nameHeight);
    drawLines(m_detailLines, detailFont(), detailHeight);

    if (marked()) {
        const QRectF mark(box.right() - MarkSize - 3, box.top() + 3, MarkSize, MarkSize);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(230, 150, 0));
        painter->drawEllipse(mark);
        QFont markFont = detailFont();
        markFont.setBold(true);
        painter->setFont(markFont);
        painter->setPen(Qt::white);
        painter->drawText(mark, Qt::AlignCenter, QStringLiteral("!"));
    }
}

// The action is only pointed to and not deleted here, so it must outlive the item.
EmptyPlace::EmptyPlace(QAction* command, QString text) : m_command(command), m_text(std::move(text))
{
    setToolTip(m_text);
    setCursor(Qt::PointingHandCursor);
}

QRectF EmptyPlace::boundingRect() const
{
    return QRectF(-TreeBox::Width / 2, 0, TreeBox::Width, TreeBox::Height);
}

void EmptyPlace::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Drawn 1 inside the bounds, so that the outer half of the 1.2 wide pen, 0.6, stays within
    // them.
    const QRectF box = boundingRect().adjusted(1, 1, -1, -1);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(150, 150, 150), 1.2, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(box, 5, 5);
    painter->setPen(QColor(110, 110, 110));
    painter->drawText(box, Qt::AlignCenter | Qt::TextWordWrap, m_text);
}
