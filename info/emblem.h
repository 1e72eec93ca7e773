#pragma once

#include <QColor>
#include <QImage>

// The program's emblem as a 78 x 76 picture in 256 colours: two adults, blue on the left and red on
// the right, with a smaller yellow figure in front of them, on grey.
QImage EmblemImage();

// The figures' colours, dark and light; the family windows draw the sexes in them.
QColor EmblemBlue();
QColor EmblemBlueLight();
QColor EmblemRed();
QColor EmblemRedLight();
