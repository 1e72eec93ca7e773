// Moving to a relative by double-click, deleting one individual, and New.
#include "windowfixture.h"

#include "family.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// John has parents, a spouse, a brother and three children; only the father, the brother and Ann have
// records, and a second Ann comes after the first.
struct Smiths {
    // Numbers are field positions in a row: 0 is the name, 3 the birth place, 7 and 8 feed the
    // parents, 27 to 29 the children, 43 the siblings. John has to be added first, because the
    // window opens on the first row and the tests start from him.
    explicit Smiths(const FamilyFile& file)
    {
        john = file.addRow({{0, QStringLiteral("John Smith")},
                            {3, QStringLiteral("Leeds")},
                            {7, QStringLiteral("Tom Smith")},
                            {8, QStringLiteral("Mary Brown")},
                            {11, QStringLiteral("Jane Doe")},
                            {16, QStringLiteral("1945-06-01")},
                            {27, QStringLiteral("Ann Smith")},
                            {28, QStringLiteral("Bob Smith")},
                            {29, QStringLiteral("Cy Smith")},
                            {43, QStringLiteral("Eve Smith")}});
        tom = file.addRow({{0, QStringLiteral("Tom Smith")}, {27, QStringLiteral("John Smith")}});
        // Position 2 is the birth date and is set for Eve alone, so she is the one individual here
        // who can show an age.
        eve = file.addRow({{0, QStringLiteral("Eve Smith")}, {2, QStringLiteral("1930-01-01")}});
        ann = file.addRow({{0, QStringLiteral("Ann Smith")}, {3, QStringLiteral("first Ann")}});
        // Same name as the row before, added after it: a search by name that stopped at the last
        // match would show "second Ann" as the birth place. It also brings the file to five rows,
        // the count the tests below start from.
        file.addRow({{0, QStringLiteral("Ann Smith")}, {3, QStringLiteral("second Ann")}});
    }
    long long john, tom, eve, ann;
};

} // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first, to supply the
// rows of the test with the same name. Every test builds its own WindowFixture, so nothing carries
// over from one row to the next.
class CommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void doubleClickMovesToARelative_data();
    void doubleClickMovesToARelative();
    void doubleClickOnAMissingRelative_data();
    void doubleClickOnAMissingRelative();
    void doubleClickOnAPeriodDoesNothing();
    void deleteRecord_data();
    void deleteRecord();
    void deleteWithABlankNameAsksNothing();
    void newDeletesEveryIndividual_data();
    void newDeletesEveryIndividual();
};

// Each row names a list of John's and the entry to double-click, then what the window must show
// after the move. The birth place tells the two Anns apart, since their names can't.
void CommandsTest::doubleClickMovesToARelative_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("bornPlace");
    QTest::addColumn<QStringList>("children");
    QTest::newRow("brother") << "listSibling" << 0 << "Eve Smith"
                             << "" << QStringList();
    // Tom's own row names John as a child, so moving to the father has to bring up Tom's children,
    // not John's.
    QTest::newRow("father's entry") << "listParent" << 0 << "Tom Smith"
                                    << "" << QStringList({"John Smith"});
    QTest::newRow("shared name reaches the first") << "listChild" << 0 << "Ann Smith"
                                                   << "first Ann" << QStringList();
}

void CommandsTest::doubleClickMovesToARelative()
{
    QFETCH(QString, list);
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QString, bornPlace);
    QFETCH(QStringList, children);
    WindowFixture f;
    // The rows must be in the file before openFamily, which shows the first of them.
    Smiths smiths(f.file);
    f.openFamily();
    doubleClick(f.w().findChild<QListWidget*>(list), row);

    frmMain& w = f.w();
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(w.tName->text(), name);
    QCOMPARE(w.tBornPlace->text(), bornPlace);
    QCOMPARE(entries(w.listChild), children);
    // John fills all four of these lists and none of the targets does, so an entry found here
    // would be left over from John.
    QVERIFY(entries(w.listParent).isEmpty());
    QVERIFY(entries(w.listSibling).isEmpty());
    QVERIFY(entries(w.listSpouse).isEmpty());
    QVERIFY(entries(w.listDate).isEmpty());
    // 2026 - 1930 = 96, so today has to lie in 2026 for the window. Tom and Ann have no birth
    // date, and the label must then be empty rather than 0.
    QCOMPARE(w.labAge->text(), name == "Eve Smith" ? QStringLiteral("96") : QString());
}

