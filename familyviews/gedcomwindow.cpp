#include "gedcomwindow.h"

#include "backup.h"
#include "exportdialog.h"
#include "family.h"
#include "familyrecords.h"
#include "frmmain.h"
#include "gedcomfiles.h"
#include "gedcomprogress.h"
#include "reportwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

const QString ImportTitle = QStringLiteral("Import GEDCOM");
const QString ExportTitle = QStringLiteral("Export GEDCOM");
const QString GedcomFilter = QStringLiteral("GEDCOM files (*.ged *.gdz)");

// A failure is said; a cancel, which the user asked for, is not.
void tellFailure(frmMain& main, const GedcomOutcome& outcome, const QString& title)
{
    if (outcome.status != GedcomOutcome::Status::Cancelled) main.seams().messages.plain(outcome.failure(), title);
}

void showReport(frmMain& main, const GedcomOutcome& outcome, const QString& title)
{
    ShowGedcomReport(main, title + QStringLiteral(" report"),
                     outcome.report.isEmpty()
                         ? outcome.summary + QStringLiteral(" There is not enough memory to show the report.")
                         : outcome.report);
}

} // namespace

void ShowImportGedcom(frmMain& main)
{
    const std::optional<QString> gedcom = main.seams().openFile.getOpenFileName(&main, ImportTitle, GedcomFilter);
    if (!gedcom) return;
    // The open file takes the family only while it holds none; a new one is made for it otherwise.
    const bool intoOpen = !FamilyDb->ReadOnly() && IndividualSet->RecordCount() == 0;
    QString family;
    if (intoOpen) {
        if (!main.BackUpBefore(QStringLiteral("the import"))) return;
        family = FamilyPath(*FamilyDb);
    } else {
        QString failure;
        const std::optional<QString> copy =
            main.SaveCopyOf(EmptyFamilyFile(), QStringLiteral("Save the imported family as"), &failure);
        if (!copy) {
            if (!failure.isEmpty())
                main.seams().messages.plain(failure + QStringLiteral(" Nothing was imported."), ImportTitle);
            return;
        }
        family = *copy;
    }
    GedcomImport import(*gedcom, family);
    // The open file's transaction begins here, on the window's thread, which alone may ask the user
    // about a backup; the rows are written beside it.
    const bool prepared =
        intoOpen ? import.prepare([] { return std::make_unique<FamilyFileWriter>(*FamilyDb); }) : import.prepare();
    if (prepared && intoOpen)
        FamilyDb->NameStep(QStringLiteral("Import of %1").arg(QFileInfo(*gedcom).fileName()));
    const GedcomOutcome outcome =
        prepared ? RunWithProgress(&main, ImportTitle, [&](Progress* progress) { return import.run(progress); })
                 : import.outcome();
    if (!outcome.done()) {
        // A family file made for the import goes with it.
        if (!intoOpen) QFile::remove(family);
        tellFailure(main, outcome, ImportTitle);
        return;
    }
    if (intoOpen)
        main.ShowChangedFile(std::nullopt);
    else
        main.OpenGivenFile(family);
    showReport(main, outcome, ImportTitle);
}

void ShowExportGedcom(frmMain& main)
{
    frmExportGedcom choices(&main);
    if (choices.exec() != QDialog::Accepted) return;
    const ExportOptions options = choices.options();
    const QString family = FamilyPath(*FamilyDb);
    const QFileInfo info(family);
    const std::optional<QString> out = main.seams().saveFile.getSaveFileName(
        &main, ExportTitle, info.dir().filePath(info.completeBaseName() + QStringLiteral(".ged")), GedcomFilter);
    if (!out) return;
    // Dated by the system's clock, as the command dates it.
    const GedcomOutcome outcome = RunWithProgress(&main, ExportTitle, [&](Progress* progress) {
        return ExportFamilyFile(family, *out, options, progress);
    });
    if (!outcome.done()) {
        tellFailure(main, outcome, ExportTitle);
        return;
    }
    showReport(main, outcome, ExportTitle);
}
