// Leaving a box writes its field; the menus own their Ctrl keys; a typed change is never lost; a
// failure of the store is shown and the view shown again from the file.
#include "windowfixture.h"

#include "family.h"
#include "recordlayout.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

namespace
{

// Positions index the values of one Individual row, with the name at 0. The fixture's addRow and
// field take the same numbers, so a test can set a field and read it back from the file without
// going through the window.
constexpr int SexPosition = SexField.position;
constexpr int BirthDayPosition = BirthDayField.position;
constexpr int BornPlacePosition = BornPlaceField.position;
constexpr int DeathDayPosition = DeathDayField.position;
constexpr int DeadPlacePosition = DeadPlaceField.position;
constexpr int RemarkPosition = RemarkField.position;

// The title of the question New asks; the key tests tell by it that New ran and not some other
// command.
const QString newTitle = QStringLiteral("Confirmation of Deletion of all Individual Records");
const QString dateMessage = QStringLiteral("The date format is mm/dd/yyyy.");

// One individual with every plain field set, and a child who has a record.
long long addJohn(const FamilyFile& file)
{
    // John goes in before Ann, and the tests count on the window opening on him. Position 27 is
    // the first child slot; it holds Ann's name, which leads to her record because the names are
    // equal. His dates give the age 60 that many rows below expect.
    const long long john = file.addRow({{0, QStringLiteral("John Smith")},
                                        {SexPosition, QStringLiteral("Male")},
                                        {BirthDayPosition, QStringLiteral("1920-12-31")},
                                        {BornPlacePosition, QStringLiteral("Leeds")},
                                        {DeathDayPosition, QStringLiteral("1980-05-05")},
                                        {DeadPlacePosition, QStringLiteral("York")},
                                        {RemarkPosition, QStringLiteral("A carpenter.")},
                                        {27, QStringLiteral("Ann Smith")}});
    file.addNamed(QStringLiteral("Ann Smith"));
    return john;
}

// Maps a box's object name to the position of its field. A name that is not in the table gives 0,
// the position of the individual's name, so a new box needs an entry here before a data row uses
// it.
int positionOf(const QString& box)
{
    static const QHash<QString, int> positions = {
        {QStringLiteral("cboSex"), SexPosition},           {QStringLiteral("tBornDate"), BirthDayPosition},
        {QStringLiteral("tBornPlace"), BornPlacePosition}, {QStringLiteral("tDeadDate"), DeathDayPosition},
        {QStringLiteral("tDeadPlace"), DeadPlacePosition}, {QStringLiteral("tNote"), RemarkPosition}};
    return positions.value(box);
}

// Adds the comparison itself, which counts as 1 or 0. The kind "plain" is the one a store failure
// is shown with.
int countOf(const QList<ShownMessage>& shown, const QString& kind)
{
    int n = 0;
    for (const ShownMessage& m : shown)
        n += m.kind == kind;
    return n;
}

// Runs a command by its key from the box that has the focus, or by the close box; false when the
// window refused to close.
bool runCommand(frmMain& w, const QString& command)
{
    // The keys are sent with Ctrl, so "new" is Ctrl+C, the key that copies in an ordinary text
    // box.
    static const QHash<QString, Qt::Key> keys = {{QStringLiteral("exit"), Qt::Key_E},
                                                 {QStringLiteral("delete"), Qt::Key_D},
                                                 {QStringLiteral("new"), Qt::Key_C}};
    // The one path whose result says something about the outcome; the others return true even when
    // the command was stopped, so their callers must look at the messages, the file and the focus.
    if (command == QLatin1String("close")) return w.close();
    if (command == QLatin1String("move")) {
        doubleClick(w.listChild, 0);
        return true;
    }
    // Sent to the box with the focus, not to the window, so the box gets its chance to take the
    // key first and still holds its typed text when the command starts.
    QTest::keyClick(QApplication::focusWidget(), keys.value(command), Qt::ControlModifier);
    return true;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name, which then runs once for each row. Each run builds its own WindowFixture,
// so no row sees another's file or messages.
class EditingTest : public QObject
{
    Q_OBJECT
private slots:
    void leavingABoxWritesItsField_data();
    void leavingABoxWritesItsField();
    void tabbingThroughAnUnchangedPlaceWritesItAgain();
    void refusedDateShowsItsMessageOncePerAttempt();
    void menusOwnTheirKeysInTextBoxes_data();
    void menusOwnTheirKeysInTextBoxes();
    void typedChangeSavedBeforeCommands_data();
    void typedChangeSavedBeforeCommands();
    void refusedDateStopsCommands_data();
    void refusedDateStopsCommands();
    void storeFailureIsShownAndTheViewReshown();
    void storeFailureInACommand_data();
    void storeFailureInACommand();
    void closingNeverWritesToAClosedFile_data();
    void closingNeverWritesToAClosedFile();
};

// Each row types one text into one box of John's record. "stored" is the field's value in the file
// afterwards, which for a refused text is the old value, and "age" is the label's text after the
// box was left.
void EditingTest::leavingABoxWritesItsField_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<FieldValue>("stored");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("age");
    // A FieldValue without text stands for Null, which the rows keep apart from empty text:
    // emptying a place stores empty text, emptying the remark, the sex or a date stores Null.
    const FieldValue null;
    const auto text = [](const char* t) { return FieldValue(QString::fromLatin1(t)); };
    // Age 60 is 1980 minus 1920. John died in May and was born on 31 December, so counting
    // completed years would give 59; the expected ages compare calendar years.
    QTest::newRow("place typed") << "tBornPlace"
                                 << "Hull" << text("Hull") << false << "60";
    QTest::newRow("place emptied: empty text") << "tBornPlace"
                                               << "" << text("") << false << "60";
    QTest::newRow("place blanks kept") << "tDeadPlace"
                                       << "  " << text("  ") << false << "60";
    QTest::newRow("remark typed") << "tNote"
                                  << " kind " << text(" kind ") << false << "60";
    QTest::newRow("remark emptied: Null") << "tNote"
                                          << "" << null << false << "60";
    QTest::newRow("sex emptied: Null") << "cboSex"
                                       << "" << null << false << "60";
    QTest::newRow("sex other text") << "cboSex"
                                    << "Unknown" << text("Unknown") << false << "60";
    // Guards against completion in the combo box, which could turn a typed "f" into the entry it
    // begins.
    QTest::newRow("sex start of an entry kept as typed") << "cboSex"
                                                         << "f" << text("f") << false << "60";
    QTest::newRow("sex blanks kept") << "cboSex"
                                     << " " << text(" ") << false << "60";
    // The month comes first in the box and the file holds the ISO form, so 3/7/1950 is stored as
    // 1950-03-07, and the age becomes 1980 minus 1950, 30.
    QTest::newRow("birth date") << "tBornDate"
                                << "3/7/1950" << text("1950-03-07") << false << "30";
    QTest::newRow("birth emptied: Null, no age") << "tBornDate"
                                                 << "" << null << false << "";
    // A blank is not the same as an empty box: the empty one clears the date, while the blank is
    // refused as no date, and 1920-12-31 stays.
    QTest::newRow("birth blanks refused") << "tBornDate"
                                          << " " << text("1920-12-31") << true << "60";
    // Read month first, 31 is no month, so the text is refused and not taken as day first.
    QTest::newRow("birth not a date") << "tBornDate"
                                      << "31/12/1950" << text("1920-12-31") << true << "60";
    QTest::newRow("death date") << "tDeadDate"
                                << "01/01/1990" << text("1990-01-01") << false << "70";
    // With no death date the age runs to the current year: 106 is 2026 minus 1920.
    QTest::newRow("death emptied: age to today") << "tDeadDate"
                                                 << "" << null << false << "106";
    QTest::newRow("death not a date") << "tDeadDate"
                                      << "1990" << text("1980-05-05") << true << "60";
}

void EditingTest::leavingABoxWritesItsField()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(FieldValue, stored);
    QFETCH(bool, refused);
    QFETCH(QString, age);
    WindowFixture f;
    const long long john = addJohn(f.file);
    f.openFamily();
    auto* widget = f.w().findChild<QWidget*>(box);
    f.type(widget, typed);
    f.tabOut();

