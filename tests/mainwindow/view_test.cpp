// The window's states, startup, Open and Exit, and what the record view shows.
#include "windowfixture.h"
#include "twips.h"
#include "waiting.h"

#include "family.h"
#include "familyholder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <SQLiteCpp/SQLiteCpp.h>
#include <optional>

namespace
{

// The record view's controls: every control of the window that can take the focus, but for
// cIndividual, which an empty family leaves enabled, and tName, which is never disabled.
QList<QWidget*> recordView(frmMain& w)
{
    // findChildren searches the whole tree, so it also returns the inner widgets of compound
    // controls, such as the line edit of an editable combo box. Requiring the central widget or
    // one of the two frames as direct parent drops those, and the focus policy drops labels and
    // the frames' own kind.
    QList<QWidget*> controls;
    for (QWidget* control : w.centralWidget()->findChildren<QWidget*>()) {
        const QWidget* container = control->parentWidget();
        const bool inLayout =
            container == w.centralWidget() || container == w.Frame1 || container == w.Frame2;
        if (inLayout && control->focusPolicy() != Qt::NoFocus && control != w.cIndividual &&
            control != w.tName)
            controls << control;
    }
    return controls;
}

} // namespace

// Each test builds its own WindowFixture, adds rows to the fixture's family file and only then
// opens it, so the window reads finished data. Rows are given as pairs of field number and value.
// A slot ending in _data supplies the rows for the slot of the same name without the ending, which
// QFETCH reads by column name. IsDBOpen and IndividualSet are global, so they speak of whichever
// family the window under test has open.
class ViewTest : public QObject
{
    Q_OBJECT
private slots:
    void startupShowsAboutBeforeTheWindow();
    void states_data();
    void states();
    void open_data();
    void open();
    void openCannotBeChosenTwice();
    void exit_data();
    void exit();
    void fullRecord();
    void fewerRelativesThanBefore();
    void periods_data();
    void periods();
    void age_data();
    void age();
    void spouseAndPeriodRowsPair();
    void infoWindowsFromTheirKeys_data();
    void infoWindowsFromTheirKeys();
    void longTextsShowTheirBeginning();
    void sexBoxEmptyWithoutARecord();
    void sexBoxShowsItsEntriesWhole();
    void spouseAndPeriodListsScrollTogether_data();
    void spouseAndPeriodListsScrollTogether();
    void datesLieBelowTheirFramesTopLine();
    void endDatesLineUp();
};

void ViewTest::startupShowsAboutBeforeTheWindow()
{
    // Constructing the fixture already loads the window, so what happened during the load can only
    // be checked from what the fixture recorded: the title of the modal window, and whether the
    // main window was visible meanwhile.
    WindowFixture f;
    QCOMPARE(f.loadModalTitle, QStringLiteral("About Quendry"));
    QVERIFY(!f.visibleDuringLoad);
    QCOMPARE(f.w().cboSex->count(), 2);
    QCOMPARE(f.w().cboSex->itemText(0), QStringLiteral("Male"));
    QCOMPARE(f.w().cboSex->itemText(1), QStringLiteral("Female"));
    // Editable, so that a record's text which is neither entry can still be shown;
    // fewerRelativesThanBefore relies on this with "unknown".
    QVERIFY(f.w().cboSex->isEditable());
}

void ViewTest::states_data()
{
    // Both -1 and 0 add no rows in states(). They differ in that 0 opens the empty file and -1
    // opens nothing, which is why the individual button is enabled for one and not for the other.
    QTest::addColumn<int>("individuals"); // -1: no file opened
    QTest::addColumn<bool>("viewEnabled");
    QTest::addColumn<bool>("individualButton");
    QTest::addColumn<bool>("openEnabled");
    QTest::newRow("no database") << -1 << false << false << true;
    QTest::newRow("empty database") << 0 << false << true << false;
    QTest::newRow("individual shown") << 2 << true << true << false;
}

