#pragma once

#include "controls.h"

#include <QDialog>
#include <QString>

// What every dialog of the program shares: a fixed dialog frame with the close box and no task-bar
// entry, the program's font, no Enter default and no Esc cancel.
class FixedDialog : public QDialog
{
    Q_OBJECT
protected:
    // Owned by the window beneath, which keeps it off the task bar.
    explicit FixedDialog(QWidget* over);

    // Places the top left corner of the window's client area on the screen, in twips.
    void placeOnScreenInTwips(int left, int top);

    // One row of the dialog's layout table (::control). A button never becomes an Enter default: a
    // QDialog would make it one as soon as it shows or takes the focus.
    template <class W> W* control(const char* name, const QString& caption, const TwipsRect& place)
    {
        W* widget = ::control<W>(this, name, caption, place);
        if constexpr (requires { widget->setAutoDefault(false); }) widget->setAutoDefault(false);
        return widget;
    }

    void keyPressEvent(QKeyEvent* event) override;
};
