// The starting handlers: limits, selections, the action texts they hand to the dialogs, and the guard.
#include "entryfixture.h"
#include "family.h"
#include "frminput.h"
#include "frminputparent.h"
#include "frmspouseinput.h"
#include "names.h"
#include "pending.h"
#include "relations.h"
#include "relativeentry.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// Each slot with a _data partner runs once per row of it, and each run builds its own
// EntryFixture, so no record or pending text carries over. A click that opens a modal dialog
// returns only when that dialog has closed. The OnNextModal script therefore has to exist before
// the click, and what can be seen only while the dialog is up is saved in locals and compared
// afterwards.
class DispatchTest : public QObject
{
    Q_OBJECT
private slots:
    void surname_data();
    void surname();
    void limits_data();
    void limits();
    void editNeedsSelection_data();
    void editNeedsSelection();
    void editReplacesInPlace_data();
    void editReplacesInPlace();
    void blankNameIsIgnored_data();
    void blankNameIsIgnored();
    void cancelKeepsActionForNextAdd();
    void refusedFindKeepsAction();
    void individualAndFindShareTheDialog_data();
    void individualAndFindShareTheDialog();
    void unsavedDateStopsTheCommand_data();
    void unsavedDateStopsTheCommand();
    void guardDropsNoCurrentRecord();
    void editFailureIsReportedAndWindowStaysUsable_data();
    void editFailureIsReportedAndWindowStaysUsable();
};

void DispatchTest::surname_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("surname");
    // The surname starts at the last space and keeps it, so a first name can be typed straight in
    // front of it.
    QTest::newRow("two words") << "John Smith"
                               << " Smith";
    QTest::newRow("three words") << "Mary Ann Lee"
                                 << " Lee";
    QTest::newRow("one word") << "Smith"
                              << "Smith";
    // The last space is the final character here, so that single space is all that is left.
    QTest::newRow("trailing space") << "John Smith "
                                    << " ";
    // Spaces only at the front do not count as a separator: the result has none, unlike the
    // two-word case.
    QTest::newRow("leading spaces") << "  Smith"
                                    << "Smith";
    QTest::newRow("spaces only") << "   "
                                 << " ";
    QTest::newRow("empty") << ""
                           << "";
}

void DispatchTest::surname()
{
    QFETCH(QString, name);
    QFETCH(QString, surname);
    QCOMPARE(GetSurname(name), surname);
}

// The rows sit on both sides of each limit: 4 and 5 spouses, 14 and 15 siblings or children. A
// refused row expects an empty action because the script that would read it never runs.
void DispatchTest::limits_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("opens"); // the dialog's class, or empty when refused
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // Messages are compared character for character, so this text has to match the program's
    // wording exactly, spelling included.
    const QString maxmum = ". This is the maxmum the program can handle for each record";
    QTest::newRow("no parents") << "cParents"
                                << "listParent" << 0 << "frmInputParent"
                                << "Parent"
                                << ""
                                << "";
    QTest::newRow("two parents") << "cParents"
                                 << "listParent" << 2 << ""
                                 << ""
                                 << "A person cannot have more than two parents"
                                 << "Addtion of Parents";
    QTest::newRow("edit no parents") << "cPEdit"
                                     << "listParent" << 0 << ""
                                     << ""
                                     << "There are no names to edit"
                                     << "Modification of Name";
    // Editing parents needs no selected row, unlike the edit buttons in editNeedsSelection_data;
    // only an empty list is refused.
    QTest::newRow("edit two parents, none selected") << "cPEdit"
                                                     << "listParent" << 2 << "frmInputParent"
                                                     << "ParentEdit"
                                                     << ""
                                                     << "";
    QTest::newRow("4 spouses") << "cSpouse"
                               << "listSpouse" << 4 << "frmSpouseInput"
                               << "Spouse"
                               << ""
                               << "";
    QTest::newRow("5 spouses") << "cSpouse"
                               << "listSpouse" << 5 << ""
                               << ""
                               << "There are already 5 spouses" + maxmum << "Addition of Spouses";
    QTest::newRow("1 sibling") << "cSibling"
                               << "listSibling" << 1 << "frmInput"
                               << "Sibling"
                               << ""
                               << "";
    QTest::newRow("14 siblings") << "cSibling"
                                 << "listSibling" << 14 << "frmInput"
                                 << "Sibling"
                                 << ""
                                 << "";
    QTest::newRow("15 siblings") << "cSibling"
                                 << "listSibling" << 15 << ""
                                 << ""
                                 << "There are already 15 brothers/sisters" + maxmum
                                 << "Addition of Brothers/Sisters";
    QTest::newRow("1 child") << "cChild"
                             << "listChild" << 1 << "frmInput"
                             << "Child"
                             << ""
                             << "";
    QTest::newRow("14 children") << "cChild"
                                 << "listChild" << 14 << "frmInput"
                                 << "Child"
                                 << ""
                                 << "";
    QTest::newRow("15 children") << "cChild"
                                 << "listChild" << 15 << ""
                                 << ""
                                 << "There are already 15 children" + maxmum << "Addition of Children";
}