void ViewTest::states()
{
    QFETCH(int, individuals);
    QFETCH(bool, viewEnabled);
    QFETCH(bool, individualButton);
    QFETCH(bool, openEnabled);
    WindowFixture f;
    for (int i = 0; i < individuals; ++i)
        f.file.addNamed(QStringLiteral("Person %1").arg(i));
    if (individuals >= 0) f.openFamily();
    frmMain& w = f.w();

    const QList<QWidget*> view = recordView(w);
    // The fixed count keeps the loop below from passing on an empty or shortened list. A control
    // added to or taken from the layout changes it, and then this number has to follow.
    QCOMPARE(view.size(), 23);
    // The comparison is made inside QVERIFY2 so that a failure names the control, which QCOMPARE
    // on two booleans would not.
    for (QWidget* control : view)
        QVERIFY2(control->isEnabled() == viewEnabled, qPrintable(control->objectName()));
    QCOMPARE(w.cIndividual->isEnabled(), individualButton);
    QCOMPARE(w.mnuOpen->isEnabled(), openEnabled);
    QCOMPARE(w.mnuClear->isEnabled(), viewEnabled);
    QCOMPARE(w.mnuRecord->menuAction()->isEnabled(), viewEnabled);
    QCOMPARE(w.mnuFamily->menuAction()->isEnabled(), viewEnabled);
    for (QAction* item : {w.mnuAdd, w.mnuDelete, w.mnuFind})
        QCOMPARE(item->isEnabled(), viewEnabled);
    // These have no column in the data because they stay usable in all three states, so that the
    // user can leave or get help without a family.
    for (QAction* item :
         {w.mnuExit, w.mnuHelp1, w.mnuAbout, w.mnuHelp->menuAction(), w.mnuFile->menuAction()})
        QVERIFY(item->isEnabled());
    // recordView leaves tName out, so it is checked here by itself. It is read-only instead of
    // disabled, and so can still take the focus.
    QVERIFY(w.tName->isEnabled());
    QVERIFY(w.tName->isReadOnly());
    QCOMPARE(w.tName->focusPolicy(), Qt::StrongFocus);
}

