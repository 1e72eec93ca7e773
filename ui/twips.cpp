#include "twips.h"

#include <QWidget>
#include <cmath>

int twipsToPixels(int twips, const QWidget* widget)
{
    const int dpi = widget ? widget->logicalDpiX() : 96;
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

void placeInTwips(std::initializer_list<TwipsPlace> table)
{
    for (const TwipsPlace& p : table) {
        const QWidget* ref = p.widget;
        p.widget->setGeometry(twipsToPixels(p.left, ref), twipsToPixels(p.top, ref),
                              twipsToPixels(p.width, ref), twipsToPixels(p.height, ref));
    }
}

void setClientSizeInTwips(QWidget* window, int width, int height)
{
    window->setFixedSize(twipsToPixels(width, window), twipsToPixels(height, window));
}
