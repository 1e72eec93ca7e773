// Undo, Redo, History and the backups, driven through the main window and read back with SQL alone.
#include "backup.h"
#include "entryfixture.h"
#include "family.h"
#include "familycheckwindow.h"
#include "familymenu.h"
#include "frminput.h"
#include "historywindow.h"
#include "renamedialog.h"
#include "restorewindow.h"
#include "tabledump.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace
{

// Positions of columns in an Individual row, as the fixture's addRow and field take them. The name
// at position 0 is written out as a bare 0.
constexpr int Sex = 1, BornPlace = 3, Remark = 6, Spouse = 11, Child = 27, Sibling = 43;

// The links run one way: Ruth's row names no husband, Arthur's no father, and no row is added for
// Sam Hill. The "mend all" case lives on this, since it needs something to mend, so completing
// these rows would change its expected count of 1.
const std::vector<std::pair<int, FieldValue>> Walter{
    {0, "Walter Hill"}, {Sex, "Male"}, {BornPlace, "York"}, {Spouse, "Ruth Hill"},
    {Child, "Arthur Hill"}, {Sibling, "Sam Hill"}};
const std::vector<std::pair<int, FieldValue>> Ruth{{0, "Ruth Hill"}, {Sex, "Female"}};
const std::vector<std::pair<int, FieldValue>> Arthur{{0, "Arthur Hill"}};

// Walter goes in first and so gets rowid 1, which the tests count on when they read field(1, ...)
// or update WHERE rowid = 1. He is also the individual shown after opening, on whom the changes
// below act.
void openFamily(EntryFixture& f)
{
    for (const auto& row : {Walter, Ruth, Arthur})
        f.file.addRow(row);
    AddFamilyMenu(*f.window);
    f.open();
}

QAction* item(EntryFixture& f, const char* name)
{
    return menuItem(*f.window, name);
}

// The Undo and Redo items as the menu shows them.
QString shownText(EntryFixture& f, const char* name)
{
    // The menu's own signal is sent by hand, so the items are brought up to date without a menu
    // popping up and waiting for a choice.
    emit f.window->mnuFamily->aboutToShow();
    return item(f, name)->text();
}

// One kind of change made through the window, and the name the Undo item gives its step.
struct Change {
    const char* label;
    std::function<void(EntryFixture&)> make;
    // The step's name without "&Undo " or "R&edo " in front. The test adds those, so one string
    // serves for both menu items.
    QString step;
};

// Built once, at the first call, and then shared: the data function hands out indexes into this
// list and the test looks them up in the same list.
const std::vector<Change>& changes()
{
    static const std::vector<Change> all{
        {"field left", [](EntryFixture& f) { pasteAndLeave(f.window->tBornPlace, QStringLiteral("Hull")); },
         "Birth place of Walter Hill"},
        {"relation dialog",
         [](EntryFixture& f) {
             // The script has to be in place before the click, because the click does not return
             // until the dialog has closed. ran() afterwards proves that a dialog came up at all.
             OnNextModal input([](QDialog* dialog) {
                 auto* d = as<frmInput>(dialog);
                 // insert replaces the selected text, so whatever the box starts with is gone and
                 // the name is exactly "Kid Two".
                 d->tInputName->selectAll();
                 d->tInputName->insert(QStringLiteral("Kid Two"));
                 clickOn(d->cOK);
             });
             clickOn(f.window->cChild);
             QVERIFY(input.ran());
         },
         "Children of Walter Hill"},
        {"remove",
         [](EntryFixture& f) {
             // Row 0 is Sam Hill, Walter's one sibling. The yes is laid ready before the click, as
             // the question comes up during it.
             f.window->listSibling->setCurrentRow(0);
             f.messages.answers = {true};
             clickOn(f.window->cBDelete);
         },
         "Brothers and sisters of Walter Hill"},
        {"delete",
         [](EntryFixture& f) {
             f.messages.answers = {true};
             f.window->mnuDelete->trigger();
         },
         "Delete of Walter Hill"},
        {"database new",
         [](EntryFixture& f) {
             f.messages.answers = {true};
             f.window->mnuClear->trigger();
         },
         QString::fromUtf8("Database \u203a New")},
        {"mend all",
         [](EntryFixture& f) {
             OnNextModal window([](QDialog* d) { clickOn(as<frmFamilyCheck>(d)->cMendAll); });
             item(f, "mnuFamilyCheck")->trigger();
             QVERIFY(window.ran());
         },
         "Mend all (1 change)"},
        {"rename",
         [](EntryFixture& f) {
             // The step is expected to bear the name from before the rename, "Walter Hill", and
             // not the "Walt Hill" typed here.
             OnNextModal dialog([](QDialog* d) {
                 auto* r = as<frmRename>(d);
                 r->tNewName->setText(QStringLiteral("Walt Hill"));
                 clickOn(r->cOK);
             });
             item(f, "mnuRename")->trigger();
             QVERIFY(dialog.ran());
         },
         "Rename of Walter Hill"},
    };
    return all;
}

} // namespace

