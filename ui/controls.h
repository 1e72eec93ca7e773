#pragma once

#include "twips.h"

#include <QString>
#include <QWidget>
#include <initializer_list>

// One row of a window's layout table: a control made on parent with its object name, its caption
// (the text of a label, button or text box, the title of a frame) and its place in twips.
template <class W>
W* control(QWidget* parent, const char* name, const QString& caption, const TwipsRect& place)
{
    W* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    if constexpr (requires { widget->setText(caption); })
        widget->setText(caption);
    else if constexpr (requires { widget->setTitle(caption); })
        widget->setTitle(caption);
    placeInTwips(widget, place);
    return widget;
}

class QHBoxLayout;
class QPushButton;

// The row of a form's OK and Cancel buttons (cOK, cCancel), at its right: OK is pressed by Enter,
// Cancel only when clicked or by Esc.
QHBoxLayout* okCancelRow(QWidget* window, QPushButton*& ok, QPushButton*& cancel);

// Sets the tab order of a window's controls, first to last.
void tabOrder(std::initializer_list<QWidget*> order);
