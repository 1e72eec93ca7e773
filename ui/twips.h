#pragma once

#include <QRect>
#include <initializer_list>

class QWidget;

// Window layouts are given in twips: 1440 to the inch, so 15 to a pixel at 96 dpi.
int twipsToPixels(int twips, const QWidget* widget);

struct TwipsPlace {
    QWidget* widget;
    int left;
    int top;
    int width;
    int height;
};

// Places each control of one window's layout table, relative to its parent widget.
void placeInTwips(std::initializer_list<TwipsPlace> table);
// Fixes a window's client area to the given size in twips.
void setClientSizeInTwips(QWidget* window, int width, int height);
