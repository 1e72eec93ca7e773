#pragma once

#include <QColor>
#include <QImage>

class QPainter;

constexpr int EmblemWidth = 78;
constexpr int EmblemHeight = 76;

// The three figures and their shadow, without the grey ground, in a box of EmblemWidth x EmblemHeight
// from the painter's origin: the same drawing for the window picture and for the desktop's icons.
void PaintEmblem(QPainter& painter);

// The program's emblem as a 78 x 76 picture in 256 colours: two adults, blue on the left and red on
// the right, with a smaller yellow figure in front of them, on grey.
QImage EmblemImage();

// The figures' colours, dark and light; the family windows draw the sexes in them.
QColor EmblemBlue();
QColor EmblemBlueLight();
QColor EmblemRed();
QColor EmblemRedLight();