void CommandsTest::doubleClickOnAMissingRelative_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void CommandsTest::doubleClickOnAMissingRelative()
{
    QFETCH(bool, answer);
    WindowFixture f;
    Smiths smiths(f.file);
    f.openFamily();
    // Set before the double-click, because the question comes up, and needs its answer, while the
    // double-click is still being handled.
    f.messages.answers = {answer};
    // Row 1 is Bob, the second child, who is named in John's row but has no row of his own.
    doubleClick(f.w().listChild, 1);

    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown[0].kind, QStringLiteral("question"));
    QCOMPARE(f.messages.shown[0].text,
             QStringLiteral("Record has not been created for Bob Smith,  Do you want to create it now?"));
    QCOMPARE(f.messages.shown[0].title, QStringLiteral("Confirmation of Creattion of Record"));
    frmMain& w = f.w();
    // Five rows from Smiths, plus Bob's if the answer was Yes.
    QCOMPARE(f.file.count(), answer ? 6 : 5);
    // After No both the window and IndividualSet must still be on John; if only one of them had
    // moved, a later write would go to the wrong individual.
    if (!answer) {
        QCOMPARE(w.tName->text(), QStringLiteral("John Smith"));
        QCOMPARE(entries(w.listChild).size(), 3);
        QCOMPARE(IndividualSet->Value(QStringLiteral("Name")), FieldValue(QStringLiteral("John Smith")));
        return;
    }
    QCOMPARE(w.tName->text(), QStringLiteral("Bob Smith"));
    QCOMPARE(IndividualSet->Value(QStringLiteral("Name")), FieldValue(QStringLiteral("Bob Smith")));
    // John's birth place is Leeds, so these checks also show that his values were taken off the
    // screen when the new record came up.
    for (QLineEdit* box : {w.tBornDate, w.tBornPlace, w.tDeadDate, w.tDeadPlace})
        QVERIFY(box->text().isEmpty());
    QVERIFY(w.cboSex->currentText().isEmpty());
    QVERIFY(w.tNote->toPlainText().isEmpty());
    QVERIFY(w.labAge->text().isEmpty());
    for (QListWidget* list : {w.listParent, w.listSibling, w.listChild, w.listSpouse, w.listDate})
        QCOMPARE(list->count(), 0);
    // The bookmark of the current record serves as the key of its row, so the new record is read
    // back from the file and not from the window.
    const std::vector<FieldValue> bob = f.file.row(IndividualSet->Bookmark());
    QCOMPARE(bob[0], FieldValue(QStringLiteral("Bob Smith")));
    // Starts after the name: every other field of a new record must hold no value at all. The
    // position is printed on failure, to tell which field was filled.
    for (size_t i = 1; i < bob.size(); ++i)
        QVERIFY2(!bob[i], qPrintable(QString::number(i)));
}

// An entry of listDate stands for a period and not for a person, so a double-click there must
// neither look for a record nor offer to create one.
void CommandsTest::doubleClickOnAPeriodDoesNothing()
{
    WindowFixture f;
    Smiths smiths(f.file);
    f.openFamily();
    doubleClick(f.w().listDate, 0);
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(f.w().tName->text(), QStringLiteral("John Smith"));
}

// "individuals" is the number of rows before the deletion. With A, B and C in the file, deleting B
// shows C, and deleting C, which has nothing after it, goes round to A.
void CommandsTest::deleteRecord_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("shownAfter"); // empty: no record left
    QTest::addColumn<int>("individuals");
    QTest::newRow("in the middle: the next one") << "B"
                                                 << "C" << 3;
    QTest::newRow("the last: the first one") << "C"
                                             << "A" << 3;
    QTest::newRow("the only one") << "A"
                                  << "" << 1;
}

