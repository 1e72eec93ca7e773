/*
 * Puts a finished scene on a file or a printer, and supplies the desktop's dialogs for choosing
 * either. SavePicture picks a writer by suffix and hands it an open QSaveFile; the writer reports
 * success, and only then is the file committed. PDF and print share paintOnPage, so their pages
 * are laid out by the same code. The page layout has to be set on the device before painting
 * begins.
 */
#include "treeoutput.h"

#include "calendar.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>

namespace
{

// A PNG at twice the screen's size is sharp when zoomed, up to a size that still fits in memory.
constexpr qreal PngScale = 2;
constexpr qreal PngLargestSide = 16000;
constexpr qreal TitlePoints = 14;
// pictureFileName cuts the suffix out of the chosen entry, so each entry has to end in a single
// pattern such as "(*.png)".
const QString Filters = QStringLiteral("PNG picture (*.png);;SVG picture (*.svg);;PDF document (*.pdf)");

class Dialogs : public PictureDesktop
{
public:
    std::optional<QString> pictureFileName(QWidget* parent) override
    {
        QString filter;
        QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save as picture"), QString(),
                                                    Filters, &filter);
        if (path.isEmpty()) return std::nullopt;
        const QString suffix = QFileInfo(path).suffix().toLower();
        // Any other suffix is kept as part of the name: "tree.v2" with the PNG filter becomes
        // "tree.v2.png".
        if (suffix != QLatin1String("png") && suffix != QLatin1String("svg") &&
            suffix != QLatin1String("pdf"))
            path += QLatin1Char('.') + filter.section(QStringLiteral("(*."), 1).chopped(1);
        return path;
    }
    bool setUpPrinter(QWidget* parent, QPrinter& printer) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

// The title at the top of the page's printable area, and below it the whole scene, as large as the
// rest of the area allows, keeping its proportions and centred in it.
bool paintOnPage(QGraphicsScene& scene, QPagedPaintDevice& device, const QString& title)
{
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // Only the size is needed, as the painter's origin is already the corner of the printable
    // area.
    const QSizeF page = device.pageLayout().paintRectPixels(device.logicalDpiX()).size();
    QFont font = painter.font();
    font.setPointSizeF(TitlePoints);
    font.setBold(true);
    painter.setFont(font);
    // Measured on the device, since the title is in points and its pixel height depends on the
    // resolution. Twice the height leaves a gap below the title.
    const qreal titleHeight = 2 * QFontMetricsF(font, &device).height();
    painter.drawText(QRectF(0, 0, page.width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop, title);
    const QRectF area(0, titleHeight, page.width(), page.height() - titleHeight);
    // A scene of 800 by 300 in an area of 1000 by 600 becomes 1000 by 375, with 112.5 free above
    // and below.
    const QSizeF size = scene.sceneRect().size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.center() - QPointF(size.width(), size.height()) / 2, size);
    scene.render(&painter, target, scene.sceneRect());
    return painter.end();
}

bool writePng(QGraphicsScene& scene, QSaveFile& file, const QString&)
{
    const QSizeF size = scene.sceneRect().size();
    // A scene 3000 wide is doubled to 6000; one 10000 wide would pass the limit, so it is scaled
    // by 1.6 to 16000.
    const qreal scale = std::min(PngScale, PngLargestSide / std::max(size.width(), size.height()));
    QImage image((size * scale).toSize(), QImage::Format_RGB32);
    // The image is null when its memory cannot be had, and also when the scene is empty and the
    // size is zero.
    if (image.isNull()) return false;
    // A new QImage holds undefined pixels, so it has to be filled before the scene is drawn over
    // it.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(image.rect()), scene.sceneRect());
    painter.end();
    return image.save(&file, "PNG");
}

bool writeSvg(QGraphicsScene& scene, QSaveFile& file, const QString& title)
{
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setTitle(title);
    svg.setSize(scene.sceneRect().size().toSize());
    // The size above is rounded to whole pixels; the view box keeps the exact one. Both it and the
    // target start at 0,0, wherever the scene's own rectangle begins.
    svg.setViewBox(QRectF(QPointF(0, 0), scene.sceneRect().size()));
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    scene.render(&painter, QRectF(QPointF(0, 0), scene.sceneRect().size()), scene.sceneRect());
    return painter.end();
}

bool writePdf(QGraphicsScene& scene, QSaveFile& file, const QString& title)
{
    QPdfWriter pdf(&file);
    pdf.setTitle(title);
    // Must come before paintOnPage, which reads the layout and starts the first page.
    UseTreePage(pdf);
    return paintOnPage(scene, pdf, title);
}

} // namespace

PictureDesktop& desktopPictures()
{
    static Dialogs dialogs;
    return dialogs;
}

void UseTreePage(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

bool SavePicture(QGraphicsScene& scene, const QString& path, const QString& title)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Stays null for an unknown suffix, which is refused before any file is opened.
    bool (*write)(QGraphicsScene&, QSaveFile&, const QString&) = nullptr;
    if (suffix == QLatin1String("png")) write = writePng;
    if (suffix == QLatin1String("svg")) write = writeSvg;
    if (suffix == QLatin1String("pdf")) write = writePdf;
    if (!write) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // A writer may finish painting although the device failed underneath, so the file's own error
    // is checked as well. Cancelling leaves an existing file at the path as it was.
    if (!write(scene, file, title) || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool PrintPicture(QGraphicsScene& scene, QPrinter& printer, const QString& title)
{
    // The page layout is the one the printer already has; it is not set here.
    printer.setDocName(title);
    return paintOnPage(scene, printer, title);
}

QString TreeTitle(const QString& centre, QDate made)
{
    // Both values go in through one arg call, so a "%2" within the name is not taken for the
    // date's place.
    return QStringLiteral("Family tree of %1 \u2014 %2").arg(centre, FormatDate(made));
}