// Runs one button against a list of a given length and checks either the dialog that opens or the
// refusal shown instead.
void DispatchTest::limits()
{
    QFETCH(QString, button);
    QFETCH(QString, list);
    QFETCH(int, count);
    QFETCH(QString, opens);
    QFETCH(QString, action);
    QFETCH(QString, message);
    QFETCH(QString, title);
    EntryFixture f;
    f.file.addNamed("John Smith");
    f.open();
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("Name %1").arg(i);
    // The names go only into the widget, not into the record. The limit is thus tested on what the
    // list holds, and the file stays free of relatives for the check that nothing was stored.
    fill(f.window->findChild<QListWidget*>(list), names);
    // Each spouse row gets a matching blank date row, so the two lists stay the same length.
    if (list == "listSpouse") fill(f.window->listDate, QStringList(count, QString()));
    // A marker that is neither empty nor a real action tells an untouched value apart from one
    // that was cleared or set.
    PendingAction = QStringLiteral("left over");

    // Both stay empty when no dialog opens, which is just what the refused rows expect.
    QString opened, actionInDialog;
    OnNextModal closeIt([&](QDialog* dialog) {
        opened = QString::fromLatin1(dialog->metaObject()->className());
        // Read while the dialog is up, which proves the handler set the action before opening it.
        actionInDialog = PendingAction;
        dialog->close();
    });
    clickOn(f.window->findChild<QPushButton*>(button));

    QCOMPARE(opened, opens);
    QCOMPARE(actionInDialog, action);
    // A refusal leaves the action as it was; the close box keeps the dialog's own and writes nothing.
    QCOMPARE(PendingAction, opens.isEmpty() ? QStringLiteral("left over") : action);
    QCOMPARE(f.window->findChild<QListWidget*>(list)->count(), count);
    // Positions 11, 27 and 43 are where the first spouse, child and sibling are stored, so a
    // relative written by mistake would show up here.
    QVERIFY(!f.stored(FatherPosition) && !f.stored(11) && !f.stored(27) && !f.stored(43));
    if (opens.isEmpty()) {
        QCOMPARE(f.messages.shown.size(), qsizetype(1));
        QCOMPARE(f.messages.shown[0].kind, QStringLiteral("information"));
        QCOMPARE(f.messages.shown[0].text, message);
        QCOMPARE(f.messages.shown[0].title, title);
    } else {
        QVERIFY(f.messages.shown.empty());
    }
}

