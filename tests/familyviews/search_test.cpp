// The Search and How related windows, driven through the Family menu.
#include "activewindow.h"
#include "entryfixture.h"
#include "family.h"
#include "familymenu.h"
#include "relatedwindow.h"
#include "searchwindow.h"

#include <QCheckBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeView>

namespace
{

// Positions of columns in a row given to addRow, with the name at 0.
constexpr int Sex = 1, Born = 2, BornPlace = 3, Father = 7, Mother = 8, Spouse = 11;

// Two records of one name told apart by their years, and a small family for How related.
void openWith(EntryFixture& f)
{
    // The first row is the individual the main window shows after opening, so a search closed
    // without a choice must leave John Smith there.
    f.file.addRow({{0, "John Smith"}, {Sex, "Male"}, {Born, "1790-01-01"}, {BornPlace, "Ashford"}});
    f.file.addRow(
        {{0, "Victoria of Hanover"}, {Sex, "Female"}, {Born, "1819-05-24"}, {BornPlace, "Kensington"}});
    f.file.addRow({{0, "Victoria of Hanover"}, {Sex, "Female"}, {Born, "1840-11-21"}, {BornPlace, "London"}});
    // Hans Schmidt is there for the sounds-alike search, which has to find him from "smith", and
    // for the search by the year 1820.
    f.file.addRow({{0, "Hans Schmidt"}, {Sex, "Male"}, {Born, "1820-01-01"}});
    // Adam and Eve are the parents of Bob and Carol, and Bob and Betty those of Ed. So Ed is
    // Carol's nephew by blood, while Betty is tied to Carol through her marriage alone. Relatives
    // are linked by name, so the spelling must match from row to row.
    f.file.addRow({{0, "Adam"}, {Sex, "Male"}, {Spouse, "Eve"}});
    f.file.addRow({{0, "Eve"}, {Sex, "Female"}, {Spouse, "Adam"}});
    f.file.addRow({{0, "Bob"}, {Sex, "Male"}, {Father, "Adam"}, {Mother, "Eve"}, {Spouse, "Betty"}});
    f.file.addRow({{0, "Betty"}, {Sex, "Female"}, {Spouse, "Bob"}});
    f.file.addRow({{0, "Carol"}, {Sex, "Female"}, {Father, "Adam"}, {Mother, "Eve"}});
    f.file.addRow({{0, "Ed"}, {Sex, "Male"}, {Father, "Bob"}, {Mother, "Betty"}});
    AddFamilyMenu(*f.window);
    f.open();
}

// Runs the script on the window that the menu item opens.
template <class Window>
void openWindow(EntryFixture& f, const char* item, const std::function<void(Window*)>& script)
{
    // The script is set up before the item is triggered, because trigger does not return until the
    // window has closed. A script therefore has to end by closing the window or by choosing an
    // individual. A failed QVERIFY inside leaves the lambda alone, and the test goes on after it.
    OnNextModal window([&](QDialog* dialog) {
        auto* d = as<Window>(dialog);
        QVERIFY(d);
        script(d);
    });
    menuItem(*f.window, item)->trigger();
    QVERIFY(window.ran());
}

void search(EntryFixture& f, const std::function<void(frmSearch*)>& script)
{
    openWindow(f, "mnuSearch", script);
}

void howRelated(EntryFixture& f, const std::function<void(frmHowRelated*)>& script)
{
    openWindow(f, "mnuHowRelated", script);
}

// Reads the rows in the order shown, and just those the model has loaded so far, which for a huge
// result is fewer than were found. Column 0 is the name, 1 the years, 2 the birth place.
QStringList column(frmSearch* d, int c)
{
    QStringList texts;
    SearchResultsModel* m = d->model();
    for (int r = 0; r < m->rowCount(); ++r)
        texts << m->data(m->index(r, c), Qt::DisplayRole).toString();
    return texts;
}

// Keys as the keyboard gives them: to the window that has it, which hands them to its focus widget.
void pressKeys(const QString& keys)
{
    // The window is looked up again for each key, because a key can open or close one, as the list
    // of offered names does. toLatin1 gives 0 for a character outside Latin-1, so keep the keys to
    // plain letters.
    for (const QChar c : keys) {
        QWindow* focused = QGuiApplication::focusWindow();
        QVERIFY2(focused, "no window has the keyboard");
        QTest::keyClick(focused, c.toLatin1());
    }
}

void pressKey(Qt::Key key)
{
    QWindow* focused = QGuiApplication::focusWindow();
    QVERIFY2(focused, "no window has the keyboard");
    QTest::keyClick(focused, key);
}

// The point of the answer's text where the link of that name is, in its viewport.
QPoint linkAt(QTextBrowser* answer, const QString& name)
{
    // Takes the first place where the name occurs. A name that is not found gives a null point,
    // which the caller has to check before clicking.
    QTextCursor at = answer->document()->find(name);
    if (at.isNull()) return {};
    // One character into the name, between the "A" and the "d" of "Adam", so the point lies within
    // the link and not on its edge.
    at.setPosition(at.selectionStart() + 1);
    return answer->cursorRect(at).center();
}

// Focus, the window manager's activation and real key delivery: only a real X server has them.
bool onX11()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

} // namespace