// The tests that need a family each make their own EntryFixture, so steps, backups, messages and
// laid-out answers do not carry over from one to the next. IndividualSet and FamilyDb are globals,
// read here while a fixture is alive.
class HistoryWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void eachChangeUndoesAndRedoes_data();
    void eachChangeUndoesAndRedoes();
    void textBoxesKeepTheirOwnUndoKeys();
    void aNameWithAnAmpersandIsShownWhole();
    void historyUndoesBackToTheChosenStep();
    void anotherProgramsChangeIsNamedBeforeUndoing();
    void backupsBeforeTheChangesThatNeedThem();
    void aBackupThatCannotBeWrittenIsSaidFirst();
    void restoringOpensACopy();
};

// "Rename of Walt & Co" marks no second access key and keeps its '&'.
void HistoryWindowTest::aNameWithAnAmpersandIsShownWhole()
{
    EntryFixture f;
    openFamily(f);
    // Two renames are needed because a step is named after the old name. The first gives Walter
    // the name with the '&', the second renames it away and so puts the '&' into the step's text.
    for (const char* name : {"Walt & Co", "Walt Hill"}) {
        OnNextModal dialog([name](QDialog* d) {
            auto* r = as<frmRename>(d);
            r->tNewName->setText(QString::fromUtf8(name));
            clickOn(r->cOK);
        });
        item(f, "mnuRename")->trigger();
        QVERIFY(dialog.ran());
    }
    QCOMPARE(shownText(f, "mnuUndo"), QStringLiteral("&Undo Rename of Walt && Co"));
    // This takes back the second rename alone, so Redo now offers the same step that Undo offered
    // a moment ago.
    item(f, "mnuUndo")->trigger();
    QCOMPARE(shownText(f, "mnuRedo"), QStringLiteral("R&edo Rename of Walt && Co"));
}

void HistoryWindowTest::eachChangeUndoesAndRedoes_data()
{
    // The column carries an index into changes(), and the label names the data row, so a failure
    // tells which kind of change broke.
    QTest::addColumn<int>("change");
    for (int i = 0; i < static_cast<int>(changes().size()); ++i)
        QTest::newRow(changes()[i].label) << i;
}

// Whole dumps are compared, not single fields, so a row or link that an undo leaves behind in
// another record fails the test too.
void HistoryWindowTest::eachChangeUndoesAndRedoes()
{
    QFETCH(int, change);
    const Change& c = changes()[change];
    EntryFixture f;
    openFamily(f);
    const QStringList before = tableDump(f.file.path());
    QCOMPARE(shownText(f, "mnuUndo"), QStringLiteral("&Undo"));
    c.make(f);
    const QStringList after = tableDump(f.file.path());
    // Without this a change that did nothing would pass, since undoing nothing also gives back the
    // first dump.
    QVERIFY(after != before);
    QCOMPARE(shownText(f, "mnuUndo"), QStringLiteral("&Undo ") + c.step);

    // Triggering a disabled action does nothing, so this check tells a greyed item apart from an
    // undo that went wrong.
    QVERIFY(item(f, "mnuUndo")->isEnabled());
    item(f, "mnuUndo")->trigger();
    QCOMPARE(tableDump(f.file.path()), before);
    // The view shows the individual the step changed, or the one shown before, as the file holds it.
    const long long shown = IndividualSet->Bookmark();
    // A NULL field reads as an empty string here, which is what an empty box gives.
    QCOMPARE(f.window->tName->text(), f.file.field(shown, 0).value_or(QString()));
    QCOMPARE(f.window->tBornPlace->text(), f.file.field(shown, BornPlace).value_or(QString()));
    if (shown == 1) QCOMPARE(entries(f.window->listSibling), QStringList{"Sam Hill"});
    QCOMPARE(shownText(f, "mnuRedo"), QStringLiteral("R&edo ") + c.step);

    item(f, "mnuRedo")->trigger();
    QCOMPARE(tableDump(f.file.path()), after);
    // The one step has been redone, so nothing is left to redo and the item goes back to its bare
    // text.
    QCOMPARE(shownText(f, "mnuRedo"), QStringLiteral("R&edo"));
}