// Three buttons times two list states give six rows. An empty list and a list without a selection
// have different messages, so the handler must tell the two apart.
void DispatchTest::editNeedsSelection_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");
    for (const auto& [button, list] : {std::pair{"cHEdit", "listSpouse"}, std::pair{"cSEdit", "listSibling"},
                                       std::pair{"cCEdit", "listChild"}}) {
        QTest::addRow("%s empty", button) << button << list << 0 << "There are no names to edit";
        QTest::addRow("%s none selected", button) << button << list << 3 << "Select a name to edit";
    }
}

void DispatchTest::editNeedsSelection()
{
    QFETCH(QString, button);
    QFETCH(QString, list);
    QFETCH(int, count);
    QFETCH(QString, message);
    EntryFixture f;
    f.file.addNamed("John Smith");
    f.open();
    // Adding items selects none of them, so a count of 3 gives a filled list with no current row.
    fill(f.window->findChild<QListWidget*>(list), QStringList(count, QStringLiteral("Peter Smith")));
    // Only spouses have dates beside them; for the other lists the count is 0 and the date list is
    // just emptied.
    fill(f.window->listDate, QStringList(list == "listSpouse" ? count : 0, QString()));
    PendingAction = QStringLiteral("left over");
    PendingName = QStringLiteral("left name");

    // The empty script is there for ran(). Should a dialog open after all, it is rejected, so the
    // click returns and the test fails instead of hanging.
    OnNextModal never([](QDialog*) {});
    clickOn(f.window->findChild<QPushButton*>(button));

    QVERIFY(!never.ran());
    QCOMPARE(f.messages.shown.size(), qsizetype(1));
    QCOMPARE(f.messages.shown[0].text, message);
    QCOMPARE(f.messages.shown[0].title, QStringLiteral("Modification of Name"));
    // A refused edit must leave both pending values alone, so each was given its own marker above.
    QCOMPARE(PendingAction, QStringLiteral("left over"));
    QCOMPARE(PendingName, QStringLiteral("left name"));
}

// base is the position of the first entry of that kind in the record; list row i is stored at base
// + i.
void DispatchTest::editReplacesInPlace_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("base");
    QTest::addColumn<QString>("caption");
    QTest::newRow("child") << "cCEdit" << 27 << "Edit John Smith's Child";
    QTest::newRow("sibling") << "cSEdit" << 43 << "Edit John Smith's Brother/Sister";
}

void DispatchTest::editReplacesInPlace()
{
    QFETCH(QString, button);
    QFETCH(int, base);
    QFETCH(QString, caption);
    EntryFixture f;
    // Three neighbours are stored and the middle one is edited, so a write to the wrong position
    // would damage a name that is checked below.
    f.file.addRow(
        {{0, "John Smith"}, {base, "Ann Smith"}, {base + 1, "Peter Smith"}, {base + 2, "Jane Smith"}});
    f.open();
    QListWidget* list = base == 27 ? f.window->listChild : f.window->listSibling;
    // Row 1 is Peter Smith, stored at 28 for children and at 44 for siblings.
    list->setCurrentRow(1);
    QStringList seen;
    OnNextModal edit([&](QDialog* dialog) {
        auto* d = as<frmInput>(dialog);
        // Taken before typing: the dialog must start with the selected name in its box, while
        // PendingName is still empty.
        seen << d->windowTitle() << d->tInputName->text() << PendingName << PendingAction;
        // The outer spaces are typed on purpose; the list and the file must both end up with the
        // trimmed name.
        typeInto(d->tInputName, " Pete Smith ");
        clickOn(d->cOK);
    });
    clickOn(f.window->findChild<QPushButton*>(button));

    QCOMPARE(seen,
             (QStringList{caption, "Peter Smith", "", QString::fromLatin1(button == "cCEdit" ? "ChildEdit" : "SiblingEdit")}));
    const QStringList expected{"Ann Smith", "Pete Smith", "Jane Smith"};
    QCOMPARE(entries(list), expected);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(f.stored(base + i), FieldValue(expected[i]));
    // The position after the last entry, 30 or 46, must stay empty, otherwise the edit was
    // appended instead of replacing the old name.
    QVERIFY(!f.stored(base + 3));
    // A command that completes clears its action, whereas a cancelled one leaves it, as
    // cancelKeepsActionForNextAdd shows.
    QCOMPARE(PendingAction, QString());
}

