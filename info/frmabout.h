#pragma once

#include "infodialog.h"

// The About window: the program's name, its version and its emblem.
class frmAbout : public InfoDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent);

    QLabel* Image1; // the emblem
    QLabel* Label1; // the program's name
    QLabel* Label3; // "For Windows"
    QLabel* Label2; // the version
    QPushButton* cOK;
};
