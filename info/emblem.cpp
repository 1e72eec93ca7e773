#include "emblem.h"
#include "info.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace
{

const QColor kGround(192, 192, 192);
const QColor kShadow(150, 150, 150);
const QColor kOutline(28, 28, 44);
const QColor kBlue(0, 0, 192);
const QColor kBlueLight(90, 120, 240);
const QColor kRed(192, 0, 0);
const QColor kRedLight(240, 90, 80);
const QColor kYellow(240, 196, 0);
const QColor kYellowLight(255, 240, 130);

QRgb blend(const QColor& a, const QColor& b, double t)
{
    return qRgb(qRound(a.red() + (b.red() - a.red()) * t), qRound(a.green() + (b.green() - a.green()) * t),
                qRound(a.blue() + (b.blue() - a.blue()) * t));
}

// The drawing's colours, the blends between them that smooth edges pick, and a grey ramp filling the
// rest of the 256 entries.
QList<QRgb> emblemColours()
{
    const QColor keys[] = {kGround, kShadow,   kOutline, kBlue,       kBlueLight,
                           kRed,    kRedLight, kYellow,  kYellowLight};
    QList<QRgb> table;
    for (const QColor& key : keys)
        table.append(key.rgb());
    for (size_t i = 0; i < std::size(keys); ++i)
        for (size_t j = i + 1; j < std::size(keys); ++j)
            for (double t : {0.25, 0.5, 0.75})
                table.append(blend(keys[i], keys[j], t));
    const int ramp = 256 - static_cast<int>(table.size());
    for (int k = 0; k < ramp; ++k) {
        const int level = k * 255 / (ramp - 1);
        table.append(qRgb(level, level, level));
    }
    return table;
}

QPainterPath roundedBox(qreal left, qreal top, qreal width, qreal height, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(left, top, width, height), radius, radius);
    return path;
}

// Where a figure's arms hang beside its torso and where its legs stand.
struct Limbs {
    qreal armsApart; // from the figure's middle to the inner side of each arm
    qreal armWidth;
    qreal armTop;
    qreal armLength;
    qreal legGap;
    qreal legWidth;
    qreal legTop;
    qreal feet;
};

QList<QPainterPath> limbs(qreal x, const Limbs& l)
{
    const qreal legHeight = l.feet - l.legTop;
    return {roundedBox(x - l.armsApart - l.armWidth, l.armTop, l.armWidth, l.armLength, l.armWidth / 2),
            roundedBox(x + l.armsApart, l.armTop, l.armWidth, l.armLength, l.armWidth / 2),
            roundedBox(x - l.legGap / 2 - l.legWidth, l.legTop, l.legWidth, legHeight, l.legWidth / 2.2),
            roundedBox(x + l.legGap / 2, l.legTop, l.legWidth, legHeight, l.legWidth / 2.2)};
}

QPainterPath dress(qreal x)
{
    QPainterPath path;
    path.moveTo(x - 8, 29);
    path.quadTo(x - 8, 23, x - 2, 23);
    path.lineTo(x + 2, 23);
    path.quadTo(x + 8, 23, x + 8, 29);
    path.lineTo(x + 13, 56);
    path.lineTo(x - 13, 56);
    path.closeSubpath();
    return path;
}

// A pictogram figure: arms and legs behind the torso, the head on top, each part outlined so that the
// parts stay apart at this small size.
struct Figure {
    QList<QPainterPath> limbs;
    QPainterPath torso;
    QPointF head;
    qreal headRadius;
    QColor colour;
    QColor light;
};

void drawFigure(QPainter& painter, const Figure& figure)
{
    painter.setPen(QPen(kOutline, 1.2));
    painter.setBrush(figure.colour);
    for (const QPainterPath& limb : figure.limbs)
        painter.drawPath(limb);
    painter.drawPath(figure.torso);
    painter.drawEllipse(figure.head, figure.headRadius, figure.headRadius);
    // A highlight on the upper left of torso and head gives the flat shapes some depth.
    painter.setPen(Qt::NoPen);
    painter.setBrush(figure.light);
    const QRectF box = figure.torso.boundingRect();
    painter.drawRoundedRect(QRectF(box.left() + 3, box.top() + 3, 3.5, box.height() * 0.4), 1.75, 1.75);
    const qreal glint = figure.headRadius * 0.35;
    painter.drawEllipse(figure.head - QPointF(glint, glint), glint, glint);
}

} // namespace

QColor EmblemBlue()
{
    return kBlue;
}

QColor EmblemBlueLight()
{
    return kBlueLight;
}

QColor EmblemRed()
{
    return kRed;
}

QColor EmblemRedLight()
{
    return kRedLight;
}

void PaintEmblem(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kShadow);
    painter.drawEllipse(QRectF(6, 66, 66, 8));

    // Back to front: the two adults, then the child standing before them.
    const Figure figures[] = {
        {limbs(24, {9, 6, 24, 24, 3, 7, 46, 71}),
         roundedBox(14, 23, 20, 27, 6),
         {24, 13},
         8,
         kBlue,
         kBlueLight},
        {limbs(54, {8.5, 5.5, 25, 22, 1, 6, 52, 71}), dress(54), {54, 14}, 7.5, kRed, kRedLight},
        {limbs(39, {6, 4.5, 49, 12, 1, 5, 59, 72}),
         roundedBox(32, 48, 14, 14, 4),
         {39, 41},
         6,
         kYellow,
         kYellowLight},
    };
    for (const Figure& figure : figures)
        drawFigure(painter, figure);
}

QImage EmblemImage()
{
    QImage canvas(EmblemWidth, EmblemHeight, QImage::Format_RGB32);
    canvas.fill(kGround);
    QPainter painter(&canvas);
    PaintEmblem(painter);
    painter.end();

    return canvas.convertToFormat(QImage::Format_Indexed8, emblemColours());
}

QPixmap Emblem()
{
    return QPixmap::fromImage(EmblemImage());
}