// The last three tests send keys to whichever window has the keyboard and are skipped on the
// offscreen platform. The others send events straight to a widget, or emit its signal, and need no
// window manager.
class SearchWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void resultsComeAsTheUserTypes();
    void enterShowsTheChosenRecordOfTwoOfOneName();
    void doubleClickShowsTheIndividual();
    void sortsByAColumnHeader();
    void aHugeResultIsShownAPageAtATime();
    void searchesWhatAnotherProgramChanged();
    void howRelatedAnswersWithAPathOfLinks();
    void howRelatedShowAllMarksEachPath();
    void howRelatedBoxesCompleteNames();
    void howRelatedTellsAFailureAndStaysOpen();
    void typedKeysFindAndEnterShowsTheIndividual();
    void escapeClosesEitherWindow();
    void aClickedStepOfThePathIsShown();
};

void SearchWindowTest::resultsComeAsTheUserTypes()
{
    EntryFixture f;
    openWith(f);
    search(f, [&](frmSearch* d) {
        // An empty box finds nobody, not everybody.
        QCOMPARE(d->labFound->text(), QStringLiteral("0 individuals found"));
        QTest::keyClicks(d->tSearch, QStringLiteral("vic"));
        QCOMPARE(column(d, 0), QStringList({"Victoria of Hanover", "Victoria of Hanover"}));
        // The years are birth and death. These records have no date of death, so nothing follows
        // the dash.
        QCOMPARE(column(d, 1), QStringList({"1819\u2013", "1840\u2013"}));
        QCOMPARE(column(d, 2), QStringList({"Kensington", "London"}));
        QCOMPARE(d->labFound->text(), QStringLiteral("2 individuals found"));
        // The box now holds "vic lon". Both words must match but may do so in different columns:
        // "vic" in the name, "lon" in London, which leaves the Victoria of 1840.
        QTest::keyClicks(d->tSearch, QStringLiteral(" lon"));
        QCOMPARE(d->labFound->text(), QStringLiteral("1 individual found"));
        typeInto(d->tSearch, QStringLiteral("smith"));
        QCOMPARE(column(d, 0), QStringList({"John Smith"}));
        // The tick searches again without a new key, and the name that sounds alike comes after
        // the one that matches as spelled.
        clickOn(d->chkSoundsAlike);
        QCOMPARE(column(d, 0), QStringList({"John Smith", "Hans Schmidt"}));
        clickOn(d->cClose);
    });
    QCOMPARE(f.window->tName->text(), QStringLiteral("John Smith"));
}

