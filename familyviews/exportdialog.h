#pragma once

#include "exportoptions.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// What Export GEDCOM asks before the file: the version, and how people who may be alive are written,
// with the rule that says who may be.
class frmExportGedcom : public QDialog
{
    Q_OBJECT
public:
    explicit frmExportGedcom(QWidget* parent);
    ExportOptions options() const;

    QComboBox* cboVersion;
    QComboBox* cboLiving;
    QLabel* labRule;
    QPushButton* cOK;
    QPushButton* cCancel;
};
