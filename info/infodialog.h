#pragma once

#include "fixeddialog.h"

#include <initializer_list>

class QLabel;
class QPushButton;

// What the help and About windows add to a fixed dialog: an OK button, and the close box doing what
// OK does.
class InfoDialog : public FixedDialog
{
    Q_OBJECT
public:
    // Every way of closing the window counts as OK.
    void reject() override;

protected:
    // Client size and place on the screen, in twips.
    InfoDialog(QWidget* parent, const QString& caption, int width, int height, int left, int top);

    QPushButton* addOkButton(const TwipsRect& place);
    QLabel* addLabel(const char* name, const QString& text, const TwipsRect& place);
    // Captions fit whichever sans font the machine provides: a label whose caption would be cut off keeps
    // its place and width, takes a slightly smaller font, and grows downwards where the font is taller.
    static void fitLabels(std::initializer_list<QLabel*> labels);
};
