#include "treebox.h"

#include "emblem.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

namespace
{

constexpr qreal Padding = 6;
constexpr qreal MarkSize = 13;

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
    if (!person.hasRecord) return TreeBox::Look::Unrecorded;
    if (person.sex == QStringLiteral("Male")) return TreeBox::Look::Male;
    if (person.sex == QStringLiteral("Female")) return TreeBox::Look::Female;
    return TreeBox::Look::Neutral;
}

QColor mixedWithWhite(const QColor& colour, qreal share)
{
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

TreeBox::TreeBox(TreePerson person, int generation, QString period)
    : m_person(std::move(person)), m_generation(generation), m_period(std::move(period)),
      m_look(lookOf(m_person))
{
    if (m_person.hasRecord) m_years = LifeYears(m_person);
    m_shownName =
        QFontMetricsF(nameFont()).elidedText(m_person.name, Qt::ElideRight, Width - 2 * Padding - MarkSize);
    QStringList tip{m_person.name};
    if (!m_person.hasRecord) tip << QStringLiteral("No record bears this name.");
    tip << m_person.disagreements;
    setToolTip(tip.join(QLatin1Char('\n')));
}

void TreeBox::setCurrent(bool current)
{
    m_current = current;
    update();
}

QRectF TreeBox::boundingRect() const
{
    return QRectF(-Width / 2 - 3, -3, Width + 6, Height + 6);
}

void TreeBox::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget)
{
    const QRectF box(-Width / 2, 0, Width, Height);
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

    QStringList details;
    if (!m_years.isEmpty()) details << m_years;
    if (!m_period.isEmpty()) details << m_period;
    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF detailMetrics(detailFont());
    const qreal textHeight = nameMetrics.height() + details.size() * detailMetrics.height();
    qreal y = (Height - textHeight) / 2;
    const QRectF textArea(box.left() + Padding, 0, box.width() - 2 * Padding, 0);
    painter->setPen(Qt::black);
    painter->setFont(nameFont());
    painter->drawText(QRectF(textArea.left(), y, textArea.width(), nameMetrics.height()), Qt::AlignCenter,
                      m_shownName);
    y += nameMetrics.height();
    painter->setFont(detailFont());
    for (const QString& line : details) {
        painter->drawText(QRectF(textArea.left(), y, textArea.width(), detailMetrics.height()),
                          Qt::AlignCenter, line);
        y += detailMetrics.height();
    }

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