    QCOMPARE(f.file.field(john, positionOf(box)), stored);
    // QCOMPARE leaves the test function when it fails, so the index 0 below is reached only when
    // there is a message.
    QCOMPARE(f.messages.shown.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(f.messages.shown[0].kind, QStringLiteral("information"));
        QCOMPARE(f.messages.shown[0].text, dateMessage);
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Date Input"));
    }
    // The focus stays in the box exactly when its text was refused; an accepted text lets the Tab
    // go on.
    QCOMPARE(QApplication::focusWidget() == widget, refused);
    QCOMPARE(f.w().labAge->text(), age);
    // Typing a sex that is not in the list must not add it as a third entry.
    QCOMPARE(f.w().cboSex->count(), 2);
    // The other fields stay as they were.
    QCOMPARE(f.file.field(john, RemarkPosition) == FieldValue(QStringLiteral("A carpenter.")),
             box != "tNote");
}

// The birth place starts as Null, which the box shows as nothing. Tabbing out without typing
// stores empty text, and the change from Null to empty text is what makes the write visible. The
// other two fields show that leaving one box does not touch its neighbours.
void EditingTest::tabbingThroughAnUnchangedPlaceWritesItAgain()
{
    WindowFixture f;
    const long long ann =
        f.file.addRow({{0, QStringLiteral("Ann")}, {DeadPlacePosition, QStringLiteral("Hull")}});
    f.openFamily();
    f.w().tBornPlace->setFocus(Qt::TabFocusReason);
    f.tabOut();
    QCOMPARE(f.file.field(ann, BornPlacePosition), FieldValue(QString()));
    QCOMPARE(f.file.field(ann, DeadPlacePosition), FieldValue(QStringLiteral("Hull")));
    QCOMPARE(f.file.field(ann, RemarkPosition), FieldValue());
}