void SearchWindowTest::enterShowsTheChosenRecordOfTwoOfOneName()
{
    EntryFixture f;
    openWith(f);
    search(f, [&](frmSearch* d) {
        QTest::keyClicks(d->tSearch, QStringLiteral("vic"));
        // The arrows move through the results while the box keeps the focus.
        QTest::keyClick(d->tSearch, Qt::Key_Down);
        // The first result is already the current one when the results arrive, so a single Down
        // lands on row 1.
        QCOMPARE(d->viewResults->currentIndex().row(), 1);
        QTest::keyClick(d->tSearch, Qt::Key_Return);
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(f.window->tName->text(), QStringLiteral("Victoria of Hanover"));
    // The name fits both records, so the date and the place decide. Finding the individual again
    // by name could land on the one born in 1819.
    QCOMPARE(f.window->tBornDate->text(), QStringLiteral("11/21/1840"));
    QCOMPARE(f.window->tBornPlace->text(), QStringLiteral("London"));
}

void SearchWindowTest::doubleClickShowsTheIndividual()
{
    EntryFixture f;
    openWith(f);
    search(f, [&](frmSearch* d) {
        QTest::keyClicks(d->tSearch, QStringLiteral("1820"));
        QCOMPARE(column(d, 0), QStringList({"Hans Schmidt"}));
        doubleClick(d->viewResults, d->model()->index(0, 0));
    });
    QCOMPARE(f.window->tName->text(), QStringLiteral("Hans Schmidt"));
}

void SearchWindowTest::sortsByAColumnHeader()
{
    EntryFixture f;
    openWith(f);
    search(f, [&](frmSearch* d) {
        // "1" matches the four records with a birth date out of ten, and before any sorting they
        // stand in the order they were added.
        QTest::keyClicks(d->tSearch, QStringLiteral("1"));
        QCOMPARE(column(d, 0),
                 QStringList({"John Smith", "Victoria of Hanover", "Victoria of Hanover", "Hans Schmidt"}));
        QHeaderView* header = d->viewResults->header();
        // The click goes to the header's viewport, which is the widget that takes the mouse, 5
        // pixels inside the left edge of the years column. Hans Schmidt, 1820, then moves ahead of
        // the Victoria of 1840.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        QCOMPARE(column(d, 1), QStringList({"1790\u2013", "1819\u2013", "1820\u2013", "1840\u2013"}));
        header->setSortIndicator(0, Qt::DescendingOrder);
        QCOMPARE(column(d, 0),
                 QStringList({"Victoria of Hanover", "Victoria of Hanover", "John Smith", "Hans Schmidt"}));
        // The order holds while the user types on.
        QTest::keyClicks(d->tSearch, QStringLiteral("8"));
        // "18" drops John Smith, born 1790, and the other three keep their descending order by
        // name.
        QCOMPARE(column(d, 0), QStringList({"Victoria of Hanover", "Victoria of Hanover", "Hans Schmidt"}));
        clickOn(d->cClose);
    });
}

void SearchWindowTest::aHugeResultIsShownAPageAtATime()
{
    EntryFixture f;
    // One statement counts from 1 to 1200 and writes all the rows, before the family is opened.
    f.file.exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                       "INSERT INTO Individual (Name) SELECT 'Person ' || i FROM n"));
    AddFamilyMenu(*f.window);
    f.open();
    search(f, [&](frmSearch* d) {
        QTest::keyClicks(d->tSearch, QStringLiteral("pers"));
        QCOMPARE(d->labFound->text(), QStringLiteral("1,200 individuals found"));
        // The label counts the whole result, while the model holds just its first part.
        QVERIFY(d->model()->rowCount() < 1200);
        // The view asks for the rest as it reaches the end.
        for (int i = 0; i < 10 && d->model()->rowCount() < 1200; ++i) {
            // End moves to the last row loaded so far, and the events processed next let the view
            // fetch more. The limit of ten rounds makes a model that stops growing fail at the
            // comparison below instead of looping forever.
            QTest::keyClick(d->viewResults, Qt::Key_End);
            QCoreApplication::processEvents();
        }
        QCOMPARE(d->model()->rowCount(), 1200);
        // The last End may have stopped at the end of an earlier page, so it is pressed once more
        // with all rows loaded. Person 1200 is last in the order of the records; sorted as text,
        // Person 999 would be.
        QTest::keyClick(d->viewResults, Qt::Key_End);
        QTest::keyClick(d->viewResults, Qt::Key_Return);
    });
    QCOMPARE(f.window->tName->text(), QStringLiteral("Person 1200"));
}

void SearchWindowTest::searchesWhatAnotherProgramChanged()
{
    EntryFixture f;
    openWith(f);
    // Opening the window once before the change means that anything kept from the first search
    // would be out of date in the second.
    search(f, [&](frmSearch* d) { clickOn(d->cClose); });
    f.file.exec(QStringLiteral("UPDATE Individual SET Name = 'Johanna Smith' WHERE Name = 'John Smith'"));
    search(f, [&](frmSearch* d) {
        QTest::keyClicks(d->tSearch, QStringLiteral("johanna"));
        QCOMPARE(column(d, 0), QStringList({"Johanna Smith"}));
        clickOn(d->cClose);
    });
}

