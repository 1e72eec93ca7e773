#include "fixeddialog.h"

#include "fonts.h"
#include "twips.h"

#include <QKeyEvent>

FixedDialog::FixedDialog(QWidget* over)
    // Title bar with the close box only.
    : QDialog(over, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                        Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setSizeGripEnabled(false);
    setFont(programFont(8.25));
}

void FixedDialog::placeOnScreenInTwips(int left, int top)
{
    // The layouts place the client area, not the frame around it.
    setGeometry(QRect(QPoint(twipsToPixels(left, this), twipsToPixels(top, this)), size()));
}

void FixedDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog closes on Esc; these dialogs close only by their buttons and the close box.
    if (event->matches(QKeySequence::Cancel) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
