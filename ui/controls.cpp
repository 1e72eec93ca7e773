/*
 * Links neighbours pair by pair: A, B, C gives A-B, then B-C.
 */
#include "controls.h"

void tabOrder(std::initializer_list<QWidget*> order)
{
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}