void HistoryWindowTest::textBoxesKeepTheirOwnUndoKeys()
{
    EntryFixture f;
    openFamily(f);
    pasteAndLeave(f.window->tBornPlace, QStringLiteral("Hull"));
    const QStringList afterHull = tableDump(f.file.path());
    QLineEdit* box = f.window->tBornPlace;
    box->setFocus();
    box->selectAll();
    // Typing over the selected "Hull" leaves "Leeds" in the box but not in the file, as the box
    // has not been left yet.
    QTest::keyClicks(box, QStringLiteral("Leeds"));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("Hull")); // Ctrl+Z undoes the typing in the box
    QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("Leeds")); // Ctrl+Y redoes it
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(tableDump(f.file.path()), afterHull); // the box's keys wrote nothing

    // Ctrl+Alt+Z is the menu's: the box is saved as it stands, then that step is undone.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    // The box stood at "Hull", as the file did, so saving it added no step of its own. The step
    // undone is the one from York to Hull.
    QCOMPARE(f.file.field(1, BornPlace), FieldValue("York"));
    QCOMPARE(f.window->tBornPlace->text(), QStringLiteral("York"));
    QTest::keyClick(f.window.get(), Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(f.file.field(1, BornPlace), FieldValue("Hull"));
}

void HistoryWindowTest::historyUndoesBackToTheChosenStep()
{
    EntryFixture f;
    openFamily(f);
    pasteAndLeave(f.window->tBornPlace, QStringLiteral("Hull"));
    // The state after step 1 of 3. Undoing back to step 2 has to arrive exactly here.
    const QStringList afterFirst = tableDump(f.file.path());
    pasteAndLeave(f.window->tBornPlace, QStringLiteral("Leeds"));
    pasteAndLeave(f.window->tDeadPlace, QStringLiteral("Ripon"));
    OnNextModal window([&](QDialog* dialog) {
        auto* d = as<frmHistory>(dialog);
        // QVERIFY returns from the lambda alone, not from the test. It stands before the first use
        // of d, which is null if another dialog came up.
        QVERIFY(d);
        // The newest step comes first: row 0 is Ripon, row 1 Leeds, row 2 Hull.
        QCOMPARE(d->listSteps->topLevelItemCount(), 3);
        QCOMPARE(d->listSteps->topLevelItem(0)->text(1), QStringLiteral("Death place of Walter Hill"));
        QCOMPARE(d->listSteps->topLevelItem(2)->text(1), QStringLiteral("Birth place of Walter Hill"));
        QCOMPARE(d->listSteps->topLevelItem(2)->text(2), QStringLiteral("1"));
        QVERIFY2(d->labBound->text().contains("the last 1,000 steps or 200 MB"), qPrintable(d->labBound->text()));
        d->listSteps->setCurrentItem(d->listSteps->topLevelItem(1));
        QCOMPARE(d->cReplay->text(), QStringLiteral("&Undo to here"));
        // "To here" takes in the chosen step itself. With row 1 chosen, Ripon and Leeds are both
        // undone and Hull stays, which is the dump kept after the first change.
        clickOn(d->cReplay);
        QCOMPARE(tableDump(f.file.path()), afterFirst);
        QCOMPARE(d->listSteps->topLevelItem(0)->text(1), QStringLiteral("Death place of Walter Hill (undone)"));
        // Undone steps stay in the list, and choosing one turns the same button from Undo to Redo.
        d->listSteps->setCurrentItem(d->listSteps->topLevelItem(0));
        QCOMPARE(d->cReplay->text(), QStringLiteral("&Redo to here"));
        clickOn(d->cClose);
    });
    item(f, "mnuHistory")->trigger();
    QVERIFY(window.ran());
    QCOMPARE(f.window->tBornPlace->text(), QStringLiteral("Hull"));
    QCOMPARE(f.window->tDeadPlace->text(), QString());
}

void HistoryWindowTest::anotherProgramsChangeIsNamedBeforeUndoing()
{
    EntryFixture f;
    openFamily(f);
    pasteAndLeave(f.window->tBornPlace, QStringLiteral("Hull"));
    // Plain SQL goes past the history, so the record now says Selby while the last step left it at
    // Hull.
    f.file.exec(QStringLiteral("UPDATE Individual SET BornPlace = 'Selby' WHERE rowid = 1"));
    const QStringList changed = tableDump(f.file.path());
    f.messages.shown.clear();
    // The answer is no, so the file must keep the other program's Selby, as the last comparison
    // checks.
    f.messages.answers = {false};
    item(f, "mnuUndo")->trigger();
    QCOMPARE(f.messages.shown.size(), qsizetype(1));
    QCOMPARE(f.messages.shown[0].kind, QStringLiteral("question"));
    QVERIFY2(f.messages.shown[0].text.startsWith("Another program changed the family file since: the records of "
                                                 "Walter Hill are not as the steps to undo left them"),
             qPrintable(f.messages.shown[0].text));
    QCOMPARE(tableDump(f.file.path()), changed);
}

