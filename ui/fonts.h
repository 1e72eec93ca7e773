#pragma once

#include <QFont>

// The program's font: "MS Sans Serif" where it is installed, elsewhere the nearest sans font of about
// its width, so that captions fit their controls' twips sizes.
QFont programFont(qreal points, bool bold = false);