// The real message box takes the focus and gives it back; neither may count as leaving the box.
void EditingTest::refusedDateShowsItsMessageOncePerAttempt()
{
    WindowFixture f;
    const long long john = addJohn(f.file);
    f.openFamily();
    f.messages.realBoxes = true;
    f.type(f.w().tBornDate, QStringLiteral("soon"));
    // The count must rise by exactly one each time. If the message box taking the focus counted as
    // leaving, the first attempt would already show two messages.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        f.tabOut();
        QCOMPARE(f.messages.shown.size(), attempt);
        QCOMPARE(QApplication::focusWidget(), f.w().tBornDate);
    }
    // Opening a window over the main window is no attempt to leave.
    QString help;
    {
        ModalCloser closer(&help);
        QTest::keyClick(f.w().tBornDate, Qt::Key_H, Qt::ControlModifier);
    }
    QCOMPARE(help, QStringLiteral("User's Guide"));
    // focusWidget looks at the application's active window, so the main window is made active
    // again before the focus is checked.
    QApplication::setActiveWindow(&f.w());
    QCOMPARE(f.messages.shown.size(), 2);
    QCOMPARE(QApplication::focusWidget(), f.w().tBornDate);
    // Leaving by mouse is the third attempt. The click goes to the viewport because that child
    // widget receives the mouse events of a scrolling text box.
    QTest::mouseClick(f.w().tNote->viewport(), Qt::LeftButton);
    QCOMPARE(f.messages.shown.size(), 3);
    QCOMPARE(QApplication::focusWidget(), f.w().tBornDate);
    QCOMPARE(f.w().tBornDate->text(), QStringLiteral("soon"));
    QCOMPARE(f.file.field(john, BirthDayPosition), FieldValue(QStringLiteral("1920-12-31")));
    QCOMPARE(f.file.field(john, BornPlacePosition), FieldValue(QStringLiteral("Leeds")));

    // A valid date ends the refusal: no fourth message comes, and the new date replaces the one
    // kept through all three attempts.
    f.type(f.w().tBornDate, QStringLiteral("02/02/1922"));
    f.tabOut();
    QCOMPARE(f.messages.shown.size(), 3);
    QCOMPARE(f.file.field(john, BirthDayPosition), FieldValue(QStringLiteral("1922-02-02")));
}

// Text boxes normally copy on Ctrl+C and select everything on Ctrl+A. The rows with
// commandsEnabled false check that a disabled command does not hand its key back to the box.
void EditingTest::menusOwnTheirKeysInTextBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("commandsEnabled");
    QTest::newRow("Ctrl+C in a place box runs New") << "tBornPlace" << int(Qt::Key_C) << true;
    QTest::newRow("Ctrl+C in the remark runs New") << "tNote" << int(Qt::Key_C) << true;
    QTest::newRow("Ctrl+C in the sex box runs New") << "cboSex" << int(Qt::Key_C) << true;
    QTest::newRow("Ctrl+A in a date box runs Add") << "tBornDate" << int(Qt::Key_A) << true;
    QTest::newRow("Ctrl+A in the name box runs Add") << "tName" << int(Qt::Key_A) << true;
    QTest::newRow("Ctrl+C with New disabled does nothing") << "tName" << int(Qt::Key_C) << false;
    QTest::newRow("Ctrl+A with the menu disabled does nothing") << "tName" << int(Qt::Key_A) << false;
}

