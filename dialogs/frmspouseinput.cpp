/*
 * Takes a spouse's name with the start and end of the marriage and stores them in two parallel
 * lists of the main window, listSpouse for names and listDate for periods. For "SpouseEdit" the
 * constructor splits the pending period into the two date boxes, and cOK_Click joins them into one
 * text again. Nothing in the lists changes until the name and both dates have passed their checks,
 * and the save comes after both lists are updated.
 */
#include "frmspouseinput.h"

#include "calendar.h"
#include "familyform.h"
#include "frmlistindividual.h"
#include "frmmain.h"
#include "listentries.h"
#include "names.h"
#include "pending.h"
#include "relations.h"
#include "textbox.h"
#include "twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

frmSpouseInput::frmSpouseInput(frmMain& main) : EntryDialog(&main), m_main(main)
{
    setObjectName(QStringLiteral("frmSpouseInput"));
    Label1 = control<QLabel>("Label1", QStringLiteral("Enter a new name or select from list"),
                             {360, 240, 3015, 255});
    tInputName = control<TextBox>("tInputName", {}, {360, 480, 3135, 285});
    Label2 = control<QLabel>("Label2", QStringLiteral("Start Date"), {360, 960, 735, 255});
    tStartDate = control<TextBox>("tStartDate", {}, {1200, 960, 1215, 285});
    Label4 = control<QLabel>("Label4", QStringLiteral("(mm/dd/yyyy)"), {2520, 960, 975, 255});
    Label3 = control<QLabel>("Label3", QStringLiteral("End Date"), {360, 1320, 975, 255});
    tEndDate = control<TextBox>("tEndDate", {}, {1200, 1320, 1215, 285});
    Label5 = control<QLabel>("Label5", QStringLiteral("(mm/dd/yyyy)"), {2520, 1320, 975, 255});
    cCancel = control<QPushButton>("cCancel", QStringLiteral("&Cancel"), {360, 1800, 735, 375});
    cIndividual =
        control<QPushButton>("cIndividual", QStringLiteral("&Select from list"), {1200, 1800, 1455, 375});
    cOK = control<QPushButton>("cOK", QStringLiteral("&OK"), {2760, 1800, 735, 375});

    // The font may need a pixel more than the layout gives a date label; it runs on to the right,
    // where nothing stands, instead of being cut.
    for (QLabel* label : {Label2, Label3, Label4, Label5})
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    setClientSizeInTwips(this, 3870, 2370);
    placeOnScreenInTwips(705, 2265);
    tabOrder({tInputName, tStartDate, tEndDate, cIndividual, cOK, cCancel});
    tInputName->setFocus();

    const QString N = main.tName->text();
    if (PendingAction == QLatin1String("SpouseEdit")) {
        setWindowTitle(QStringLiteral("Edit ") + N + QStringLiteral("'s Spouses"));
        tInputName->setText(PendingName);
        // A period may lack either date; a missing one gives an empty box, which OK accepts as no
        // date.
        const auto shown = [](std::optional<QDate> date) { return date ? FormatDate(*date) : QString(); };
        tStartDate->setText(shown(PeriodStart(PendingPeriod)));
        tEndDate->setText(shown(PeriodEnd(PendingPeriod)));
        // Cleared only once both dates and the name have been copied into the boxes, so the next
        // dialog does not see them.
        PendingPeriod.clear();
        PendingName.clear();
    } else {
        setWindowTitle(QStringLiteral("Add ") + N + QStringLiteral("'s Spouses"));
        tInputName->setText(GetSurname(N));
    }

    onClick(cCancel, [this] { reject(); });
    onClick(cIndividual, [this] { ShowMemberPicker(this, {.spouseName = tInputName}); });
    onClick(cOK, [this] { cOK_Click(); });
}

void frmSpouseInput::cOK_Click()
{
    const QString S = TidyName(tInputName->text());
    if (S.isEmpty()) return;
    // A typed date that is no date is refused as the main window's date boxes refuse it, rather than
    // dropped without a word.
    for (QLineEdit* box : {tStartDate, tEndDate}) {
        // Blanks alone count as no date. The loop stops at the first bad box, so with two bad
        // dates the start date is reported and focused first, and the dialog stays open.
        if (!TrimBlanks(box->text()).isEmpty() && !IsDate(box->text())) {
            m_main.seams().messages.information(QStringLiteral("The date format is mm/dd/yyyy."),
                                                QStringLiteral("Date Input"));
            box->setFocus();
            return;
        }
    }
    const QString P = PeriodText(tStartDate->text(), tEndDate->text());
    if (PendingAction == QLatin1String("SpouseEdit")) {
        // Each list uses its own selection, as cHEdit_Click did when it took the name and the
        // period, so the same row must be selected in both; otherwise the period would go to
        // another spouse.
        setEntry(m_main.listSpouse, selectedIndex(m_main.listSpouse), S);
        setEntry(m_main.listDate, selectedIndex(m_main.listDate), P);
    } else if (PendingAction == QLatin1String("Spouse")) {
        // Name and period are appended together, even when no date was typed, so that the row
        // numbers of the two lists keep matching.
        m_main.listSpouse->addItem(S);
        m_main.listDate->addItem(P);
    }
    SaveSpouses(m_main);
    // Reached only when the save did not throw; a failure leaves through the dialog's guard, which
    // closes it and has run() raise it again.
    PendingAction.clear();
    accept();
}