void ViewTest::open_data()
{
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("messageKind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // How the plain box's detailed text begins: why the file did not open.
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("opened");
    // Plain C strings let one table be walked twice, once for the dialog and once for the command
    // line. QTest turns them into QString when they are streamed into the row.
    struct Case {
        const char* name;
        const char* kind;
        const char* messageKind;
        const char* message;
        const char* title;
        const char* detail;
        bool opened;
    };
    const Case cases[] = {
        {"empty file", "empty", "information",
         "The database contains no individual records. You can now start to build a new family database "
         "by entering a individual record of any family member.",
         "Quendry", "", true},
        {"file with individuals", "individuals", "", "", "", "", true},
        {"cancelled", "cancel", "", "", "", "", false},
        {"not a database", "text", "plain", "Can't open database.", "", "The file is not a family file.",
         false},
        {"missing file", "missing", "plain", "Can't open database.", "",
         "The family file could not be opened", false},
        {"locked file", "locked", "plain", "Can't open database.", "",
         "The family file is locked by another program.", false},
        {"open in another window", "held", "information",
         "The family file is open in another Quendry window; close it there first.", "Quendry", "", false},
    };
    // A file named on the command line opens as the one chosen in the Open dialog.
    for (const bool given : {false, true}) {
        for (const Case& c : cases) {
            // Only a dialog can be cancelled, so the seven cases give 7 + 6 = 13 rows. The
            // QByteArray is needed because == between a const char* and a literal compares
            // addresses, not text.
            if (given && QByteArray(c.kind) == "cancel") continue;
            // The prefix keeps the row names distinct between the two passes.
            QTest::addRow("%s%s", given ? "command line, " : "", c.name)
                << given << c.kind << c.messageKind << c.message << c.title << c.detail << c.opened;
        }
    }
}

void ViewTest::open()
{
    QFETCH(bool, given);
    QFETCH(QString, kind);
    QFETCH(QString, messageKind);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    QFETCH(bool, opened);
    WindowFixture f;
    if (kind == QLatin1String("individuals")) {
        f.file.addRow({{0, QStringLiteral("Ann Smith")}, {2, QStringLiteral("1950-03-07")}});
        f.file.addNamed(QStringLiteral("Bob Smith"));
    }
    // The path stays that of the fixture's family except for "text" and "missing", which point at
    // another name in the same folder. The fixture's own file is then untouched, and the count
    // further down still refers to it.
    QString path = f.file.path();
    if (kind == QLatin1String("text")) {
        path = f.file.folder() + QStringLiteral("/notes.mdb");
        QFile notes(path);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("these are not the family\n");
    } else if (kind == QLatin1String("missing")) {
        path = f.file.folder() + QStringLiteral("/nowhere.mdb");
    }
    // Another program holding the file for writing.
    std::optional<SQLite::Database> locker;
    if (kind == QLatin1String("locked")) {
        // The lock lasts as long as this connection keeps its transaction open, so locker has to
        // outlive the attempt to open the family. It is declared outside the if for that reason.
        locker.emplace(path.toStdString(), SQLite::OPEN_READWRITE);
        locker->exec("BEGIN EXCLUSIVE");
    }
    std::optional<FamilyHolder> otherWindow;
    if (kind == QLatin1String("held")) {
        // The other holder must have the file before the window tries it; checking opened() keeps
        // a failed start from being mistaken for a family nobody holds.
        otherWindow.emplace(path);
        QVERIFY(otherWindow->opened());
    }
    // There are three ways in: a given path goes past the dialog, a cancelled dialog is the menu
    // item triggered with no answer prepared, and f.open answers the dialog with the path. The
    // count of dialogs asked, checked next, tells them apart.
    if (given)
        f.w().OpenGivenFile(path);
    else if (kind == QLatin1String("cancel"))
        f.w().mnuOpen->trigger();
    else
        f.open(path);

    QCOMPARE(f.openFile.asked, given ? 0 : 1);
    if (!given) {
        QCOMPARE(f.openFile.askedTitle, QStringLiteral("Open database file"));
        QCOMPARE(f.openFile.askedFilter, QStringLiteral("Database files (*.mdb)"));
    }
    // A writable file is never offered as a copy.
    QCOMPARE(f.saveFile.asked, 0);
    QCOMPARE(IsDBOpen(), opened);
    QCOMPARE(f.w().mnuOpen->isEnabled(), !opened);
    // At most one message is expected, and none after a cancel or when a family with individuals
    // opens. The size is compared before shown[0] is used, since QCOMPARE returns from the test on
    // failure and so protects the index.
    QCOMPARE(f.messages.shown.size(), messageKind.isEmpty() ? 0 : 1);
    if (!messageKind.isEmpty()) {
        QCOMPARE(f.messages.shown[0].kind, messageKind);
        QCOMPARE(f.messages.shown[0].text, message);
        QCOMPARE(f.messages.shown[0].title, title);
        // An expected detail is compared by its beginning only. The empty case needs its own
        // branch because startsWith("") is true for any text and would let an unexpected detail
        // through.
        const QString shownDetail = f.messages.shown[0].detail;
        QVERIFY2(detail.isEmpty() ? shownDetail.isEmpty() : shownDetail.startsWith(detail),
                 qPrintable(shownDetail));
    }
    // Destroying the connection ends its transaction and with it the exclusive lock, before
    // f.file.count() turns to the same file below.
    locker.reset();
    QCOMPARE(f.w().tName->text(),
             kind == QLatin1String("individuals") ? QStringLiteral("Ann Smith") : QString());
    // Dates are stored as year-month-day and shown as month/day/year, so 1950-03-07 appears as
    // 03/07/1950.
    if (kind == QLatin1String("individuals")) QCOMPARE(f.w().tBornDate->text(), QStringLiteral("03/07/1950"));
    // Neither a refused nor a successful opening may add or remove rows: two were put in for
    // "individuals" and none for the other kinds.
    QCOMPARE(f.file.count(), kind == QLatin1String("individuals") ? 2 : 0);
    if (!opened) {
        // The no-database state, from which Open can be tried again.
        QVERIFY(!f.w().cIndividual->isEnabled());
        QVERIFY(!f.w().tNote->isEnabled());
    }
    if (otherWindow) {
        // Ending the holder abruptly shows that its claim on the file does not outlive it. The
        // same window, refused a moment ago, must then be able to open the family.
        otherWindow->killHard();
        f.open(path);
        QVERIFY(IsDBOpen());
    }
}

void ViewTest::openCannotBeChosenTwice()
{
    WindowFixture f;
    f.w().mnuOpen->trigger(); // cancelled
    QVERIFY(f.w().mnuOpen->isEnabled());
    f.openFamily();
    // The shortcut must do nothing once a family is open. The two dialogs counted below are the
    // cancelled one and the one from openFamily, so a third would mean that Ctrl+O got through.
    QTest::keyClick(&f.w(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.openFile.asked, 2);
}

void ViewTest::exit_data()
{
    // The question is asked only while a family is open; without one, the window closes at once,
    // and the answer column has no effect.
    QTest::addColumn<bool>("databaseOpen");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("ended");
    QTest::newRow("no database") << false << false << false << true;
    QTest::newRow("answered No") << true << false << true << false;
    QTest::newRow("answered Yes") << true << true << true << true;
}

void ViewTest::exit()
{
    QFETCH(bool, databaseOpen);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, ended);
    WindowFixture f;
    f.file.addNamed(QStringLiteral("Ann Smith"));
    if (databaseOpen) f.openFamily();
    // The answer has to be in place before the key is pressed, because the question is put and
    // answered while the key press is being handled.
    f.messages.answers = {answer};
    QTest::keyClick(&f.w(), Qt::Key_E, Qt::ControlModifier);

    QCOMPARE(f.messages.shown.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(f.messages.shown[0].kind, QStringLiteral("question"));
        QCOMPARE(f.messages.shown[0].text, QStringLiteral("Are you sure to exit Quendry?"));
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Confirmation of Exit"));
    }
    QCOMPARE(f.w().isVisible(), !ended);
    QCOMPARE(IsDBOpen(), databaseOpen && !ended);
    // Answering No must leave more than the window: the record stays on view and the record set
    // keeps its current record, so work can go on.
    if (!ended && databaseOpen) {
        QCOMPARE(f.w().tName->text(), QStringLiteral("Ann Smith"));
        QVERIFY(IndividualSet->HasCurrentRecord());
    }
}

void ViewTest::fullRecord()
{
    WindowFixture f;
    // The numbers are field positions: 0 to 6 hold the person's own data, 7 and 8 the parents,
    // spouses start at 11, children at 27 and siblings at 43. Periods start at 16 as pairs of
    // start and end, so spouse row n, counted from 0, has its period in fields 16 + 2n and 17 +
    // 2n.
    f.file.addRow({{0, QStringLiteral("John Smith")},
                   {1, QStringLiteral("Male")},
                   {2, QStringLiteral("1920-12-31")},
                   {3, QStringLiteral("Leeds")},
                   {4, QStringLiteral("1990-01-01")},
                   {5, QStringLiteral("York")},
                   {6, QStringLiteral("A carpenter.\nLater a teacher.")},
                   {7, QStringLiteral("Tom Smith")},
                   {8, QStringLiteral("Mary Brown")},
                   {11, QStringLiteral("Jane Doe")},
                   {12, QStringLiteral("Rose Grey")},
                   {16, QStringLiteral("1945-06-01")},
                   {17, QStringLiteral("1960-02-03")},
                   {27, QStringLiteral("Ann Smith")},
                   {28, QStringLiteral("Bob Smith")},
                   {43, QStringLiteral("Eve Smith")}});
    f.openFamily();
    frmMain& w = f.w();
    QCOMPARE(w.tName->text(), QStringLiteral("John Smith"));
    QCOMPARE(w.cboSex->currentText(), QStringLiteral("Male"));
    QCOMPARE(w.tBornDate->text(), QStringLiteral("12/31/1920"));
    QCOMPARE(w.tBornPlace->text(), QStringLiteral("Leeds"));
    QCOMPARE(w.tDeadDate->text(), QStringLiteral("01/01/1990"));
    QCOMPARE(w.tDeadPlace->text(), QStringLiteral("York"));
    QCOMPARE(w.tNote->toPlainText(), QStringLiteral("A carpenter.\nLater a teacher."));
    QCOMPARE(entries(w.listParent), QStringList({"Tom Smith", "Mary Brown"}));
    QCOMPARE(entries(w.listSpouse), QStringList({"Jane Doe", "Rose Grey"}));
    // The list of periods has one row for each spouse shown. Rose Grey's fields 18 and 19 were not
    // set, so her row is empty but present, which keeps the rows of the two lists in step.
    QCOMPARE(entries(w.listDate), QStringList({"06/01/1945    02/03/1960", ""}));
    QCOMPARE(entries(w.listChild), QStringList({"Ann Smith", "Bob Smith"}));
    QCOMPARE(entries(w.listSibling), QStringList({"Eve Smith"}));
    // The age is the difference of the years alone: 1990 - 1920 = 70, although only 69 years and a
    // day lie between the two dates.
    QCOMPARE(w.labAge->text(), QStringLiteral("70"));
}

void ViewTest::fewerRelativesThanBefore()
{
    WindowFixture f;
    // This record has more relatives than "Few" in each list, so that an entry left over from it
    // would show up in the comparisons below.
    f.file.addRow({{0, QStringLiteral("Many")},
                   {7, QStringLiteral("F")},
                   {8, QStringLiteral("M")},
                   {11, QStringLiteral("S1")},
                   {12, QStringLiteral("S2")},
                   {27, QStringLiteral("Few")},
                   {28, QStringLiteral("C2")},
                   {29, QStringLiteral("C3")},
                   {30, QStringLiteral("C4")},
                   {43, QStringLiteral("B1")},
                   {44, QStringLiteral("B2")}});
    // A Null slot in the middle ends the list: C5 after it is never shown.
    f.file.addRow({{0, QStringLiteral("Few")},
                   {27, QStringLiteral("C1")},
                   {29, QStringLiteral("C5")},
                   {11, QStringLiteral("T1")},
                   {16, QStringLiteral("2001-02-03")},
                   {1, QStringLiteral("unknown")}});
    f.openFamily();
    // A name that already has a record leads to that record, which the name box confirms below.
    f.w().DblFindOrAdd(QStringLiteral("Few"));
    frmMain& w = f.w();
    QCOMPARE(w.tName->text(), QStringLiteral("Few"));
    QCOMPARE(w.cboSex->currentText(), QStringLiteral("unknown"));
    // The text "unknown" is shown without becoming an entry of the list, which still holds just
    // its two.
    QCOMPARE(w.cboSex->count(), 2);
    QCOMPARE(entries(w.listChild), QStringList({"C1"}));
    QCOMPARE(entries(w.listSpouse), QStringList({"T1"}));
    // With no end date, the row is padded by 14 blanks: the four that separate the dates and ten
    // for the missing date itself.
    QCOMPARE(entries(w.listDate), QStringList({"02/03/2001" + QString(14, QLatin1Char(' '))}));
    QVERIFY(entries(w.listParent).isEmpty());
    QVERIFY(entries(w.listSibling).isEmpty());
    QVERIFY(w.tBornDate->text().isEmpty());
    QVERIFY(w.labAge->text().isEmpty());
}

void ViewTest::periods_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("shown");
    // Four separating blanks plus the ten characters of a date. The same gap serves for either
    // missing date, so a row with at least one date is always 24 characters long, while a row with
    // neither is empty instead of blank.
    const QString gap(14, QLatin1Char(' '));
    QTest::newRow("both") << "1950-03-07"
                          << "1970-11-20"
                          << "03/07/1950    11/20/1970";
    QTest::newRow("start only") << "1950-03-07"
                                << ""
                                << "03/07/1950" + gap;
    QTest::newRow("end only") << ""
                              << "1970-11-20" << gap + "11/20/1970";
    QTest::newRow("neither") << ""
                             << ""
                             << "";
}

