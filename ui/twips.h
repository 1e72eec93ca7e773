#pragma once

#include <QRect>

class QWidget;

// Window layouts are given in twips: 1440 to the inch, so 15 to a pixel at 96 dpi.
int twipsToPixels(int twips, const QWidget* widget);

// A control's place in a layout table, in twips, relative to its parent widget.
struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

void placeInTwips(QWidget* widget, const TwipsRect& place);
// Fixes a window's client area to the given size in twips.
void setClientSizeInTwips(QWidget* window, int width, int height);
