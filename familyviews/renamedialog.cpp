/*
 * Gives the current individual a new name and carries the change to the mentions of the old one.
 * OK tidies the text, has CheckRename refuse an empty or taken name, asks the user when records
 * already hold the new name as a relative, and only then calls RenameIndividual; a refusal or a
 * "no" leaves the dialog open with the focus back in the box. The record is fixed by its bookmark
 * when the dialog is built. ShowRename calls ShowRecordAgain only after an accepted dialog.
 */
#include "renamedialog.h"

#include "family.h"
#include "controls.h"
#include "familycheckwindow.h"
#include "familyform.h"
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
constexpr int MentionsShown = 5;

// With MentionsShown at 5, a list of six names gives the first five and an ellipsis. The caller
// therefore asks for one name more than is shown, and the text says "some records" instead of a
// number.
QString heldAsRelative(const QString& name, const QStringList& naming)
{
    QStringList shown = naming.mid(0, MentionsShown);
    if (naming.size() > MentionsShown) shown << QStringLiteral("\u2026");
    // The three-argument arg fills all markers in one pass, so a name that itself contains "%2"
    // stays as typed.
    return QStringLiteral("No individual is named %1, but %2 as a relative: %3. After the rename, these "
                          "mentions mean this individual. Rename anyway?")
        .arg(name,
             naming.size() == 1 ? QStringLiteral("one record names %1").arg(name)
                                : QStringLiteral("some records name %1").arg(name),
             shown.join(QStringLiteral(", ")));
}

QString leftText(const QString& old, const QString& name, const RenameOutcome& outcome)
{
    const QString left = outcome.leftCount == 1
                             ? QStringLiteral("one mention that could mean either was left as it is")
                             : QStringLiteral("%1 mentions that could mean either were left as they are")
                                   .arg(outcome.leftCount);
    return QStringLiteral("Renamed %1 to %2. Another individual is named %1 too, so %3; change them by hand "
                          "where they mean %2. The details list them.")
        .arg(old, name, left);
}

QString leftDetail(const QString& old, const RenameOutcome& outcome)
{
    QStringList lines;
    for (const LeftMention& left : outcome.left)
        lines << DescribeLeft(left, old);
    // The list may hold fewer mentions than were counted: a leftCount of 120 with 100 entries ends
    // in "… and 20 more." The cast keeps the subtraction signed, so the test for more than zero
    // holds.
    const long long more = outcome.leftCount - static_cast<long long>(outcome.left.size());
    if (more > 0) lines << QStringLiteral("\u2026 and %1 more.").arg(more);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Needs a current record in IndividualSet, which ShowRename checks before building the dialog.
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

    QHBoxLayout* buttons = okCancelRow(this, cOK, cCancel);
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
    // The tidied name, not the raw text, goes into the check, the question and the rename, so all
    // three judge the same spelling.
    const QString name = TidyName(tNewName->text());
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
    // A name no record bears may still be held as someone's relative: those mentions would then mean
    // this individual, so the user decides.
    const QStringList naming = RecordsNaming(*FamilyDb, name, MentionsShown + 1);
    if (!naming.isEmpty() && !m_main.seams().messages.question(heldAsRelative(name, naming), Title)) {
        tNewName->setFocus();
        return;
    }
    // Read before the rename, because the messages below need the old name.
    const QString old = IndividualSet->Value(QStringLiteral("Name")).value_or(QString());
    RenameOutcome outcome;
    {
        // The block ends the progress display before a message about left mentions can open.
        WorkProgress progress(this, Title, QStringLiteral("Renaming %1 everywhere\u2026").arg(name));
        outcome = RenameIndividual(*FamilyDb, m_rowid, name,
                                   [&progress](int permille) { progress.setPermille(permille); });
    }
    if (outcome.leftCount > 0)
        m_main.seams().messages.plain(leftText(old, name, outcome), Title, leftDetail(old, outcome));
    // Mentions left as they were do not undo the rename, so the dialog is accepted in that case
    // too.
    accept();
}

void ShowRename(frmMain& main)
{
    if (!IndividualSet->HasCurrentRecord()) return;
    frmRename dialog(main);
    if (dialog.exec() == QDialog::Accepted) ShowRecordAgain(main);
}
