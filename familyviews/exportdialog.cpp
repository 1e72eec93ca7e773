/*
 * Asks for the GEDCOM version and the treatment of people who may be alive, and hands both back as
 * ExportOptions. Each item of the two combo boxes carries its enum value as data, which options()
 * casts back, so captions can be reworded freely. The dialog itself writes no file; OK and Cancel
 * only set its result.
 */
#include "exportdialog.h"

#include "living.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmExportGedcom::frmExportGedcom(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExportGedcom"));
    setWindowTitle(QStringLiteral("Export GEDCOM"));
    cboVersion = new QComboBox(this);
    cboVersion->setObjectName(QStringLiteral("cboVersion"));
    // A combo box selects the first item it is given, so the order sets the defaults: 5.5.1 here,
    // and living people included below.
    cboVersion->addItem(QStringLiteral("GEDCOM 5.5.1"), static_cast<int>(GedcomVersion::V551));
    cboVersion->addItem(QStringLiteral("GEDCOM 7.0"), static_cast<int>(GedcomVersion::V70));
    cboLiving = new QComboBox(this);
    cboLiving->setObjectName(QStringLiteral("cboLiving"));
    cboLiving->addItem(QStringLiteral("Include them"), static_cast<int>(LivingPrivacy::Include));
    cboLiving->addItem(QStringLiteral("Write each as \"Living\" with the surname only"),
                       static_cast<int>(LivingPrivacy::Surname));
    cboLiving->addItem(QStringLiteral("Write the name only"), static_cast<int>(LivingPrivacy::Name));
    cboLiving->addItem(QStringLiteral("Leave them out"), static_cast<int>(LivingPrivacy::Omit));
    labRule = new QLabel(LivingRuleText() +
                             QStringLiteral(" Unless they are included, nothing else of them is written: no dates, "
                                            "places, remarks, notes, sources or lines kept from an import."),
                         this);
    labRule->setObjectName(QStringLiteral("labRule"));
    labRule->setWordWrap(true);
    // Keeps the long rule wrapped over several lines instead of stretching the dialog.
    labRule->setMaximumWidth(460);
    cOK = new QPushButton(QStringLiteral("OK"), this);
    cOK->setObjectName(QStringLiteral("cOK"));
    cCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cCancel->setObjectName(QStringLiteral("cCancel"));
    auto* form = new QFormLayout;
    // The form makes each box the buddy of its label, so Alt with the marked letter moves to the
    // box.
    form->addRow(QStringLiteral("&Version:"), cboVersion);
    form->addRow(QStringLiteral("People who may be &alive:"), cboLiving);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cOK);
    buttons->addWidget(cCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(labRule);
    layout->addLayout(buttons);
    cOK->setDefault(true);
    connect(cOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cCancel, &QPushButton::clicked, this, &QDialog::reject);
}

ExportOptions frmExportGedcom::options() const
{
    // The casts hold as long as each item is added with a value of the matching enum.
    return {static_cast<GedcomVersion>(cboVersion->currentData().toInt()),
            static_cast<LivingPrivacy>(cboLiving->currentData().toInt())};
}