void EditingTest::menusOwnTheirKeysInTextBoxes()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(bool, commandsEnabled);
    WindowFixture f;
    // Without an individual in the file the commands are disabled, which gives the last two rows
    // their state.
    if (commandsEnabled) addJohn(f.file);
    f.openFamily();
    // Whatever was shown while the file opened is dropped, so the count below belongs to the key
    // press.
    f.messages.shown.clear();
    // The name box needs some text here, as the selection made below must cover two characters and
    // still leave more to select.
    if (!commandsEnabled) f.w().tName->setText(QStringLiteral("typed"));
    // A marker: if the box copied its selection, this text would be replaced.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QSignalSpy add(f.w().mnuAdd, &QAction::triggered);
    auto* widget = f.w().findChild<QWidget*>(box);
    widget->setFocus(Qt::TabFocusReason);
    // Two selected characters expose both box actions. Copying would put them on the clipboard,
    // and selecting everything in "typed" would make the selection five characters long. The
    // remark and the sex box are no QLineEdit, so for them the clipboard check has to do.
    if (auto* line = qobject_cast<QLineEdit*>(widget)) line->setSelection(0, 2);

    QTest::keyClick(widget, Qt::Key(key), Qt::ControlModifier);

    const bool isNew = key == Qt::Key_C;
    // New shows itself by its question, Add by the signal of its action, since Add need not show a
    // message.
    QCOMPARE(f.messages.shown.size(), commandsEnabled && isNew ? 1 : 0);
    if (!f.messages.shown.isEmpty()) QCOMPARE(f.messages.shown[0].title, newTitle);
    QCOMPARE(add.count(), commandsEnabled && !isNew ? 1 : 0);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    if (auto* line = qobject_cast<QLineEdit*>(widget)) QCOMPARE(line->selectedText().size(), 2);
}

void EditingTest::typedChangeSavedBeforeCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Exit answered No") << "exit";
    QTest::newRow("Delete answered No") << "delete";
    QTest::newRow("New answered No") << "new";
    QTest::newRow("close box") << "close";
    QTest::newRow("double-click move") << "move";
}

void EditingTest::typedChangeSavedBeforeCommands()
{
    QFETCH(QString, command);
    WindowFixture f;
    const long long john = addJohn(f.file);
    f.openFamily();
    // Typing into the remark afterwards leaves the place box, so "Hull" is saved in the usual way.
    // The remark still has the focus when the command runs, and its text reaches the file only if
    // the command saves it first.
    f.type(f.w().tDeadPlace, QStringLiteral("Hull"));
    f.type(f.w().tNote, QStringLiteral("typed, not left"));

    QVERIFY(runCommand(f.w(), command));

    QCOMPARE(f.file.field(john, DeadPlacePosition), FieldValue(QStringLiteral("Hull")));
    QCOMPARE(f.file.field(john, RemarkPosition), FieldValue(QStringLiteral("typed, not left")));
    // No answer was queued, and the questions of Exit, Delete and New count as answered No: both
    // records are still there and the file stays open.
    QCOMPARE(f.file.count(), 2);
    QCOMPARE(countOf(f.messages.shown, QStringLiteral("plain")), 0);
    // The double-click on John's first child moves to Ann, so John's remark must have been written
    // to his record before the view changed.
    if (command == "move") QCOMPARE(f.w().tName->text(), QStringLiteral("Ann Smith"));
    QCOMPARE(IsDBOpen(), command != "close");
}

void EditingTest::refusedDateStopsCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Exit") << "exit";
    QTest::newRow("Delete") << "delete";
    QTest::newRow("New") << "new";
    QTest::newRow("close box") << "close";
}

void EditingTest::refusedDateStopsCommands()
{
    QFETCH(QString, command);
    WindowFixture f;
    const long long john = addJohn(f.file);
    f.openFamily();
    f.type(f.w().tDeadDate, QStringLiteral("later"));
    // Only the close box reports the refusal through its result; the key commands return true here
    // as well.
    QCOMPARE(runCommand(f.w(), command), command != "close");

    // One message in all, the one about the date: the command stopped before it asked its own
    // question.
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown[0].text, dateMessage);
    QCOMPARE(QApplication::focusWidget(), f.w().tDeadDate);
    QVERIFY(f.w().isVisible());
    QVERIFY(IsDBOpen());
    QCOMPARE(f.file.count(), 2);
    QCOMPARE(f.file.field(john, DeathDayPosition), FieldValue(QStringLiteral("1980-05-05")));
}

