/*
 * Asks for a new name for the current record and carries the rename out. The rowid is taken when
 * the dialog is built, and cOK_Click() has CheckRename() judge the name before RenameIndividual()
 * runs. A refused name leaves the dialog open for another try; only a finished rename accepts it,
 * and that result makes ShowRename() refresh the record view.
 */
#include "renamedialog.h"

#include "family.h"
#include "familycheckwindow.h"
#include "frmmain.h"
#include "rename.h"
#include "textbox.h"
#include "workprogress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

const QString Title = QStringLiteral("Rename individual");

} // namespace

frmRename::frmRename(frmMain& main) : QDialog(&main), m_main(main), m_rowid(IndividualSet->Bookmark())
{
    setObjectName(QStringLiteral("frmRename"));
    setWindowTitle(Title);
    setSizeGripEnabled(true);
    labName = new QLabel(QStringLiteral("&New name:"), this);
    labName->setObjectName(QStringLiteral("labName"));
    tNewName = new TextBox(this);
    tNewName->setObjectName(QStringLiteral("tNewName"));
    tNewName->setMinimumWidth(360);
    showText(tNewName, IndividualSet->Value(QStringLiteral("Name")).value_or(QString()));
    tNewName->selectAll();
    labName->setBuddy(tNewName);
    cOK = new QPushButton(QStringLiteral("OK"), this);
    cOK->setObjectName(QStringLiteral("cOK"));
    cOK->setDefault(true);
    cCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cCancel->setObjectName(QStringLiteral("cCancel"));
    // Without autoDefault, Cancel does not become the default when it takes the focus, so Enter
    // still means OK there.
    cCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cOK);
    buttons->addWidget(cCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labName);
    layout->addWidget(tNewName);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(cOK, &QPushButton::clicked, this, [this] { m_main.runGuarded([this] { cOK_Click(); }); });
    connect(cCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmRename::cOK_Click()
{
    // Trimmed before the check, so a name of spaces only counts as empty and " Ann " becomes
    // "Ann".
    const QString name = tNewName->text().trimmed();
    switch (CheckRename(*FamilyDb, m_rowid, name)) {
    case RenameRefusal::Empty:
        m_main.seams().messages.information(QStringLiteral("An individual's name cannot be empty."), Title);
        tNewName->setFocus();
        return;
    case RenameRefusal::Taken:
        m_main.seams().messages.information(
            QStringLiteral("Another individual is already named %1. Names tell individuals apart, so choose "
                           "another name.")
                .arg(name),
            Title);
        tNewName->setFocus();
        return;
    case RenameRefusal::None:
        break;
    }
    WorkProgress progress(this, Title, QStringLiteral("Renaming %1 everywhere\u2026").arg(name));
    RenameIndividual(*FamilyDb, m_rowid, name, [&progress](int permille) { progress.setPermille(permille); });
    // Skipped when RenameIndividual() throws, so the dialog then stays open.
    accept();
}

void ShowRename(frmMain& main)
{
    // The constructor reads the bookmark and the name of the current record, so there must be one.
    if (!IndividualSet->HasCurrentRecord()) return;
    frmRename dialog(main);
    if (dialog.exec() == QDialog::Accepted) ShowRecordAgain(main);
}