void ViewTest::periods()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, shown);
    // An empty test value becomes a default-constructed FieldValue, not one holding an empty
    // string, so that the field counts as missing.
    const auto field = [](const QString& text) { return text.isEmpty() ? FieldValue() : FieldValue(text); };
    WindowFixture f;
    // Fields 18 and 19 belong to the second spouse (16 + 2 * 1). The first spouse has no period,
    // so a shift by one row would be seen in the comparison at the end.
    f.file.addRow({{0, QStringLiteral("A")},
                   {11, QStringLiteral("First")},
                   {12, QStringLiteral("Second")},
                   {18, field(start)},
                   {19, field(end)}});
    f.openFamily();
    QCOMPARE(f.w().listSpouse->count(), 2);
    QCOMPARE(entries(f.w().listDate), QStringList({QString(), shown}));
}

void ViewTest::age_data()
{
    QTest::addColumn<QString>("born");
    QTest::addColumn<QString>("dead");
    QTest::addColumn<QString>("age");
    // One day apart, yet the age is 1, because only the years are subtracted.
    QTest::newRow("born and died across new year") << "12/31/1950"
                                                   << "01/01/1951"
                                                   << "1";
    // A negative difference is shown as it is, neither hidden nor cut to zero.
    QTest::newRow("death year before birth year") << "05/05/1960"
                                                  << "05/05/1950"
                                                  << "-10";
    QTest::newRow("alive: counted to this year") << "07/01/1950"
                                                 << ""
                                                 << "76";
    // A death text that cannot be read as a date counts like an empty one, so the result equals
    // that of the row above.
    QTest::newRow("death text not a date") << "07/01/1950"
                                           << "someday"
                                           << "76";
    QTest::newRow("no birth date") << ""
                                   << "01/01/1990"
                                   << "";
    // A bare year is not accepted as a birth date, and without a birth date there is no age,
    // whatever the date of death.
    QTest::newRow("birth text not a date") << "1950"
                                           << "01/01/1990"
                                           << "";
    // Zero is a real age and is shown as "0"; the empty text is kept for an age that cannot be
    // worked out.
    QTest::newRow("same year") << "01/01/2000"
                               << "12/31/2000"
                               << "0";
}

