/*
 * Undoes and redoes recorded steps of the open family file, from the menu or from a dialog listing
 * the steps. Both ways meet in ReplayTo, which tries the step, asks the user when other changes
 * stand in the way, and then has the main window show the file again. The dialog keeps a copy of
 * the steps in m_steps, one for each row and in the same order, and rereads them after a replay.
 * Without an open file the menu commands do nothing and the list is empty.
 */
#include "historywindow.h"

#include "family.h"
#include "frmmain.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

const QString Title = QStringLiteral("History");
constexpr int NamedAtMost = 10;

// Null when no file is open. The other callers test for that; ReplayTo does not, so it may be
// called only with a step of the open file's history.
History* history()
{
    return IsDBOpen() ? FamilyDb->history() : nullptr;
}

// "Ann Lee, Bob Lee and 3 other records".
QString recordsText(const std::vector<ChangedRecord>& changed)
{
    // Names at most NamedAtMost different individuals; records of other tables, repeated names and
    // those past the limit are only counted. Twelve individuals of different names give ten names
    // and "2 other records".
    QStringList names;
    long long others = 0;
    for (const ChangedRecord& record : changed) {
        if (record.table.compare(QLatin1String("Individual"), Qt::CaseInsensitive) == 0 && names.size() < NamedAtMost &&
            !names.contains(record.name))
            names << record.name;
        else
            ++others;
    }
    QString text = names.join(QStringLiteral(", "));
    if (others > 0)
        text += (text.isEmpty() ? QString() : QStringLiteral(" and ")) +
                QStringLiteral("%1 other record%2").arg(others).arg(others == 1 ? QString() : QStringLiteral("s"));
    return text;
}

QString megabytes(long long bytes)
{
    return QLocale().toString(static_cast<double>(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
}

} // namespace

bool ReplayTo(frmMain& main, const HistoryStep& step, bool undo)
{
    History& h = *history();
    // Tried first without the second argument; if it is not done, the outcome lists the records in
    // the way. Only after the user agrees is it run again with true, to leave those records alone.
    History::Outcome outcome = undo ? h.undo(step.id) : h.redo(step.id);
    if (!outcome.done) {
        // The texts go in by one call of arg, so a % in a person's name is not taken for a place
        // to fill.
        const QString text =
            QStringLiteral("Another program changed the family file since: the records of %1 are not as %2 left "
                           "them, so they are not %3.\n\n%4 the rest and leave these records as they are now?")
                .arg(recordsText(outcome.changed), undo ? QStringLiteral("the steps to undo") : QStringLiteral("undoing"),
                     undo ? QStringLiteral("undone") : QStringLiteral("redone"),
                     undo ? QStringLiteral("Undo") : QStringLiteral("Redo"));
        if (!main.seams().messages.question(text, Title)) return false;
        outcome = undo ? h.undo(step.id, true) : h.redo(step.id, true);
    }
    main.ShowChangedFile(outcome.individual);
    return true;
}

void UndoLast(frmMain& main)
{
    if (History* h = history())
        if (const std::optional<HistoryStep> step = h->nextUndo()) ReplayTo(main, *step, true);
}

void RedoLast(frmMain& main)
{
    if (History* h = history())
        if (const std::optional<HistoryStep> step = h->nextRedo()) ReplayTo(main, *step, false);
}

namespace
{

// A step's name as a menu item shows it: an '&' in a name or a file name would otherwise vanish and mark
// a second access key.
QString menuText(const QString& item, const std::optional<HistoryStep>& step)
{
    // A step named "Import of A&B.ged" gives "&Undo Import of A&&B.ged", shown with a single & in
    // the file name. The name is copied first, as replace works in place.
    return step ? item + QLatin1Char(' ') + QString(step->name).replace(QLatin1Char('&'), QLatin1String("&&")) : item;
}

} // namespace

QString UndoText()
{
    return menuText(QStringLiteral("&Undo"), history() ? history()->nextUndo() : std::nullopt);
}

QString RedoText()
{
    return menuText(QStringLiteral("R&edo"), history() ? history()->nextRedo() : std::nullopt);
}

frmHistory::frmHistory(frmMain& main) : QDialog(&main), m_main(main)
{
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(Title);
    setSizeGripEnabled(true);
    listSteps = new QTreeWidget(this);
    listSteps->setObjectName(QStringLiteral("listSteps"));
    listSteps->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Step"), QStringLiteral("Individuals")});
    listSteps->setRootIsDecorated(false);
    listSteps->setMinimumSize(560, 300);
    listSteps->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    labBound = new QLabel(this);
    labBound->setObjectName(QStringLiteral("labBound"));
    labBound->setWordWrap(true);
    cReplay = new QPushButton(QStringLiteral("&Undo to here"), this);
    cReplay->setObjectName(QStringLiteral("cReplay"));
    cReplay->setAutoDefault(false);
    cClose = new QPushButton(QStringLiteral("&Close"), this);
    cClose->setObjectName(QStringLiteral("cClose"));
    cClose->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cReplay);
    buttons->addWidget(cClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listSteps);
    layout->addWidget(labBound);
    layout->addLayout(buttons);

    connect(listSteps, &QTreeWidget::currentItemChanged, this, [this] { listSteps_Changed(); });
    connect(cReplay, &QPushButton::clicked, this, [this] { m_main.runGuarded([this] { cReplay_Click(); }); });
    connect(cClose, &QPushButton::clicked, this, &QDialog::accept);
    fill();
}