void EditingTest::storeFailureIsShownAndTheViewReshown()
{
    WindowFixture f;
    const long long john = addJohn(f.file);
    // The trigger makes SQLite abort each UPDATE of an individual with the text "refused", which
    // the message repeats in brackets.
    f.file.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Individual "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    f.openFamily();
    f.type(f.w().tDeadPlace, QStringLiteral("Hull"));
    f.tabOut();
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown[0].kind, QStringLiteral("plain"));
    QCOMPARE(f.messages.shown[0].text, QStringLiteral("The family file refused the change. (refused)"));
    // The typed "Hull" is gone from the box as well, because the view was read again from the file
    // and shows the stored "York".
    QCOMPARE(f.w().tDeadPlace->text(), QStringLiteral("York"));
    QCOMPARE(f.file.field(john, DeadPlacePosition), FieldValue(QStringLiteral("York")));

    // Still usable: an unchanged box writes nothing, so the user can leave and exit.
    f.w().tDeadPlace->setFocus(Qt::TabFocusReason);
    // The trigger is still in place, so an UPDATE attempted here would show another refusal, and
    // the count of 2 below would not hold.
    f.tabOut();
    f.messages.answers = {true};
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(f.messages.shown.size(), 2);
    QCOMPARE(f.messages.shown[1].title, QStringLiteral("Confirmation of Exit"));
    QVERIFY(!IsDBOpen());
}

// "refused" is the SQL statement the trigger aborts, and it must be the one the command uses:
// creating a relative inserts a row, while Delete and New both delete.
void EditingTest::storeFailureInACommand_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("command");
    QTest::newRow("creating a missing relative") << "INSERT"
                                                 << "create";
    QTest::newRow("Delete") << "DELETE"
                            << "delete";
    QTest::newRow("New") << "DELETE"
                         << "new";
}

void EditingTest::storeFailureInACommand()
{
    QFETCH(QString, refused);
    QFETCH(QString, command);
    WindowFixture f;
    addJohn(f.file);
    // Set up after addJohn, whose own inserts the INSERT trigger would refuse.
    f.file.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON Individual "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(refused));
    f.openFamily();
    // Yes to the command's question, so the work really starts and reaches the trigger.
    f.messages.answers = {true};
    // No record is called Nobody, so this asks whether to create one. runGuarded turns the failure
    // into a message and returns false.
    if (command == "create")
        QVERIFY(!f.w().runGuarded([&] { f.w().DblFindOrAdd(QStringLiteral("Nobody")); }));
    else
        QVERIFY(runCommand(f.w(), command));

    // The first message is the question answered Yes, the second the failure.
    QCOMPARE(f.messages.shown.size(), 2);
    QCOMPARE(f.messages.shown[1].kind, QStringLiteral("plain"));
    QCOMPARE(f.messages.shown[1].text, QStringLiteral("The family file refused the change. (refused)"));
    QCOMPARE(f.file.count(), 2);
    // The view is back on John with his child and places, though Delete or New had already been
    // confirmed.
    QCOMPARE(f.w().tName->text(), QStringLiteral("John Smith"));
    QCOMPARE(entries(f.w().listChild), QStringList({"Ann Smith"}));
    QCOMPARE(f.w().tBornPlace->text(), QStringLiteral("Leeds"));
    QVERIFY(f.w().mnuClear->isEnabled());
    QVERIFY(f.w().isVisible());
}

// Exit asks first and so shows one message; the close box asks nothing.
void EditingTest::closingNeverWritesToAClosedFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Exit answered Yes") << "exit";
    QTest::newRow("close box") << "close";
}

// The typed date is saved before the file closes; destroying the window afterwards takes the focus
// from the box again, which must not reach the closed file.
void EditingTest::closingNeverWritesToAClosedFile()
{
    QFETCH(QString, command);
    WindowFixture f;
    const long long john = addJohn(f.file);
    f.openFamily();
    f.type(f.w().tBornDate, QStringLiteral("1/1/1921"));
    f.messages.answers = {true};
    QVERIFY(runCommand(f.w(), command));
    QVERIFY(!IsDBOpen());
    QVERIFY(!f.w().isVisible());
    // Destroys the window while the fixture and its record of messages live on, so a failure shown
    // during the destruction would still be counted in the next line.
    f.window.reset();
    QCOMPARE(f.messages.shown.size(), command == "exit" ? 1 : 0);
    QCOMPARE(f.file.field(john, BirthDayPosition), FieldValue(QStringLiteral("1921-01-01")));
}

// Supplies main with the application object the widgets need. The moc include after it is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(EditingTest)
#include "editing_test.moc"
