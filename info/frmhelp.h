#pragma once

#include "infodialog.h"

class QPlainTextEdit;

// The help window: the user's guide in a locked box the user can scroll and select in.
class frmHelp : public InfoDialog
{
    Q_OBJECT
public:
    explicit frmHelp(QWidget* parent);

    QLabel* Label1;        // the heading
    QPlainTextEdit* Text1; // the guide
    QPushButton* cOK;
};