void DispatchTest::blankNameIsIgnored_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("name entry") << "cSibling";
    QTest::newRow("spouse") << "cSpouse";
}

// Pressing OK on a name of only spaces must do nothing at all: no message, no entry, and the
// dialog stays up for another try.
void DispatchTest::blankNameIsIgnored()
{
    QFETCH(QString, button);
    EntryFixture f;
    f.file.addNamed("John Smith");
    f.open();
    bool stayedOpen = false;
    OnNextModal blank([&](QDialog* dialog) {
        // The widgets are looked up by object name because the two rows open different dialog
        // classes that share these names.
        typeInto(dialog->findChild<QLineEdit*>("tInputName"), "   ");
        clickOn(dialog->findChild<QPushButton*>("cOK"));
        // This has to be read inside the script, since OnNextModal rejects a dialog that is still
        // visible once the script returns.
        stayedOpen = dialog->isVisible();
    });
    clickOn(f.window->findChild<QPushButton*>(button));
    QVERIFY(stayedOpen);
    QVERIFY(f.messages.shown.empty());
    // Neither count can be negative, so a sum of 0 means both lists are empty.
    QCOMPARE(f.window->listSibling->count() + f.window->listSpouse->count(), 0);
    QVERIFY(!f.stored(11) && !f.stored(43));
}

// Cancels adding a sibling, then adds a child. The action left behind by the first command must
// not steer the second, or the child would be filed as a sibling.
void DispatchTest::cancelKeepsActionForNextAdd()
{
    EntryFixture f;
    f.file.addNamed("John Smith");
    f.open();
    {
        // The inner scope destroys this script before the next one is created, so only one is
        // waiting at a time.
        OnNextModal cancel([](QDialog* dialog) {
            typeInto(as<frmInput>(dialog)->tInputName, "Anna Smith");
            clickOn(as<frmInput>(dialog)->cCancel);
        });
        clickOn(f.window->cSibling);
        QVERIFY(cancel.ran());
    }
    QCOMPARE(PendingAction, QStringLiteral("Sibling"));
    QCOMPARE(f.window->listSibling->count(), 0);
    QVERIFY(!f.stored(43));

    QString caption;
    OnNextModal add([&](QDialog* dialog) {
        auto* input = as<frmInput>(dialog);
        caption = input->windowTitle();
        QCOMPARE(input->tInputName->text(), QStringLiteral(" Smith"));
        // The box already holds the surname with its leading space. Typing Peter at the start
        // gives Peter Smith without selecting or replacing anything.
        input->tInputName->home(false);
        QTest::keyClicks(input->tInputName, "Peter");
        clickOn(input->cOK);
    });
    clickOn(f.window->cChild);
    QCOMPARE(caption, QStringLiteral("Add John Smith's Child"));
    QCOMPARE(entries(f.window->listChild), QStringList{"Peter Smith"});
    // The name belongs at 27, the first child position, and not at 43, which the cancelled command
    // would have used.
    QCOMPARE(f.stored(27), FieldValue("Peter Smith"));
    QCOMPARE(f.window->listSibling->count(), 0);
    QCOMPARE(PendingAction, QString());
}

