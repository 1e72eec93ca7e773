// Build tool: writes the emblem as the desktop's icons, PNG files in the usual sizes and an SVG file,
// into a hicolor icon theme folder.
#include "emblem.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

namespace
{

// The emblem is a little wider than high: it sits in the middle of a square icon on a transparent
// ground.
void paintSquare(QPainter& painter, qreal side)
{
    const qreal scale = side / EmblemWidth;
    painter.scale(scale, scale);
    painter.translate(0, (EmblemWidth - EmblemHeight) / 2.0);
    PaintEmblem(painter);
}

bool writePng(const QString& theme, const QString& name, int side)
{
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(side);
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    paintSquare(painter, side);
    painter.end();
    return QDir().mkpath(folder) && icon.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

bool writeSvg(const QString& theme, const QString& name)
{
    const QString folder = theme + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(folder)) return false;
    QSvgGenerator svg;
    svg.setFileName(folder + QLatin1Char('/') + name + QStringLiteral(".svg"));
    svg.setSize(QSize(EmblemWidth, EmblemWidth));
    svg.setViewBox(QRect(0, 0, EmblemWidth, EmblemWidth));
    svg.setTitle(QStringLiteral("Quendry"));
    svg.setDescription(QStringLiteral("Two adults and a child"));
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    paintSquare(painter, EmblemWidth);
    return painter.end();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons HICOLOR_FOLDER ICON_NAME\n");
        return 2;
    }
    const QString theme = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        if (!writePng(theme, name, side)) {
            std::fprintf(stderr, "make_icons: cannot write the %dx%d icon\n", side, side);
            return 1;
        }
    }
    if (!writeSvg(theme, name)) {
        std::fprintf(stderr, "make_icons: cannot write the SVG icon\n");
        return 1;
    }
    return 0;
}
