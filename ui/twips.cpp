/*
 * Converts twip layouts to pixels at each widget's horizontal DPI, then applies them.
 */
#include "twips.h"

#include <QWidget>
#include <cmath>

int twipsToPixels(int twips, const QWidget* widget)
{
    const int dpi = widget ? widget->logicalDpiX() : 96;
    // Rounds to nearest: 100 twips at 96 dpi is 6.67, giving 7.
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

void placeInTwips(QWidget* widget, const TwipsRect& place)
{
    widget->setGeometry(twipsToPixels(place.left, widget), twipsToPixels(place.top, widget),
                        twipsToPixels(place.width, widget), twipsToPixels(place.height, widget));
}

void setClientSizeInTwips(QWidget* window, int width, int height)
{
    // Fixed size, so users can't resize it.
    window->setFixedSize(twipsToPixels(width, window), twipsToPixels(height, window));
}