void CommandsTest::deleteRecord()
{
    QFETCH(QString, deleted);
    QFETCH(QString, shownAfter);
    QFETCH(int, individuals);
    WindowFixture f;
    // A names B as a child, which lets the test see whether deleting B also changes A's row.
    f.file.addRow({{0, QStringLiteral("A")}, {27, QStringLiteral("B")}});
    for (const char* name : {"B", "C"}) {
        // With individuals = 3 both names are added; with 1 the count is reached by A already and
        // neither is.
        if (f.file.count() < individuals) f.file.addNamed(QString::fromLatin1(name));
    }
    f.openFamily();
    // The file opens on A, so B or C has to be made current first. Both have records, so the move
    // asks nothing and the deletion question is still shown[0].
    if (deleted != "A") f.w().DblFindOrAdd(deleted);
    f.messages.answers = {true};
    QTest::keyClick(&f.w(), Qt::Key_D, Qt::ControlModifier);

    QCOMPARE(f.messages.shown[0].kind, QStringLiteral("question"));
    QCOMPARE(f.messages.shown[0].text, QStringLiteral("Are you sure to delete %1's record?").arg(deleted));
    QCOMPARE(f.messages.shown[0].title, QStringLiteral("Confirmation of Deletion of Individual Record"));
    QCOMPARE(f.file.count(), individuals - 1);
    frmMain& w = f.w();
    QCOMPARE(w.tName->text(), shownAfter);
    if (!shownAfter.isEmpty()) {
        QCOMPARE(f.messages.shown.size(), 1);
        // The deleted individual's name stays in the relatives' lists.
        QCOMPARE(entries(w.listChild), shownAfter == "A" ? QStringList({"B"}) : QStringList());
        QVERIFY(w.mnuDelete->isEnabled());
        return;
    }
    // Deleting the last individual brings a second message after the question, since there is no
    // record to move to.
    QCOMPARE(f.messages.shown.size(), 2);
    QCOMPARE(f.messages.shown[1].kind, QStringLiteral("information"));
    QCOMPARE(f.messages.shown[1].text, QStringLiteral("There are no more records in the database"));
    QCOMPARE(f.messages.shown[1].title, QStringLiteral("Database information"));
    QVERIFY(entries(w.listChild).isEmpty());
    // An empty but open file: a name can still be entered, while the other boxes and the record
    // commands are off. Open stays disabled because the file has not been closed, as IsDBOpen
    // confirms.
    QVERIFY(w.cIndividual->isEnabled());
    QVERIFY(!w.tBornPlace->isEnabled());
    QVERIFY(!w.mnuRecord->menuAction()->isEnabled());
    QVERIFY(!w.mnuClear->isEnabled());
    QVERIFY(!w.mnuOpen->isEnabled());
    QVERIFY(IsDBOpen());
}

void CommandsTest::deleteWithABlankNameAsksNothing()
{
    WindowFixture f;
    // The name is three blanks, not empty text; Ctrl+D must then neither ask nor delete, and the
    // row stays.
    f.file.addNamed(QStringLiteral("   "));
    f.openFamily();
    QTest::keyClick(&f.w(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(f.file.count(), 1);
}

void CommandsTest::newDeletesEveryIndividual_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void CommandsTest::newDeletesEveryIndividual()
{
    QFETCH(bool, answer);
    WindowFixture f;
    Smiths smiths(f.file);
    f.openFamily();
    // Leaves a typed change in the box that has the focus, so New starts with an edit that has not
    // been left yet.
    f.type(f.w().tBornPlace, QStringLiteral("Hull"));
    f.messages.answers = {answer};
    // The key goes to the text box, where Ctrl+C would normally copy; it has to reach the menu's
    // New command instead.
    QTest::keyClick(f.w().tBornPlace, Qt::Key_C, Qt::ControlModifier);

    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown[0].text,
             QStringLiteral(
                 "This action is going to delete all the individual records in the database. This action "
                 "is usually executed when you decide to purge the the content of the database so that "
                 "the database will be empty and ready to accept new individual records for a new "
                 "family. Are you sure to delete all the records in the database?"));
    QCOMPARE(f.messages.shown[0].title, QStringLiteral("Confirmation of Deletion of all Individual Records"));
    frmMain& w = f.w();
    // Yes empties the file of all five rows but keeps it open; No keeps every row, and the window
    // stays on John with his three children.
    QCOMPARE(f.file.count(), answer ? 0 : 5);
    QVERIFY(IsDBOpen());
    QCOMPARE(w.tName->text(), answer ? QString() : QStringLiteral("John Smith"));
    QCOMPARE(w.listChild->count(), answer ? 0 : 3);
    QCOMPARE(w.tBornPlace->isEnabled(), !answer);
    QCOMPARE(w.mnuClear->isEnabled(), !answer);
    QVERIFY(w.cIndividual->isEnabled());
    QVERIFY(!w.mnuOpen->isEnabled());
    // After Yes the box that had the focus is disabled, so the focus must have moved to
    // cIndividual, where the next name can be typed.
    if (answer) QCOMPARE(QApplication::focusWidget(), w.cIndividual);
}

// Supplies main with the application object the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
