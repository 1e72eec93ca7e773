#pragma once

#include "infodialog.h"

// The About window: the program's name, its version and its emblem.
class frmAbout : public InfoDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent);

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label2;
    QPushButton* cOK;
};