void frmHistory::fill()
{
    // Row i of the list stands for m_steps[i], which listSteps_Changed and cReplay_Click rely on,
    // so the list must not be sorted on its own.
    m_steps = history() ? history()->steps() : std::vector<HistoryStep>{};
    listSteps->clear();
    long long bytes = 0;
    for (const HistoryStep& step : m_steps) {
        auto* row = new QTreeWidgetItem(listSteps);
        row->setText(0, QLocale().toString(step.made.toLocalTime(), QLocale::ShortFormat));
        row->setText(1, step.undone ? step.name + QStringLiteral(" (undone)") : step.name);
        row->setText(2, QString::number(step.individuals));
        if (step.undone) row->setForeground(1, palette().brush(QPalette::Disabled, QPalette::Text));
        bytes += step.bytes;
    }
    labBound->setText(QStringLiteral("The history keeps the last %1 steps or %2, whichever comes first; the oldest "
                                     "go first, and the newest stays whatever its size. It holds %3 steps in %4.")
                          .arg(QLocale().toString(HistoryStepLimit),
                               QLocale().toString(HistoryByteLimit / 1000000) + QStringLiteral(" MB"))
                          .arg(m_steps.size())
                          .arg(megabytes(bytes)));
    if (!m_steps.empty()) listSteps->setCurrentItem(listSteps->topLevelItem(0));
    // Called here too, because an empty list makes no item current; the row is then -1 and the
    // button is turned off.
    listSteps_Changed();
}

void frmHistory::listSteps_Changed()
{
    const int row = listSteps->currentItem() ? listSteps->indexOfTopLevelItem(listSteps->currentItem()) : -1;
    cReplay->setEnabled(row >= 0);
    if (row >= 0)
        cReplay->setText(m_steps[row].undone ? QStringLiteral("&Redo to here") : QStringLiteral("&Undo to here"));
}

void frmHistory::cReplay_Click()
{
    const int row = listSteps->currentItem() ? listSteps->indexOfTopLevelItem(listSteps->currentItem()) : -1;
    if (row < 0) return;
    // A copy, so that the step does not hang on m_steps, which fill replaces.
    const HistoryStep step = m_steps[row];
    // A step in force is undone, an undone one redone. The list is filled again even if the user
    // declined, and its top row becomes current.
    ReplayTo(m_main, step, !step.undone);
    fill();
}

void ShowHistory(frmMain& main)
{
    frmHistory window(main);
    window.exec();
}