void HistoryWindowTest::backupsBeforeTheChangesThatNeedThem()
{
    EntryFixture f;
    openFamily(f);
    // Opening a family is not a change, so it makes no backup.
    QVERIFY(ListBackups(f.file.path()).empty());
    pasteAndLeave(f.window->tBornPlace, QStringLiteral("Hull"));
    QCOMPARE(ListBackups(f.file.path()).size(), 1u); // before the first change of the day
    pasteAndLeave(f.window->tBornPlace, QStringLiteral("Leeds"));
    QCOMPARE(ListBackups(f.file.path()).size(), 1u); // once a day
    // The day's backup and these KeptBackups + 1 clearings come to two more than are kept, so the
    // oldest have to go. The undo in each round brings the family back, so the next clearing has
    // individuals to back up.
    for (int i = 0; i < KeptBackups + 1; ++i) {
        f.messages.answers = {true};
        f.window->mnuClear->trigger();
        item(f, "mnuUndo")->trigger();
    }
    const std::vector<Backup> backups = ListBackups(f.file.path());
    QCOMPARE(backups.size(), std::size_t(KeptBackups));
    // Newest first and strictly so: the file name carries the time to the second, and two backups
    // of the same second would want the same name.
    for (std::size_t i = 1; i < backups.size(); ++i)
        QVERIFY(backups[i - 1].made > backups[i].made);
    // The newest was made before the last Database > New: it holds the whole family.
    QCOMPARE(IndividualsIn(backups.front().path), 3);
    QCOMPARE(QFileInfo(backups.front().path).fileName(),
             QStringLiteral("family backup %1.mdb").arg(backups.front().made.toString("yyyy-MM-dd HH-mm-ss")));
}

void HistoryWindowTest::aBackupThatCannotBeWrittenIsSaidFirst()
{
    EntryFixture f;
    openFamily(f);
    const QStringList before = tableDump(f.file.path());
    ReadOnlyFile folder(f.file.folder());
    // If the folder stayed writable the backup would succeed and the second question would not
    // come, so the test is skipped instead of failing.
    if (!folder.made) QSKIP("the folder cannot be made read-only here");
    f.messages.shown.clear();
    // The yes is for the question of Database > New itself, the no for going on without a backup.
    f.messages.answers = {true, false};
    f.window->mnuClear->trigger();
    QCOMPARE(f.messages.shown.size(), qsizetype(2));
    QCOMPARE(f.messages.shown[1].kind, QStringLiteral("question"));
    // The start and the end of the message are compared, and the wording between them is left
    // open.
    QVERIFY2(f.messages.shown[1].text.startsWith("A backup of the family file could not be written before Database "
                                                 "\u203a New."),
             qPrintable(f.messages.shown[1].text));
    QVERIFY(f.messages.shown[1].text.endsWith("Go on without a backup?"));
    QCOMPARE(tableDump(f.file.path()), before);
    QCOMPARE(f.window->tName->text(), QStringLiteral("Walter Hill"));
}

void HistoryWindowTest::restoringOpensACopy()
{
    EntryFixture f;
    openFamily(f);
    f.messages.answers = {true};
    // Clearing serves two ends: it makes the one backup that the window will list, holding 3
    // individuals, and it leaves the family file empty for the last check.
    f.window->mnuClear->trigger();
    QVERIFY(!IndividualSet->HasCurrentRecord());
    QVERIFY(item(f, "mnuRestoreBackup")->isEnabled()); // with no individual shown
    const QString copy = f.file.folder() + QStringLiteral("/restored.mdb");
    // The file name is laid ready before the window opens, since it is asked for during the click
    // on cOpenCopy.
    f.saveFile.answer = copy;
    OnNextModal window([&](QDialog* dialog) {
        auto* d = as<frmRestoreBackup>(dialog);
        QVERIFY(d);
        QCOMPARE(d->listBackups->topLevelItemCount(), 1);
        QCOMPARE(d->listBackups->topLevelItem(0)->text(1), QStringLiteral("3"));
        clickOn(d->cOpenCopy);
    });
    item(f, "mnuRestoreBackup")->trigger();
    QVERIFY(window.ran());
    // FamilyDb now stands on the copy, while f.file.path() still names the family file, so the two
    // can be checked apart.
    QCOMPARE(QFileInfo(FamilyPath(*FamilyDb)).fileName(), QStringLiteral("restored.mdb"));
    QCOMPARE(f.window->tName->text(), QStringLiteral("Walter Hill"));
    QCOMPARE(tableDump(f.file.path()), QStringList()); // the family file stays as it was
}

// The class has Q_OBJECT and stands in a .cpp file, so moc's output for it is included below.
// Without that line the program does not link.
QTEST_MAIN(HistoryWindowTest)
#include "history_test.moc"