// Searches twice in the same dialog. The unknown name must leave the dialog, the typed text and
// the action in place, so that the second OK still runs as a find.
void DispatchTest::refusedFindKeepsAction()
{
    EntryFixture f;
    f.file.addNamed("John Smith");
    const long long mary = f.file.addNamed("Mary Lee");
    f.open();
    bool stayedOpen = false;
    OnNextModal find([&](QDialog* dialog) {
        auto* input = as<frmInput>(dialog);
        QCOMPARE(input->windowTitle(), QStringLiteral("Enter Individual's Name"));
        typeInto(input->tInputName, "Ann Lee");
        clickOn(input->cOK);
        // Sampled between the two attempts, because the successful one closes the dialog and
        // clears the action.
        stayedOpen =
            input->isVisible() && PendingAction == "FindRec" && input->tInputName->text() == "Ann Lee";
        typeInto(input->tInputName, "Mary Lee");
        clickOn(input->cOK);
    });
    f.window->mnuFind->trigger();

    QVERIFY(stayedOpen);
    QCOMPARE(f.messages.shown.size(), qsizetype(1));
    QCOMPARE(f.messages.shown[0].text, QStringLiteral("The individual record of Ann Lee is not in the "
                                                      "database. Make sure the spelling is correct."));
    QCOMPARE(f.messages.shown[0].title, QStringLiteral("Find Individual Record"));
    QCOMPARE(f.currentRowid(), mary);
    QCOMPARE(f.window->tName->text(), QStringLiteral("Mary Lee"));
    QCOMPARE(PendingAction, QString());
    // Still the two records from the start: a failed find must not add the name it looked for.
    QCOMPARE(f.file.count(), 2LL);
}

// The file starts with two records, so rows stays at 2 when the name exists and becomes 3 when the
// name is new and a record is added.
void DispatchTest::individualAndFindShareTheDialog_data()
{
    QTest::addColumn<bool>("viaMenu");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<long long>("rows");
    QTest::newRow("button, existing name") << false << "Mary Lee"
                                           << "Mary Lee" << 2LL;
    QTest::newRow("menu, existing name") << true << "Mary Lee"
                                         << "Mary Lee" << 2LL;
    QTest::newRow("button, new name trimmed") << false << "  Ann Lee  "
                                              << "Ann Lee" << 3LL;
    QTest::newRow("menu, new name") << true << "Ann Lee"
                                    << "Ann Lee" << 3LL;
}

void DispatchTest::individualAndFindShareTheDialog()
{
    QFETCH(bool, viaMenu);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(long long, rows);
    EntryFixture f;
    // The first record has a sibling, so the empty sibling list checked at the end proves that the
    // view moved on to another person.
    f.file.addRow({{0, "John Smith"}, {43, "Anna Smith"}});
    f.file.addNamed("Mary Lee");
    f.open();
    QString action;
    OnNextModal individual([&](QDialog* dialog) {
        action = PendingAction;
        // With a record open this button is enabled; guardDropsNoCurrentRecord covers the opposite
        // case.
        QVERIFY(as<frmInput>(dialog)->cIndividual->isEnabled());
        typeInto(as<frmInput>(dialog)->tInputName, typed);
        clickOn(as<frmInput>(dialog)->cOK);
    });
    // The menu entry and the button must lead to the same dialog, action and result.
    if (viaMenu)
        f.window->mnuAdd->trigger();
    else
        clickOn(f.window->cIndividual);

    QCOMPARE(action, QStringLiteral("Individual"));
    QCOMPARE(f.file.count(), rows);
    QCOMPARE(f.stored(0), FieldValue(shown));
    QCOMPARE(f.window->tName->text(), shown);
    QCOMPARE(f.window->listSibling->count(), 0);
    QCOMPARE(PendingAction, QString());
    QVERIFY(f.messages.shown.empty());
}

void DispatchTest::unsavedDateStopsTheCommand_data()
{
    QTest::addColumn<QString>("command");
    for (const char* command : {"mnuFind", "mnuAdd", "cIndividual", "cChild", "cCEdit", "cCDelete"})
        QTest::newRow(command) << command;
}

