/*
 * Lists the findings of a family check in a modal window and mends them singly or all together.
 * runCheck makes a FamilyCheck or takes one over, gives it to the list model and sets the summary,
 * and updateButtons then follows the current line. The model works on the check that m_check owns,
 * so it must be detached before that check is replaced or given away. After a mend the record in
 * the main window is shown again and the list is filled from a new check. Choosing an individual
 * closes the window, and ShowFamilyCheck then moves to the record.
 */
#include "familycheckwindow.h"

#include "family.h"
#include "familycheckmend.h"
#include "frmmain.h"
#include "textbox.h"
#include "workprogress.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

const QString Title = QStringLiteral("Family check");
// A mend of a large family can change millions of records; the window lists the first of them.
constexpr int ListedChanges = 1000;

// A wait cursor while the family is read, until the progress shows.
struct Busy {
    // Override cursors are stacked, so each one set needs exactly one restore, also when the check
    // throws. A copy would restore twice.
    Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QApplication::restoreOverrideCursor(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

// Rounds count from 1; the first check is worded without a number, since a mend may need no
// second.
QString mendStageText(MendStage stage, int round)
{
    if (stage == MendStage::Writing)
        return QStringLiteral("Mend all: writing the changes of round %1\u2026").arg(round);
    if (round == 1) return QStringLiteral("Mend all: checking the family\u2026");
    return QStringLiteral("Mend all: checking the family again, round %1\u2026").arg(round);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    // The parent owns the button and deletes it.
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Enter belongs to the list: it shows the individual of the line.
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmFamilyCheck::frmFamilyCheck(frmMain& main) : QDialog(&main), m_main(main)
{
    setObjectName(QStringLiteral("frmFamilyCheck"));
    setWindowTitle(Title);
    setSizeGripEnabled(true);
    resize(900, 520);

    labSummary = new QLabel(this);
    labSummary->setObjectName(QStringLiteral("labSummary"));
    labSummary->setWordWrap(true);
    listFindings = makeFindingsView();
    tFinding = new PlainTextBox(this);
    tFinding->setObjectName(QStringLiteral("tFinding"));
    tFinding->setReadOnly(true);
    tFinding->setMaximumHeight(tFinding->fontMetrics().lineSpacing() * 5);
    tChanges = new PlainTextBox(this);
    tChanges->setObjectName(QStringLiteral("tChanges"));
    tChanges->setReadOnly(true);
    tChanges->setMaximumHeight(140);
    // Hidden until showChanges has something to report.
    tChanges->hide();

    cShow = button(this, "cShow", QStringLiteral("&Show"));
    cMend = button(this, "cMend", QStringLiteral("&Mend"));
    cMendAll = button(this, "cMendAll", QStringLiteral("Mend &all"));
    cSaveText = button(this, "cSaveText", QStringLiteral("Sa&ve as text\u2026"));
    cCopy = button(this, "cCopy", QStringLiteral("&Copy all"));
    cClose = button(this, "cClose", QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cShow);
    buttons->addWidget(cMend);
    buttons->addWidget(cMendAll);
    buttons->addStretch();
    buttons->addWidget(cSaveText);
    buttons->addWidget(cCopy);
    buttons->addWidget(cClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labSummary);
    layout->addWidget(listFindings, 1);
    layout->addWidget(tFinding);
    layout->addWidget(tChanges);
    layout->addLayout(buttons);

    // Wraps a handler so that a click runs it inside the main window's runGuarded. The inner
    // lambdas copy the member pointer, as the parameter is gone by the time of the click.
    const auto guard = [this](void (frmFamilyCheck::*handler)()) {
        return [this, handler] { m_main.runGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(cShow, &QPushButton::clicked, this, guard(&frmFamilyCheck::cShow_Click));
    connect(cMend, &QPushButton::clicked, this, guard(&frmFamilyCheck::cMend_Click));
    connect(cMendAll, &QPushButton::clicked, this, guard(&frmFamilyCheck::cMendAll_Click));
    connect(cSaveText, &QPushButton::clicked, this, guard(&frmFamilyCheck::cSaveText_Click));
    connect(cCopy, &QPushButton::clicked, this, guard(&frmFamilyCheck::cCopy_Click));
    connect(cClose, &QPushButton::clicked, this, &QDialog::reject);
    // Must come last: it fills the label and the list and sets the state of the buttons made
    // above.
    runCheck();
}

FindingsList* frmFamilyCheck::makeFindingsView()
{
    auto* view = new FindingsList(this);
    view->setObjectName(QStringLiteral("listFindings"));
    view->setModel(&m_model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->installEventFilter(this);
    connect(view, &FindingsList::doubleClicked, this, [this] { m_main.runGuarded([this] { cShow_Click(); }); });
    // The view gets its selection model from setModel, so this connection has to come after that
    // call; one made earlier would listen to a selection model no longer in use.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
    return view;
}

frmFamilyCheck::~frmFamilyCheck()
{
    // The view is a child widget, deleted by the base class only after this class's own members
    // are gone. Without the filter, its last events no longer come through here.
    listFindings->removeEventFilter(this);
}

bool frmFamilyCheck::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == listFindings && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the number pad. Returning true ends the key
        // press here, so neither the view nor the dialog acts on it as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_main.runGuarded([this] { cShow_Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// With `made` the window takes over a finished check and reads nothing; without it the whole
// family is checked here, behind a progress window.
void frmFamilyCheck::runCheck(std::unique_ptr<FamilyCheck> made)
{
    // Assigning m_check below deletes the old check, which the model would otherwise still point
    // to.
    m_model.setCheck(nullptr);
    if (made) {
        m_check = std::move(made);
    } else {
        const Busy busy;
        // The window itself is not shown yet when it first checks.
        WorkProgress progress(isVisible() ? static_cast<QWidget*>(this) : &m_main, Title,
                              QStringLiteral("Checking the family\u2026"));
        m_check =
            std::make_unique<FamilyCheck>(*FamilyDb, m_main.seams().clock.today(),
                                          [&progress](int permille) { progress.setPermille(permille); });
    }
    m_model.setCheck(m_check.get());
    // Kept as a flag because updateButtons runs at each change of line and should not search all
    // findings each time.
    m_anyMend = std::any_of(m_check->findings().begin(), m_check->findings().end(),
                            [](const Finding& f) { return f.mend == Mendable::Yes; });
    const std::size_t found = m_check->findings().size();
    labSummary->setText(found == 0
                            ? QStringLiteral("Nothing found: the %1 records agree with each other.")
                                  .arg(m_check->recordCount())
                            : QStringLiteral("%1 %2 in %3 records.")
                                  .arg(found)
                                  .arg(found == 1 ? QStringLiteral("finding") : QStringLiteral("findings"))
                                  .arg(m_check->recordCount()));
    // The first finding, below its group's heading.
    const QModelIndex first = m_model.index(1, 0);
    if (first.isValid()) listFindings->setCurrentIndex(first);
    listFindings->setFocus();
    // Called directly as well, because currentChanged stays silent when the current line does not
    // change, for example when there is nothing to select.
    updateButtons();
}

// `f` is null when the current line holds no finding, which switches off Show and Mend and empties
// the text below the list.
void frmFamilyCheck::updateButtons()
{
    const Finding* f = m_model.finding(listFindings->currentIndex());
    // A rowid of 0 means that the finding has no individual to go to.
    cShow->setEnabled(f && m_check->rowidToShow(*f) != 0);
    cMend->setEnabled(f && f->mend == Mendable::Yes);
    cMendAll->setEnabled(m_anyMend);
    // m_check is empty before the first check and while Mend all holds it, so it is tested here;
    // the other uses are reached only with a finding in hand.
    const bool any = m_check && !m_check->findings().empty();
    cSaveText->setEnabled(any);
    cCopy->setEnabled(any);
    tFinding->setPlainText(f ? m_check->text(*f) + QStringLiteral("\n") + m_check->mendText(*f) : QString());
}

// Builds the whole text in memory because the clipboard takes one string; saving to a file avoids
// this.
QString frmFamilyCheck::allText() const
{
    QStringList lines;
    m_model.writeText([&](const QString& line) { lines << line; });
    return lines.join(u'\n') + u'\n';
}

void frmFamilyCheck::cSaveText_Click()
{
    const std::optional<QString> path = m_main.seams().saveFile.getSaveFileName(
        this, QStringLiteral("Save the findings as text"), QStringLiteral("Family check.txt"),
        QStringLiteral("Text files (*.txt)"));
    // No path means that the file dialog was cancelled.
    if (!path) return;
    // Line by line: the findings of a large family run to hundreds of megabytes of text.
    QSaveFile file(*path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a save
    // that fails halfway leaves an existing file as it was. The Text flag writes line ends the way
    // the platform does.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
    // After a failed open or write `written` stays false and the remaining lines are passed over
    // without another write.
    m_model.writeText(
        [&](const QString& line) { written = written && file.write((line + u'\n').toUtf8()) >= 0; });
    if (written && file.commit()) return;
    m_main.seams().messages.information(
        QStringLiteral("The findings could not be saved to %1: %2").arg(*path, file.errorString()), Title);
}

void frmFamilyCheck::cCopy_Click()
{
    QGuiApplication::clipboard()->setText(allText());
}

// Lists at most ListedChanges lines and counts the rest: 1000 changes listed out of a total of
// 2500 end with "... and 1500 more".
void frmFamilyCheck::showChanges(const QString& heading, const QStringList& changes, qsizetype total)
{
    QStringList text{heading};
    text << changes.mid(0, ListedChanges);
    // Callers may pass a list that was already cut, with the true total beside it. If the total is
    // smaller than the list, the length of the list counts.
    total = std::max(total, changes.size());
    if (total > ListedChanges) text << QStringLiteral("... and %1 more").arg(total - ListedChanges);
    tChanges->setPlainText(text.join(u'\n'));
    tChanges->show();
}

void frmFamilyCheck::cShow_Click()
{
    const Finding* f = m_model.finding(listFindings->currentIndex());
    // The same condition as for the Show button, tested again because Enter and a double click
    // come here even while the button is disabled.
    if (!f || m_check->rowidToShow(*f) == 0) return;
    // Only the rowid is kept; ShowFamilyCheck moves to the record once the window has closed.
    m_chosen = m_check->rowidToShow(*f);
    accept();
}

// Asks one question for all name replacements among the steps; steps of other kinds are not
// mentioned in it. Without any replacement it returns false and asks nothing.
bool frmFamilyCheck::confirmReplacements(const std::vector<MendStep>& steps)
{
    QStringList pairs;
    for (const MendStep& step : steps) {
        // Both names go in with one arg() call, so a "%2" inside the first name is not taken for a
        // placeholder.
        if (step.kind == MendStep::Kind::ReplaceName)
            pairs << QStringLiteral("\"%1\" by \"%2\"").arg(step.name, step.other);
    }
    if (pairs.isEmpty()) return false;
    return m_main.seams().messages.question(
        QStringLiteral("Replace %1 everywhere it appears?").arg(pairs.join(QStringLiteral(", "))), Title);
}

void frmFamilyCheck::cMend_Click()
{
    const Finding* f = m_model.finding(listFindings->currentIndex());
    if (!f || f->mend != Mendable::Yes) return;
    // The steps are taken from the check before anything is written, since it describes the family
    // as it was read.
    const std::vector<MendStep> steps = m_check->mendSteps(*f);
    // Only replacing one name by another is confirmed; other mends start at once. A no here drops
    // the whole mend.
    if (f->kind == FindingKind::NamesAlike && !confirmReplacements(steps)) return;
    const QStringList changes = ApplyMends(*FamilyDb, steps);
    ShowRecordAgain(m_main);
    // The check no longer matches the changed file, so a new one is made. It replaces the check
    // `f` came from, so `f` must not be used after this.
    runCheck();
    showChanges(QStringLiteral("Mended:"), changes);
}

void frmFamilyCheck::cMendAll_Click()
{
    std::vector<MendStep> replacements;
    for (const Finding& f : m_check->findings()) {
        if (f.kind == FindingKind::NamesAlike && f.mend == Mendable::Yes) {
            for (MendStep& step : m_check->mendSteps(f))
                replacements.push_back(std::move(step));
        }
    }
    // Unlike in cMend_Click, a no does not stop the mend: it goes on with the names left alone.
    const bool replaceNames = confirmReplacements(replacements);
    // Comes before anything is changed or given away, so stopping here leaves the window with its
    // check and list intact.
    if (!m_main.BackUpBefore(QStringLiteral("Mend all"))) return;
    // Mend all takes the window's check, so that a large family is neither read again nor held twice,
    // and gives back the check of the family it leaves.
    m_model.setCheck(nullptr);
    std::unique_ptr<FamilyCheck> checked = std::move(m_check);
    std::optional<MendOutcome> mended;
    {
        // The block closes this progress window before runCheck fills the list or opens a progress
        // window of its own.
        WorkProgress progress(this, Title, QString(), QStringLiteral("Cancel"));
        mended = MendAll(*FamilyDb, m_main.seams().clock.today(), replaceNames,
                         [&progress](MendStage stage, int round, int permille) {
                             progress.setLabelText(mendStageText(stage, round));
                             progress.setPermille(permille);
                             // Returning false tells MendAll that Cancel was pressed.
                             return !progress.wasCanceled();
                         },
                         std::move(checked), ListedChanges);
    }
    // No outcome means cancelled. The old check was handed over and does not come back, so the
    // family has to be checked afresh.
    if (!mended) {
        runCheck();
        showChanges(QStringLiteral("Mend all was cancelled: the family file is as it was."), {});
        return;
    }
    ShowRecordAgain(m_main);
    // Only the check is moved out of the outcome; its total and changes are still read below.
    runCheck(std::move(mended->check));
    showChanges(mended->total == 0 ? QStringLiteral("Mend all changed nothing.")
                                   : QStringLiteral("Mend all made %1 changes:").arg(mended->total),
                mended->changes, mended->total);
}

// Sets the bookmark to the current record again, then clears and refills the view, so that the
// main window shows the record after a mend. Without a current record the view is left alone.
void ShowRecordAgain(frmMain& main)
{
    if (!IndividualSet->HasCurrentRecord()) return;
    IndividualSet->SetBookmark(IndividualSet->Bookmark());
    main.ClearRecordView();
    main.ShowRecord();
}

void ShowFamilyCheck(frmMain& main)
{
    frmFamilyCheck window(main);
    // Blocks until the window closes; `window` is still alive afterwards, so the choice can be
    // read from it.
    window.exec();
    const long long rowid = window.chosenRowid();
    // 0 means that the window was closed without choosing an individual, and the main window stays
    // where it is.
    if (rowid == 0) return;
    IndividualSet->SetBookmark(rowid);
    ShowRecordAgain(main);
}