void SearchWindowTest::howRelatedAnswersWithAPathOfLinks()
{
    EntryFixture f;
    openWith(f);
    // Ed is made the individual shown, and the window takes its first name from there.
    f.window->DblFindOrAdd(QStringLiteral("Ed"));
    howRelated(f, [&](frmHowRelated* d) {
        QCOMPARE(d->tFirst->text(), QStringLiteral("Ed"));
        typeInto(d->tSecond, QStringLiteral("Carol"));
        // Return in the second box asks for the answer and leaves the window open.
        QTest::keyClick(d->tSecond, Qt::Key_Return);
        const QString answer = d->tAnswer->toPlainText();
        QVERIFY2(answer.contains(QStringLiteral("Ed is Carol's nephew.")), qPrintable(answer));
        // The path climbs from Ed to his father Bob and on to Adam, then comes down to Carol.
        QVERIFY2(answer.contains(QStringLiteral("Ed \u2192 Bob \u2192 Adam \u2192 Carol")),
                 qPrintable(answer));
        // The third name of the path: Adam.
        emit d->tAnswer->anchorClicked(QUrl(QStringLiteral("#2")));
        // The links count from 0: Ed is #0, Bob #1, Adam #2. Following one closes the window and
        // shows that individual behind it.
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(f.window->tName->text(), QStringLiteral("Adam"));
}

void SearchWindowTest::howRelatedShowAllMarksEachPath()
{
    EntryFixture f;
    openWith(f);
    f.window->DblFindOrAdd(QStringLiteral("Betty"));
    howRelated(f, [&](frmHowRelated* d) {
        typeInto(d->tSecond, QStringLiteral("Carol"));
        // This button gives an answer by itself, with no click on cAnswer before it.
        clickOn(d->cShowAll);
        QVERIFY2(d->tAnswer->toPlainText().contains(
                     QStringLiteral("Betty is Carol's sister-in-law. (by marriage)")),
                 qPrintable(d->tAnswer->toPlainText()));
        // John Smith's row names no relative and no other row names him, so no path exists. That
        // is an answer in words, not a failure.
        typeInto(d->tSecond, QStringLiteral("John Smith"));
        clickOn(d->cShowAll);
        QVERIFY2(d->tAnswer->toPlainText().contains(
                     QStringLiteral("Betty and John Smith are not related as far as this family knows.")),
                 qPrintable(d->tAnswer->toPlainText()));
        clickOn(d->cClose);
    });
    QCOMPARE(f.window->tName->text(), QStringLiteral("Betty"));
}

void SearchWindowTest::howRelatedBoxesCompleteNames()
{
    EntryFixture f;
    openWith(f);
    howRelated(f, [&](frmHowRelated* d) {
        d->tSecond->setFocus();
        QTest::keyClicks(d->tSecond, QStringLiteral("vic"));
        // The list is compared whole, so the model must hold just the names that fit "vic" and not
        // all names of the family. The cast gives null for another kind of model, hence the check
        // before use.
        const auto* names = qobject_cast<QStringListModel*>(d->tSecond->completer()->model());
        QVERIFY(names);
        // One offer for a name that two records bear.
        QCOMPARE(names->stringList(), QStringList{"Victoria of Hanover"});
        clickOn(d->cClose);
    });
}

// A file that another program took the table from: the failure is told, the window stays usable.
void SearchWindowTest::howRelatedTellsAFailureAndStaysOpen()
{
    EntryFixture f;
    openWith(f);
    howRelated(f, [&](frmHowRelated* d) {
        // The table goes while the window is already open, so it is the question that fails and
        // not the opening.
        f.file.exec(QStringLiteral("ALTER TABLE Individual RENAME TO Gone"));
        typeInto(d->tSecond, QStringLiteral("Bob"));
        clickOn(d->cAnswer);
        QVERIFY(d->isVisible());
        // The list must not be empty before last() is called on it. Looking at the last message
        // leaves room for earlier ones, such as from typing the name.
        QVERIFY(!f.messages.shown.isEmpty());
        QCOMPARE(f.messages.shown.last().kind, QStringLiteral("plain"));
        clickOn(d->cClose);
    });
}

void SearchWindowTest::typedKeysFindAndEnterShowsTheIndividual()
{
    if (!onX11()) QSKIP("the offscreen platform has no window manager; run under scripts/with-x11");
    EntryFixture f;
    openWith(f);
    search(f, [&](frmSearch* d) {
        // Until the window is active, keys would go to whichever window still has the keyboard.
        QVERIFY2(WaitUntilActive(d), "the Search window never got the keyboard");
        QCOMPARE(QApplication::focusWidget(), d->tSearch);
        pressKeys(QStringLiteral("vic"));
        // The count is polled until it fits or GenerousWait runs out, as results may arrive a
        // little after the keys.
        QTRY_COMPARE_WITH_TIMEOUT(d->labFound->text(), QStringLiteral("2 individuals found"), GenerousWait);
        pressKey(Qt::Key_Down);
        QCOMPARE(d->viewResults->currentIndex().row(), 1);
        QCOMPARE(QApplication::focusWidget(), d->tSearch);
        pressKey(Qt::Key_Return);
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(f.window->tName->text(), QStringLiteral("Victoria of Hanover"));
    QCOMPARE(f.window->tBornDate->text(), QStringLiteral("11/21/1840"));
    // Closing the window has to hand the keyboard back, or the user's next keys would not reach
    // the main window.
    QVERIFY2(WaitUntilActive(f.window.get()), "the main window never got the keyboard back");
}

void SearchWindowTest::escapeClosesEitherWindow()
{
    if (!onX11()) QSKIP("the offscreen platform has no window manager; run under scripts/with-x11");
    EntryFixture f;
    openWith(f);
    f.window->DblFindOrAdd(QStringLiteral("Ed"));
    search(f, [&](frmSearch* d) {
        QVERIFY2(WaitUntilActive(d), "the Search window never got the keyboard");
        pressKeys(QStringLiteral("vic"));
        QTRY_COMPARE_WITH_TIMEOUT(d->labFound->text(), QStringLiteral("2 individuals found"), GenerousWait);
        // One Escape closes the window even with text in the box; it does not stop at clearing the
        // text.
        pressKey(Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    });
    howRelated(f, [&](frmHowRelated* d) {
        QVERIFY2(WaitUntilActive(d), "the How related window never got the keyboard");
        QCOMPARE(QApplication::focusWidget(), d->tSecond);
        // The first Escape closes the offered names, the second the window.
        pressKeys(QStringLiteral("vic"));
        // The names have to be on screen before Escape is pressed. Too early, the key would reach
        // the window itself and close it.
        QTRY_VERIFY_WITH_TIMEOUT(d->tSecond->completer()->popup()->isVisible(), GenerousWait);
        pressKey(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!d->tSecond->completer()->popup()->isVisible(), GenerousWait);
        QVERIFY(d->isVisible());
        // The list of names had the keyboard, so the second Escape waits until the window has it
        // again.
        QVERIFY2(WaitUntilActive(d), "the How related window did not get the keyboard back from its names");
        pressKey(Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(f.window->tName->text(), QStringLiteral("Ed"));
    QVERIFY2(WaitUntilActive(f.window.get()), "the main window never got the keyboard back");
}

void SearchWindowTest::aClickedStepOfThePathIsShown()
{
    if (!onX11()) QSKIP("the offscreen platform has no window manager; run under scripts/with-x11");
    EntryFixture f;
    openWith(f);
    f.window->DblFindOrAdd(QStringLiteral("Ed"));
    howRelated(f, [&](frmHowRelated* d) {
        QVERIFY2(WaitUntilActive(d), "the How related window never got the keyboard");
        // Ed already stands in the first box and the focus starts in the second, so the typed name
        // needs no click first.
        pressKeys(QStringLiteral("Carol"));
        pressKey(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(d->tAnswer->toPlainText().contains(QStringLiteral("Ed is Carol's nephew.")),
                                 GenerousWait);
        const QPoint adam = linkAt(d->tAnswer, QStringLiteral("Adam"));
        // Clicking a null point would hit the corner of the answer, and the fault would show up
        // later as a timeout that tells nothing.
        QVERIFY2(!adam.isNull(), qPrintable(d->tAnswer->toPlainText()));
        // A real click on the text, where howRelatedAnswersWithAPathOfLinks emits the signal
        // itself, so the link must truly lie under the name.
        QTest::mouseClick(d->tAnswer->viewport(), Qt::LeftButton, {}, adam);
        QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), GenerousWait);
    });
    QCOMPARE(f.window->tName->text(), QStringLiteral("Adam"));
    QVERIFY2(WaitUntilActive(f.window.get()), "the main window never got the keyboard back");
}

// QTEST_MAIN makes the QApplication that the windows need and runs the private slots in the order
// they are declared.
QTEST_MAIN(SearchWindowTest)
#include "search_test.moc"