// A date the box refuses is reported once, and the command started with it does not go on.
void DispatchTest::unsavedDateStopsTheCommand()
{
    QFETCH(QString, command);
    EntryFixture f;
    f.file.addNamed("John Smith");
    f.open();
    f.type(f.window->tBornDate, "not a date");
    OnNextModal never([](QDialog*) {});
    // Commands are menu actions or buttons. The lookup as an action gives null for a button name,
    // which then falls through to the click.
    if (auto* menu = f.window->findChild<QAction*>(command))
        menu->trigger();
    else
        clickOn(f.window->findChild<QPushButton*>(command));
    QVERIFY(!never.ran());
    // Exactly one message also shows that the command stopped: had cCEdit gone on, its empty list
    // would have added a second one.
    QCOMPARE(f.messages.shown.size(), qsizetype(1));
    QCOMPARE(PendingAction, QString());
}

// Adding a relative needs a record to attach it to. Without one the typed name is dropped quietly,
// and no record is created for it.
void DispatchTest::guardDropsNoCurrentRecord()
{
    EntryFixture f;
    f.open(); // no individual: no current record
    // Set by hand because AddPerson is called directly below, without the button handler that
    // normally sets the action.
    PendingAction = QStringLiteral("Sibling");
    bool selectDisabled = false;
    OnNextModal sibling([&](QDialog* dialog) {
        selectDisabled = !as<frmInput>(dialog)->cIndividual->isEnabled();
        typeInto(as<frmInput>(dialog)->tInputName, "Anna Smith");
        clickOn(as<frmInput>(dialog)->cOK);
    });
    AddPerson(*f.window);
    QVERIFY(sibling.ran());
    QVERIFY(selectDisabled);
    QVERIFY(f.messages.shown.empty());
    QCOMPARE(f.file.count(), 0LL);
    QCOMPARE(f.window->listSibling->count(), 0);
}

void DispatchTest::editFailureIsReportedAndWindowStaysUsable_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("spouse") << "cHEdit";
    QTest::newRow("sibling") << "cSEdit";
    QTest::newRow("child") << "cCEdit";
}

void DispatchTest::editFailureIsReportedAndWindowStaysUsable()
{
    QFETCH(QString, button);
    EntryFixture f;
    // One relative of each kind, so each of the three edit buttons has a row to work on.
    f.file.addRow({{0, "John Smith"}, {11, "Mary Lee"}, {27, "Peter Smith"}, {43, "Anna Smith"}});
    // The trigger aborts every update of the table with the text refused, which the reported
    // message must contain. Reading is unaffected, so the record still opens.
    f.file.exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON Individual BEGIN SELECT RAISE(ABORT, 'refused'); END");
    f.open();
    // Selecting the first row everywhere meets the selection rule for whichever button this row
    // clicks, so the failure comes from the write.
    for (QListWidget* list :
         {f.window->listSpouse, f.window->listDate, f.window->listChild, f.window->listSibling})
        list->setCurrentRow(0);
    OnNextModal edit([](QDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("tInputName");
        typeInto(name, "Changed Name");
        clickOn(dialog->findChild<QPushButton*>("cOK"));
    });
    clickOn(f.window->findChild<QPushButton*>(button));

    QVERIFY(edit.ran());
    QCOMPARE(f.messages.shown.size(), qsizetype(1));
    QCOMPARE(f.messages.shown[0].kind, QStringLiteral("plain"));
    QVERIFY2(f.messages.shown[0].text.contains("refused"), qPrintable(f.messages.shown[0].text));
    // No dialog may be left open, since it would block input to the main window.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // The lists show what the file holds, not the refused change.
    for (QListWidget* list : {f.window->listSpouse, f.window->listChild, f.window->listSibling})
        QVERIFY(!entries(list).contains("Changed Name"));

    // Still usable: the next command runs.
    f.messages.shown.clear();
    // The earlier script object still exists, but it stopped polling after its first dialog, so
    // only this one answers.
    OnNextModal next([](QDialog* dialog) { dialog->close(); });
    clickOn(f.window->cChild);
    QVERIFY(next.ran());
}

// The class is declared in a .cpp file, so its generated moc code has to be included here.
QTEST_MAIN(DispatchTest)
#include "dispatch_test.moc"
