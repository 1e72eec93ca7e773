/*
 * Renders a scene's sceneRect to a PNG, SVG or PDF file or to a printer page. SavePicture picks
 * the writer from the path's suffix and hands it an open QSaveFile; the file at the path changes
 * only when the final commit succeeds. PDF and printer share paintOnPage, which takes the page
 * layout as it finds it, so the layout has to be set beforehand.
 */
#include "treeoutput.h"

#include <QFileDialog>
#include <QFileInfo>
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
        // A name without one of the three suffixes gets that of the chosen filter: "smith.old"
        // with "SVG picture (*.svg)" splits to "svg)", loses the bracket and becomes
        // "smith.old.svg".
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

// The whole scene into the page's printable area, keeping its proportions.
bool paintOnPage(QGraphicsScene& scene, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // The painter's origin is already the corner of the printable area, so only the size of this
    // rectangle is used.
    const QRectF page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    scene.render(&painter, QRectF(0, 0, page.width(), page.height()), scene.sceneRect());
    return painter.end();
}

bool writePng(QGraphicsScene& scene, QSaveFile& file)
{
    const QSizeF size = scene.sceneRect().size();
    // The longer side decides: a scene 5000 wide is doubled to 10000 pixels, one 10000 wide is
    // scaled by 1.6 to stay at 16000.
    const qreal scale = std::min(PngScale, PngLargestSide / std::max(size.width(), size.height()));
    QImage image((size * scale).toSize(), QImage::Format_RGB32);
    if (image.isNull()) return false;
    // A new QImage holds undefined pixels, so the background has to be filled before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(image.rect()), scene.sceneRect());
    painter.end();
    return image.save(&file, "PNG");
}

bool writeSvg(QGraphicsScene& scene, QSaveFile& file)
{
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setTitle(QStringLiteral("Family tree"));
    svg.setSize(scene.sceneRect().size().toSize());
    // The view box starts at 0, 0 with the scene's own size, as does the target of render, so a
    // scene that begins at negative coordinates is moved into view without scaling.
    svg.setViewBox(QRectF(QPointF(0, 0), scene.sceneRect().size()));
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    scene.render(&painter, QRectF(QPointF(0, 0), scene.sceneRect().size()), scene.sceneRect());
    return painter.end();
}

bool writePdf(QGraphicsScene& scene, QSaveFile& file)
{
    QPdfWriter pdf(&file);
    pdf.setTitle(QStringLiteral("Family tree"));
    // Has to come before the painter begins, or the first page keeps the default layout.
    UseTreePage(pdf);
    return paintOnPage(scene, pdf);
}

} // namespace

PictureDesktop& desktopPictures()
{
    static Dialogs dialogs;
    return dialogs;
}

void UseTreePage(QPagedPaintDevice& device)
{
    // The margins leave 277 by 190 mm of the sheet's 297 by 210.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

bool SavePicture(QGraphicsScene& scene, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    bool (*write)(QGraphicsScene&, QSaveFile&) = nullptr;
    if (suffix == QLatin1String("png")) write = writePng;
    if (suffix == QLatin1String("svg")) write = writeSvg;
    if (suffix == QLatin1String("pdf")) write = writePdf;
    // An unknown suffix ends here, before any file is opened.
    if (!write) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // A writer can succeed while the device under it failed, so the file's own error counts too.
    if (!write(scene, file) || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool PrintPicture(QGraphicsScene& scene, QPrinter& printer)
{
    return paintOnPage(scene, printer);
}
