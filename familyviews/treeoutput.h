#pragma once

#include <QDate>
#include <QString>
#include <optional>

class QGraphicsScene;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

// The save and print dialogs of the desktop, as an interface so that tests can answer them.
class PictureDesktop
{
public:
    virtual ~PictureDesktop() = default;
    // The path to save the picture to, ending in .png, .svg or .pdf; nullopt when cancelled.
    virtual std::optional<QString> pictureFileName(QWidget* parent) = 0;
    // Lets the user set up the printer; false when cancelled.
    virtual bool setUpPrinter(QWidget* parent, QPrinter& printer) = 0;
};

// QFileDialog and QPrintDialog.
PictureDesktop& desktopPictures();

// Writes the scene as a PNG, SVG or PDF file, chosen by the file's suffix; a PDF is one A4 page in
// landscape, laid out as a printed page. The title names the picture (an SVG's and a PDF's title). The
// file is replaced only once it is complete. False when the file could not be written or the suffix is
// none of the three.
bool SavePicture(QGraphicsScene& scene, const QString& path, const QString& title);
// One A4 page in landscape, on which the whole tree is readable.
void UseTreePage(QPagedPaintDevice& device);
// The scene on one page of the printer under the title, centred and as large as the page allows.
// False when it could not print.
bool PrintPicture(QGraphicsScene& scene, QPrinter& printer, const QString& title);
// "Family tree of John Hartley — 06/15/2026": whose tree it is, and when it was made.
QString TreeTitle(const QString& centre, QDate made);
