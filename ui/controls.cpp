/*
 * Builds the OK and Cancel row and chains controls for tabbing; the buttons belong to the window,
 * but the returned layout has no parent until the caller adds it to one.
 */
#include "controls.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* okCancelRow(QWidget* window, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(QStringLiteral("OK"), window);
    ok->setObjectName(QStringLiteral("cOK"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), window);
    cancel->setObjectName(QStringLiteral("cCancel"));
    // In a QDialog, Cancel would otherwise become the default on taking the focus, and Enter would
    // press it.
    cancel->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void tabOrder(std::initializer_list<QWidget*> order)
{
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
        // Links neighbours pairwise: {a, b, c} gives a to b, then b to c.
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}