void ViewTest::age()
{
    QFETCH(QString, born);
    QFETCH(QString, dead);
    QFETCH(QString, age);
    WindowFixture f;
    // No family is opened here: ShowAge works from the texts in the two date boxes, so setting
    // them is enough.
    f.w().tBornDate->setText(born);
    f.w().tDeadDate->setText(dead);
    f.w().ShowAge();
    QCOMPARE(f.w().labAge->text(), age);
}

void ViewTest::spouseAndPeriodRowsPair()
{
    WindowFixture f;
    // Only the third spouse has a date, in field 20 (16 + 2 * 2). The rows before it in the list
    // of periods are empty but must still exist, as row 1 is clicked below.
    f.file.addRow({{0, QStringLiteral("A")},
                   {11, QStringLiteral("S1")},
                   {12, QStringLiteral("S2")},
                   {13, QStringLiteral("S3")},
                   {20, QStringLiteral("1990-01-01")}});
    f.openFamily();
    frmMain& w = f.w();
    const auto click = [](QListWidget* list, int row) {
        // An item view receives its mouse events through its viewport, and visualItemRect gives
        // the row in the viewport's coordinates, so both have to be used together.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    };
    click(w.listSpouse, 2);
    QCOMPARE(w.listSpouse->currentRow(), 2);
    QCOMPARE(w.listDate->currentRow(), 2);
    click(w.listDate, 1);
    QCOMPARE(w.listSpouse->currentRow(), 1);
    QCOMPARE(w.listDate->currentRow(), 1);
    // The pairing must follow the current row however it changes, by keyboard as well as by mouse.
    // Down moves from row 1 to row 2, and the list of spouses has to go along.
    QTest::keyClick(w.listDate, Qt::Key_Down);
    QCOMPARE(w.listSpouse->currentRow(), 2);
}

void ViewTest::longTextsShowTheirBeginning()
{
    WindowFixture f;
    const QString longText = QStringLiteral("Bartholomew Alexander Maximilian Worthington-Smythe");
    f.file.addRow({{0, longText},
                   {1, QStringLiteral("Female")},
                   {2, QStringLiteral("1920-12-31")},
                   {3, longText},
                   {4, QStringLiteral("1990-01-01")},
                   {5, longText}});
    f.openFamily();
    frmMain& w = f.w();
    for (QLineEdit* box :
         {w.tName, w.cboSex->lineEdit(), w.tBornDate, w.tBornPlace, w.tDeadDate, w.tDeadPlace}) {
        // An empty box has its cursor at 0 anyway and would prove nothing. With text it does:
        // QLineEdit::setText leaves the cursor at the end, so showing the beginning takes a
        // deliberate step back.
        QVERIFY2(!box->text().isEmpty(), qPrintable(box->objectName()));
        QCOMPARE(box->cursorPosition(), 0);
    }
}

// Whole, wherever the cursor is: a text that does not fit is scrolled to show the cursor ("emale").
void ViewTest::sexBoxShowsItsEntriesWhole()
{
    WindowFixture f;
    f.file.addRow({{0, QStringLiteral("A")}});
    f.openFamily();
    QLineEdit* box = f.w().cboSex->lineEdit();
    // The size the layout table gives it.
    QCOMPARE(f.w().cboSex->size(), QSize(twipsToPixels(855, box), twipsToPixels(315, box)));
    // Comparing the two pictures needs no knowledge of font or margins: if the text were scrolled,
    // they would differ. As the size was checked first, the box cannot pass merely by having
    // grown.
    for (int entry = 0; entry < f.w().cboSex->count(); ++entry) {
        f.w().cboSex->setCurrentIndex(entry);
        box->setCursorPosition(0);
        const QImage start = box->grab().toImage();
        box->setCursorPosition(static_cast<int>(box->text().size()));
        const QImage end = box->grab().toImage();
        QVERIFY2(start == end, qPrintable(box->text()));
    }
}

void ViewTest::sexBoxEmptyWithoutARecord()
{
    WindowFixture f;
    frmMain& w = f.w();
    // Qt makes the first entry added to an empty combo box the current one, so without an explicit
    // reset the box would say "Male" before there is any record.
    QCOMPARE(w.cboSex->currentIndex(), -1);
    QVERIFY(w.cboSex->currentText().isEmpty());
    f.file.addRow({{0, QStringLiteral("A")}, {1, QStringLiteral("Male")}});
    f.openFamily();
    QCOMPARE(w.cboSex->currentText(), QStringLiteral("Male"));
    // Emptied whether the text came from the record or an entry was picked from the list.
    for (int picked : {-1, 1}) {
        // The pass with -1 leaves the text as the record set it; the pass with 1 picks "Female"
        // from the list.
        if (picked >= 0) w.cboSex->setCurrentIndex(picked);
        w.ClearRecordView();
        // Index and text are both checked, because in an editable box the text can remain although
        // the index is -1.
        QCOMPARE(w.cboSex->currentIndex(), -1);
        QVERIFY(w.cboSex->currentText().isEmpty());
        // Fills the view again, so that the next pass starts from a shown record and not from an
        // already cleared box.
        w.ShowRecord();
    }
}

void ViewTest::spouseAndPeriodListsScrollTogether_data()
{
    QTest::addColumn<bool>("scrollSpouses");
    QTest::newRow("spouses scrolled") << true;
    QTest::newRow("periods scrolled") << false;
}

void ViewTest::spouseAndPeriodListsScrollTogether()
{
    QFETCH(bool, scrollSpouses);
    WindowFixture f;
    // Five spouses are more than the lists can show at once, so there is something to scroll. No
    // periods are given: their rows are empty, but there are as many of them.
    f.file.addRow({{0, QStringLiteral("A")},
                   {11, QStringLiteral("S1")},
                   {12, QStringLiteral("S2")},
                   {13, QStringLiteral("S3")},
                   {14, QStringLiteral("S4")},
                   {15, QStringLiteral("S5")}});
    f.openFamily();
    frmMain& w = f.w();
    QListWidget* scrolled = scrollSpouses ? w.listSpouse : w.listDate;
    QListWidget* other = scrollSpouses ? w.listDate : w.listSpouse;
    // The scroll bar gets its range only when the rows are laid out in the event loop, so the test
    // waits for it. With a maximum of 0 the comparisons below would hold without any scrolling.
    QTRY_VERIFY_WITH_TIMEOUT(scrolled->verticalScrollBar()->maximum() > 0, GenerousWait);
    // By the keyboard, then by the scroll bar.
    scrolled->setFocus();
    QTest::keyClick(scrolled, Qt::Key_End);
    QCOMPARE(scrolled->verticalScrollBar()->value(), scrolled->verticalScrollBar()->maximum());
    QCOMPARE(other->verticalScrollBar()->value(), scrolled->verticalScrollBar()->value());
    // Moving the bar changes no current row, so this fails if the lists are linked only through
    // their selection.
    scrolled->verticalScrollBar()->setValue(1);
    QCOMPARE(other->verticalScrollBar()->value(), 1);
}

void ViewTest::datesLieBelowTheirFramesTopLine()
{
    WindowFixture f;
    frmMain& w = f.w();
    for (auto [frame, date] : {std::pair{w.Frame1, w.tBornDate}, std::pair{w.Frame2, w.tDeadDate}}) {
        // Down the middle of the date box, the first thing drawn is the frame's top line, above the box.
        const QImage image = frame->grab().toImage();
        const QColor background = frame->palette().color(QPalette::Window);
        // The date box's geometry is in the coordinates of its parent, the frame, and so fits the
        // picture taken of that frame.
        const int x = date->geometry().center().x();
        int line = 0;
        // The height bounds the search when nothing is drawn in this column; line then equals the
        // height and the check below fails.
        while (line < image.height() && image.pixelColor(x, line) == background)
            ++line;
        QVERIFY2(line > 0 && line < date->geometry().top(), qPrintable(frame->objectName()));
    }
}

void ViewTest::endDatesLineUp()
{
    WindowFixture f;
    // The second spouse has only an end date, the same as the first one's. Its row therefore
    // starts with 14 blanks, which must come out as wide as the first row's start date and
    // separator.
    f.file.addRow({{0, QStringLiteral("A")},
                   {11, QStringLiteral("S1")},
                   {12, QStringLiteral("S2")},
                   {16, QStringLiteral("1945-06-01")},
                   {17, QStringLiteral("1960-02-03")},
                   {19, QStringLiteral("1960-02-03")}});
    f.openFamily();
    QListWidget* list = f.w().listDate;
    // The rows are laid out when the event loop next runs.
    QApplication::processEvents();
    const QImage image = list->viewport()->grab().toImage();
    const QColor background = list->viewport()->palette().color(QPalette::Base);
    // The same end date, after a start date and after blanks, ends at the same column.
    const auto rightmostInk = [&](int row) {
        const QRect rect = list->visualItemRect(list->item(row));
        // Columns are searched from the right edge inwards, each over the full height of the row,
        // so the first pixel that is not background marks where the text ends.
        for (int x = rect.right(); x >= rect.left(); --x)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                if (image.pixelColor(x, y) != background) return x;
        return -1;
    };
    // A row without ink gives -1, and two such rows would compare equal, so the first is checked
    // to have some.
    QVERIFY(rightmostInk(0) > 0);
    QCOMPARE(rightmostInk(1), rightmostInk(0));
}

void ViewTest::infoWindowsFromTheirKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("Ctrl+H") << int(Qt::Key_H) << "User's Guide";
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << "About Quendry";
}

void ViewTest::infoWindowsFromTheirKeys()
{
    QFETCH(int, key);
    QFETCH(QString, title);
    WindowFixture f;
    QString shown;
    {
        // The closer must exist before the key is pressed, because the key press does not return
        // until the modal window is closed. It leaves the window's title in shown, which is
        // compared after the closer is gone.
        ModalCloser closer(&shown);
        QTest::keyClick(&f.w(), Qt::Key(key), Qt::ControlModifier);
    }
    QCOMPARE(shown, title);
}

QTEST_MAIN(ViewTest)
#include "view_test.moc"
