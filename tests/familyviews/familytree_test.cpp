// The family tree window: what it draws and where, clicks, keys, the way back to the main window, and
// the pictures and pages it makes.
#include "activewindow.h"
#include "familymenu.h"
#include "frmfamilytree.h"
#include "treebox.h"
#include "treefamily.h"
#include "treeoutput.h"
#include "treeview.h"
#include "waiting.h"
#include "windowfixture.h"

#include "family.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGraphicsLineItem>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>

namespace
{

// Answers for the picture and print dialogs with what the test has put in its fields, so that no
// real dialog opens. With `path` unset no file name is given; with `printTo` unset the printer
// set-up returns false, which is how a test plays a cancelled print.
class FakePictures : public PictureDesktop
{
public:
    std::optional<QString> pictureFileName(QWidget*) override { return path; }
    bool setUpPrinter(QWidget*, QPrinter& printer) override
    {
        if (!printTo) return false;
        // Noted before the output is turned into a PDF file, so it tells the orientation the
        // printer had when the tree window handed it over. It stays false if the printing was
        // cancelled, since the function has returned by then.
        pageLandscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(*printTo);
        return true;
    }

    std::optional<QString> path;
    std::optional<QString> printTo;
    bool pageLandscape = false;
};

// The main window over the Hartley family, John Hartley shown, its Family menu connected.
struct TreeFixture : WindowFixture {
    // The records go in before the menu is filled and the family opened, so that the main window
    // opens on a family that is already complete. A test passes another function to get another
    // family; each is handed the fixture's own file.
    explicit TreeFixture(const std::function<void(const FamilyFile&)>& family = addTreeFamily)
    {
        family(file);
        AddFamilyMenu(w());
        openFamily();
    }
    // The tree window opened directly, so that a test may look at it while it is up.
    std::unique_ptr<frmFamilyTree> tree()
    {
        // Shown without a modal loop, so the call returns with the window up and the test goes on
        // in plain sequence. The window is given the main window and `pictures` of this fixture,
        // so a test keeps the fixture declared before the window, which is then destroyed first. A
        // window that never becomes active fails the test but is returned all the same, as qFail
        // does not leave the function.
        auto opened = std::make_unique<frmFamilyTree>(w(), pictures);
        opened->show();
        QApplication::setActiveWindow(opened.get());
        if (!WaitUntilActive(opened.get(), GenerousWait))
            QTest::qFail("the tree window never became active", __FILE__, __LINE__);
        return opened;
    }
    // The tree() windows ask this one for file names and printers. A test fills it after opening
    // the window and before it clicks Save or Print.
    FakePictures pictures;
};

// Gives the first box with that name, or null when the person is not drawn, which
// clickMakesTheCentre() uses to show that someone has left the tree. Tests look a box up again
// after a click that redraws the tree instead of keeping the old pointer.
TreeBox* box(const frmFamilyTree& window, const QString& name)
{
    for (TreeBox* b : window.viewTree->boxes())
        if (b->person().name == name) return b;
    return nullptr;
}

// Sorted, so that a comparison does not depend on the order of drawing. Duplicates are kept: a
// person drawn twice makes the list one longer, and ownParentIsDrawnOnceAndMarked() relies on
// that.
QStringList names(const frmFamilyTree& window)
{
    QStringList all;
    for (const TreeBox* b : window.viewTree->boxes())
        all << b->person().name;
    all.sort();
    return all;
}

// A box's position is the middle of its top edge, not its corner, hence half the width off x and
// nothing off y. The same point is where linesReachEachChildAndNeverCrossABox() expects a child's
// line to end.
QRectF outline(const TreeBox* b)
{
    return QRectF(b->pos().x() - TreeBox::Width / 2, b->pos().y(), TreeBox::Width, TreeBox::Height);
}

// The view is scrolled first, because a click on a point outside the viewport would not reach the
// box. The point is in viewport coordinates and holds only until the view scrolls, zooms or
// redraws.
QPoint onScreen(TreeView* view, TreeBox* b)
{
    view->ensureVisible(b, 0, 0);
    return view->mapFromScene(outline(b).center());
}

void click(TreeView* view, TreeBox* b)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onScreen(view, b));
}

// As a user double-clicks: the first click makes the box the centre, the second one lands on whatever
// is drawn there by then.
void doubleClickBox(TreeView* view, TreeBox* b)
{
    // Worked out once, before the first click: that click redraws the tree around the box, after
    // which `b` should not be asked for its place again.
    const QPoint at = onScreen(view, b);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Opens the tree with the menu item and runs `act` on the window once it is up; the window is closed
// afterwards if `act` left it open. False, the cause told, when no tree window came up or it was never
// shown. The window is looked for only while opening it has not returned, however long it takes.
bool onTreeWindow(frmMain& main, const std::function<void(frmFamilyTree&)>& act,
                  const std::function<void()>& open = {})
{
    // Set from within the timer's slot and read after the opening call has returned. The slot may
    // hold `shown`, `poll` and `act` by reference, since the timer is a local and ends with the
    // function.
    bool shown = false;
    QTimer poll;
    // The window is modal, so the call that opens it does not return until the window is closed.
    // The test's steps therefore run from this timer, which goes on firing in the window's own
    // event loop. If no window comes up, the opening call returns, the timer is destroyed and the
    // result is false.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<frmFamilyTree*>(QApplication::activeModalWidget());
        if (!window) return;
        // Stopped before `act` runs: the steps in `act` may turn the event loop, and a timer still
        // running would start them a second time on the same window.
        poll.stop();
        if (QTest::qWaitForWindowExposed(window, GenerousWait)) {
            shown = true;
            act(*window);
        } else {
            QTest::qFail("the tree window was never shown", __FILE__, __LINE__);
        }
        // Without this a check that failed in `act` would leave the window open and the opening
        // call would never return. A failed QVERIFY leaves only `act`, not this slot, so the line
        // is still reached.
        if (window->isVisible()) window->reject();
    });
    poll.start(5);
    if (open)
        open();
    else
        menuItem(main, "mnuFamilyTree")->trigger();
    return shown;
}

// Walks along the segment in steps of about one unit and asks whether a point lies in the
// rectangle. A length of 10.7 gives 10 steps and 11 points, 1.07 apart, both ends included. At
// least one step is taken, so that a segment shorter than one unit does not divide by zero.
bool crosses(const QLineF& segment, const QRectF& rect)
{
    const int steps = std::max(1, static_cast<int>(segment.length()));
    for (int i = 0; i <= steps; ++i)
        if (rect.contains(segment.pointAt(static_cast<qreal>(i) / steps))) return true;
    return false;
}

// Needs the pdftotext tool on the machine; the "-" sends the text to standard output. If the tool
// is missing or too slow, the text returned says so, and it then fails the caller's search for a
// name. Callers look for whole names, which works only where a name stands on one line of the
// page.
QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(GenerousWait)) return QStringLiteral("(pdftotext did not finish)");
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// pdfinfo pads its labels into columns, so the runs of blanks are reduced to one and the line can
// be compared with "Page size: 842 x 595 pts (A4)". The result is empty when the output has no
// such line.
QString pdfPageSize(const QString& path)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    if (!pdfinfo.waitForFinished(GenerousWait)) return QStringLiteral("(pdfinfo did not finish)");
    for (const QString& line : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Page size:"))) return line.simplified();
    return QString();
}

// The box is in points with y counted downwards from the top of the page, as pdftotext writes it.
// A larger top therefore means lower on the page, which pageCentredUnderItsTitle() uses.
struct PdfWord {
    QString text;
    QRectF box;
};

// The first page's size and its words with their boxes, in points.
struct PdfPage {
    QSizeF size;
    std::vector<PdfWord> words;
};

PdfPage pdfWords(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(GenerousWait)) return {};
    const QString out = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression pageSize(QStringLiteral(R"re(<page width="([^"]*)" height="([^"]*)">)re"));
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([^"]*)" yMin="([^"]*)" xMax="([^"]*)" yMax="([^"]*)">([^<]*)</word>)re"));
    // The size is that of the first page element, while the words are gathered from the whole
    // output, so the file should have one page. Words keep the order of the output. Where nothing
    // matches, the captures convert to 0 and the page has size 0 x 0 and no words; a caller checks
    // for words before it measures.
    PdfPage page;
    const auto size = pageSize.match(out);
    page.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    for (const auto& match : word.globalMatch(out))
        page.words.push_back({match.captured(5), QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                                                        QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()))});
    return page;
}

// The height, in points, of each word on the page, by word.
std::map<QString, std::vector<qreal>> wordHeights(const QString& path)
{
    // One height for each time the word occurs, so the length of a list is also the number of
    // times the word is on the page. fullTreeIsReadableOnOnePage() uses both.
    std::map<QString, std::vector<qreal>> heights;
    for (const PdfWord& w : pdfWords(path).words)
        heights[w.text].push_back(w.box.height());
    return heights;
}

// Fifteen children with fifteen children each: far wider than any window.
void addFifteenByFifteen(const FamilyFile& file)
{
    // Only the root and the fifteen children get records, 16 in all. The 225 grandchildren exist
    // just as names in their parents' lists, so the tree has 1 + 15 + 225 = 241 boxes.
    Person root{.name = "Root", .sex = QString("Male")};
    for (int c = 0; c < 15; ++c)
        root.children << QStringLiteral("Child %1").arg(c);
    file.addPerson(root);
    for (int c = 0; c < 15; ++c) {
        Person child{.name = QStringLiteral("Child %1").arg(c), .father = QString("Root"), .mother = QString("")};
        for (int g = 0; g < 15; ++g)
            child.children << QStringLiteral("Grandchild %1.%2").arg(c).arg(g);
        file.addPerson(child);
    }
}

// The centre first, so that the main window shows it. Three generations of ancestors, every one
// recorded, the widest row; below them a spouse, a child of the centre alone, two of the couple and
// two grandchildren.
void addFullTree(const FamilyFile& file)
{
    // Ancestors are numbered as in a binary heap: the centre is 1, the father of n is 2n and the
    // mother 2n + 1. An even number is thus a man, an odd one a woman, and the child of either is
    // the number halved.
    const auto ancestor = [](int slot) { return QStringLiteral("Ancestor %1").arg(slot); };
    const Person centre{.name = "Centre",
                        .sex = QString("Male"),
                        .born = QString("1900-01-01"),
                        .father = ancestor(2),
                        .mother = ancestor(3),
                        .spouses = {"Spouse"},
                        .children = {"Child 1", "Child 2", "Child 3"}};
    file.addPerson(centre);
    for (int slot = 2; slot < FamilyTree::AncestorSlots; ++slot) {
        Person p{.name = ancestor(slot), .sex = QString::fromLatin1(slot % 2 ? "Female" : "Male")};
        // Slot 5 is a woman, her child is slot 5 / 2 = 2 and her own parents are 10 and 11. Slots
        // 2 and 3 halve to 1, which is the centre and has a name of its own. The slots in the
        // upper half of the range are the oldest generation and name no parents.
        p.children << (slot / 2 == 1 ? centre.name : ancestor(slot / 2));
        if (slot < FamilyTree::AncestorSlots / 2) {
            p.father = ancestor(2 * slot);
            p.mother = ancestor(2 * slot + 1);
        }
        file.addPerson(p);
    }
    file.addPerson({.name = "Spouse", .sex = QString("Female"), .spouses = {centre.name}});
    file.addPerson({.name = "Child 1", .father = centre.name, .mother = QString("")});
    file.addPerson({.name = "Child 2",
                    .father = centre.name,
                    .mother = QString("Spouse"),
                    .children = {"Grandchild 1", "Grandchild 2"}});
    file.addPerson({.name = "Child 3", .father = centre.name, .mother = QString("Spouse")});
    for (const char* name : {"Grandchild 1", "Grandchild 2"})
        file.addPerson({.name = QString::fromLatin1(name), .father = QString("Child 2"), .mother = QString("")});
}

// A family as one records it, the centre first: all fourteen ancestors, two spouses, two children
// with the first and three with the second, ten grandchildren, and a name that takes three lines.
void addAshdowns(const FamilyFile& file)
{
    // Each row names the parents only; the children's lists are worked out from them below, so the
    // two sides of a relation can not disagree. A parent who has no row, such as Nora Webb or
    // Walter Pryor, stays a name without a record.
    struct Row {
        const char* name;
        const char* sex;
        const char* born;
        const char* father;
        const char* mother;
    };
    const Row rows[] = {
        {"William Ashdown", "Male", "1880-03-02", "George Ashdown", "Eliza Turner"},
        {"George Ashdown", "Male", "1851-05-11", "Henry Ashdown", "Mary Collins"},
        {"Eliza Turner", "Female", "1855-10-30", "Thomas Turner", "Sarah Whitlock"},
        {"Henry Ashdown", "Male", "1822-01-09", "John Ashdown", "Ann Baker"},
        {"Mary Collins", "Female", "1825-07-21", "Robert Collins", "Hannah Pike"},
        {"Thomas Turner", "Male", "1824-04-02", "James Turner", "Martha Hill"},
        {"Sarah Whitlock", "Female", "1828-12-12", "Edward Whitlock", "Jane Dunning"},
        {"John Ashdown", "Male", "1790-02-14", "", ""},
        {"Ann Baker", "Female", "1794-08-08", "", ""},
        {"Robert Collins", "Male", "1795-03-19", "", ""},
        {"Hannah Pike", "Female", "1799-06-01", "", ""},
        {"James Turner", "Male", "1792-11-23", "", ""},
        {"Martha Hill", "Female", "1796-09-04", "", ""},
        {"Edward Whitlock", "Male", "1801-05-27", "", ""},
        {"Jane Dunning", "Female", "1803-01-15", "", ""},
        {"Alice Mercer", "Female", "1882-04-17", "", ""},
        {"Florence Gale", "Female", "1888-02-25", "", ""},
        {"Arthur Ashdown", "Male", "1903-07-01", "William Ashdown", "Alice Mercer"},
        {"Edith Ashdown", "Female", "1905-03-13", "William Ashdown", "Alice Mercer"},
        {"Harold Ashdown", "Male", "1913-06-22", "William Ashdown", "Florence Gale"},
        {"Winifred Ashdown", "Female", "1915-10-02", "William Ashdown", "Florence Gale"},
        {"Leonard Ashdown", "Male", "1918-12-05", "William Ashdown", "Florence Gale"},
        {"Doris Ashdown", "Female", "1928-02-02", "Arthur Ashdown", "Nora Webb"},
        {"Frank Ashdown", "Male", "1930-05-19", "Arthur Ashdown", "Nora Webb"},
        {"Mabel Ashdown", "Female", "1932-09-30", "Arthur Ashdown", "Nora Webb"},
        {"Joan Pryor", "Female", "1929-01-08", "Walter Pryor", "Edith Ashdown"},
        {"Margaret Elizabeth Pryor", "Female", "1931-04-16", "Walter Pryor", "Edith Ashdown"},
        {"Brian Ashdown", "Male", "1940-03-03", "Harold Ashdown", "Joyce Lamb"},
        {"Sheila Ashdown", "Female", "1942-11-11", "Harold Ashdown", "Joyce Lamb"},
        {"Raymond Ashdown", "Male", "1945-08-15", "Leonard Ashdown", "Vera Holt"},
        {"Gordon Ashdown", "Male", "1947-06-06", "Leonard Ashdown", "Vera Holt"},
        {"Ivy Ashdown", "Female", "1950-12-24", "Leonard Ashdown", "Vera Holt"},
    };
    const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
    for (const Row& row : rows) {
        Person p{.name = text(row.name), .sex = text(row.sex), .born = text(row.born)};
        // A row without a father leaves the optional field unset instead of storing a text with
        // nothing in it; the mother is handled likewise.
        if (*row.father) p.father = text(row.father);
        if (*row.mother) p.mother = text(row.mother);
        // Goes through the whole table for each person, so children come in the order of the rows:
        // Arthur Ashdown gets Doris, Frank and Mabel. William gets Alice's two children first and
        // then Florence's three.
        for (const Row& other : rows)
            if (text(other.father) == p.name || text(other.mother) == p.name) p.children << text(other.name);
        if (p.name == "William Ashdown") {
            // The periods stand in the same order as the spouses: Alice from 1902 to 1910,
            // Florence from 1912 with no end. Only William and his two wives have spouses on
            // record; the other couples show solely through their children's parents.
            p.spouses = {"Alice Mercer", "Florence Gale"};
            p.periods = {{QString("1902-06-14"), QString("1910-02-01")},
                         {QString("1912-09-07"), std::nullopt}};
        }
        if (p.name == "Alice Mercer" || p.name == "Florence Gale") p.spouses = {"William Ashdown"};
        file.addPerson(p);
    }
}

// The centre first, so that the main window shows it, with five spouses, a child with each and one of
// no spouse, each child with a child of their own.
void addFiveSpouses(const FamilyFile& file)
{
    const auto spouse = [](int s) { return QStringLiteral("Spouse %1").arg(s); };
    const auto child = [](int s) { return QStringLiteral("Child %1").arg(s); };
    Person centre{.name = "Centre", .sex = QString("Female")};
    // Number 0 is the child of no spouse, so the loop makes six children but five spouses, and a
    // period is added along with each spouse to keep the two lists the same length. The centre's
    // record is written after the loop, when its lists are complete, but before all the others.
    for (int s = 0; s <= 5; ++s) {
        if (s > 0) {
            centre.spouses << spouse(s);
            centre.periods.push_back({QString("1900-01-01"), QString("1901-01-01")});
        }
        centre.children << child(s);
    }
    file.addPerson(centre);
    for (int s = 0; s <= 5; ++s) {
        if (s > 0) file.addPerson({.name = spouse(s), .spouses = {centre.name}});
        // Here the centre is the mother, so the spouse goes in as father, and child 0 gets an
        // empty one. Together with the centre this makes 1 + 5 + 6 + 6 = 18 records.
        file.addPerson({.name = child(s),
                        .father = s > 0 ? spouse(s) : QString(),
                        .mother = centre.name,
                        .children = {"Grandchild " + child(s)}});
        file.addPerson({.name = "Grandchild " + child(s), .father = child(s), .mother = QString("")});
    }
}

// The fixture families that the tables name.
const std::map<QString, std::function<void(const FamilyFile&)>>& TreeFamilies()
{
    // The test tables carry only a family's name, as a plain QString column, and the test looks up
    // the function here. Tests use at(), so a name in a table that is missing here throws instead
    // of quietly adding an empty family.
    static const std::map<QString, std::function<void(const FamilyFile&)>> families{
        {"Hartley", addTreeFamily},
        {"every ancestor", addFullTree},
        {"five spouses", addFiveSpouses},
        {"Ashdowns", addAshdowns}};
    return families;
}

// Kept in alphabetical order because it is compared with the sorted result of names(). It has the
// people drawn without a record too, Lost Hartley and Old Hartley, and the picture and print tests
// search their output for each name in it.
const QStringList HartleyNames{"Anna Field",   "Anne Hartley",  "Grace Moss", "Jane Ross",   "John Hartley",
                               "Kate Bell",    "Lost Hartley",  "Mary Lowe",  "Old Hartley", "Otto Lowe",
                               "Paul Hartley", "Peter Hartley", "Tom Hartley"};

} // namespace

// The tests open the tree in one of two ways. tree() shows the window directly, for tests of its
// drawing, keys and output; onTreeWindow() goes through the main window's menu, for tests of what
// the main window does before the tree opens or after it closes. Each test, and each row of a
// table, builds its own fixture and file.
class FamilyTreeTest : public QObject
{
    Q_OBJECT
private slots:
    void drawsEachPersonAsABox();
    void marriageMarkedByItsYears_data();
    void marriageMarkedByItsYears();
    void generationsInRowsSpousesBesideChildrenUnder();
    void linesReachEachChildAndNeverCrossABox_data();
    void linesReachEachChildAndNeverCrossABox();
    void longNameEndsInAnEllipsis();
    void markedBoxSaysWhatDisagrees();
    void ownParentIsDrawnOnceAndMarked_data();
    void ownParentIsDrawnOnceAndMarked();
    void clickMakesTheCentre();
    void arrowKeysMoveBetweenBoxes();
    void chosenBoxIsShownInTheMainWindow_data();
    void chosenBoxIsShownInTheMainWindow();
    void nameWithoutRecordAsksToCreateIt_data();
    void nameWithoutRecordAsksToCreateIt();
    void escapeAndCloseLeaveTheMainWindowAsItWas_data();
    void escapeAndCloseLeaveTheMainWindowAsItWas();
    void menuSavesTheFocusedBoxFirst();
    void menuStopsWhenADateBoxRefuses();
    void zoomKeysAndWheel();
    void fitToWindowShowsTheWholeTree_data();
    void fitToWindowShowsTheWholeTree();
    void smallTreeNeedsNoScrollBars();
    void fifteenByFifteenStillDrawsWithScrollBars();
    void savesPictures_data();
    void savesPictures();
    void pictureThatCannotBeWrittenSaysSo_data();
    void pictureThatCannotBeWrittenSaysSo();
    void printsOnOneLandscapePage();
    void pageCentredUnderItsTitle_data();
    void pageCentredUnderItsTitle();
    void fullTreeIsReadableOnOnePage_data();
    void fullTreeIsReadableOnOnePage();
};

void FamilyTreeTest::drawsEachPersonAsABox()
{
    TreeFixture f;
    const auto window = f.tree();
    QCOMPARE(names(*window), HartleyNames);
    QCOMPARE(window->viewTree->centreBox(), box(*window, "John Hartley"));

    struct Expected {
        const char* name;
        const char* years;
        TreeBox::Look look;
        const char* period;
        const char* marriage;
    };
    // One row for each kind of box: both years, birth only, death only, no years, no record, a
    // marriage that ended and one that did not. `period` is the text as the record view lays it
    // out, and `marriage` the short form drawn in the tree.
    const Expected expected[] = {
        {"John Hartley", "1850\u20131920", TreeBox::Look::Male, "", ""},
        {"Peter Hartley", "b. 1820", TreeBox::Look::Male, "", ""},
        {"Mary Lowe", "d. 1890", TreeBox::Look::Female, "", ""},
        {"Paul Hartley", "", TreeBox::Look::Neutral, "", ""},
        {"Old Hartley", "", TreeBox::Look::Unrecorded, "", ""},
        {"Jane Ross", "", TreeBox::Look::Female, "05/01/1872    02/02/1890", "m. 1872\u20131890"},
        {"Kate Bell", "", TreeBox::Look::Neutral, "01/01/1892              ", "m. 1892"},
        {"Lost Hartley", "", TreeBox::Look::Unrecorded, "", ""},
    };
    for (const Expected& e : expected) {
        const TreeBox* b = box(*window, QString::fromUtf8(e.name));
        QVERIFY2(b, e.name);
        QCOMPARE(b->shownName(), QString::fromUtf8(e.name));
        QCOMPARE(b->years(), QString::fromUtf8(e.years));
        QCOMPARE(b->look(), e.look);
        QCOMPARE(b->period(), QString::fromUtf8(e.period));
        QCOMPARE(b->marriage(), QString::fromUtf8(e.marriage));
        QVERIFY(!b->marked());
    }
    // Searched for rather than compared, so that the tooltip may say more than this.
    QVERIFY(box(*window, "Old Hartley")->toolTip().contains("No record bears this name."));
}

// The period as the record view writes it, either half blank.
void FamilyTreeTest::marriageMarkedByItsYears_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("shown");
    // The start takes the first ten characters and the end the last ten, with blanks holding the
    // place of a missing date. A date's position alone therefore tells whether it is a start,
    // giving "m. 1872", or an end, giving "m. until 1890".
    QTest::newRow("both") << "05/01/1872    02/02/1890" << "m. 1872\u20131890";
    QTest::newRow("start only") << "05/01/1872              " << "m. 1872";
    QTest::newRow("end only") << "              02/02/1890" << "m. until 1890";
    QTest::newRow("neither") << "" << "";
}

void FamilyTreeTest::marriageMarkedByItsYears()
{
    QFETCH(QString, period);
    QFETCH(QString, shown);
    // A plain function of the text, so these rows need neither a window nor a family file.
    QCOMPARE(MarriageYears(period), shown);
}

void FamilyTreeTest::generationsInRowsSpousesBesideChildrenUnder()
{
    TreeFixture f;
    const auto window = f.tree();
    const auto at = [&](const QString& name) { return box(*window, name)->pos(); };
    const auto generation = [&](const QString& name) { return box(*window, name)->generation(); };

    // One row per generation, the older above the younger.
    std::map<int, qreal> rowY;
    // The first box met in a generation sets the height of its row, and the others must match it.
    // The map is ordered by generation, so the loop further down meets the rows from the oldest to
    // the youngest.
    for (const TreeBox* b : window->viewTree->boxes()) {
        if (!rowY.count(b->generation())) rowY[b->generation()] = b->pos().y();
        QCOMPARE(b->pos().y(), rowY[b->generation()]);
    }
    // Generations -3 to 2 make six rows. The check also protects the loop after it, as std::next
    // must not be called on the end of an empty map.
    QCOMPARE(rowY.size(), 6u);
    // y grows downwards, so each younger row must start at least one box height below the top of
    // the row before it.
    for (auto it = rowY.begin(); std::next(it) != rowY.end(); ++it)
        QVERIFY(std::next(it)->second >= it->second + TreeBox::Height);
    const std::pair<const char*, int> generations[] = {
        {"Old Hartley", -3},   {"Paul Hartley", -2}, {"Anna Field", -2},  {"Otto Lowe", -2},
        {"Peter Hartley", -1}, {"Mary Lowe", -1},    {"John Hartley", 0}, {"Jane Ross", 0},
        {"Kate Bell", 0},      {"Anne Hartley", 1},  {"Tom Hartley", 1},  {"Lost Hartley", 1},
        {"Grace Moss", 2}};
    for (const auto& [name, g] : generations)
        QVERIFY2(generation(QString::fromLatin1(name)) == g, name);

    // Father left and mother right of their child, each parent pair around its child.
    QVERIFY(at("Peter Hartley").x() < at("John Hartley").x());
    QVERIFY(at("Mary Lowe").x() > at("John Hartley").x());
    QVERIFY(at("Paul Hartley").x() < at("Peter Hartley").x() &&
            at("Peter Hartley").x() < at("Anna Field").x());
    // A parent drawn alone stands straight above the child, whereas a pair stands to either side.
    // That is why these two are compared for equal x and those above for order.
    QCOMPARE(at("Otto Lowe").x(), at("Mary Lowe").x());
    QCOMPARE(at("Old Hartley").x(), at("Paul Hartley").x());
    // The spouses beside the centre, in their order.
    QVERIFY(at("John Hartley").x() < at("Jane Ross").x() && at("Jane Ross").x() < at("Kate Bell").x());
    // Each child under the spouse who is its other parent, or under the centre; a grandchild under
    // its parent.
    QCOMPARE(at("Anne Hartley").x(), at("Jane Ross").x());
    QCOMPARE(at("Tom Hartley").x(), at("Kate Bell").x());
    QCOMPARE(at("Lost Hartley").x(), at("John Hartley").x());
    QCOMPARE(at("Grace Moss").x(), at("Anne Hartley").x());
}

void FamilyTreeTest::linesReachEachChildAndNeverCrossABox_data()
{
    QTest::addColumn<QString>("family");
    // A lower bound, not the exact number: it shows that lines were drawn at all, since a tree
    // without lines would pass the crossing check.
    QTest::addColumn<int>("fewestLines");
    // Parents to children (couples and single parents), spouses to the centre, children to the bars.
    QTest::newRow("Hartley") << "Hartley" << 12;
    QTest::newRow("every ancestor") << "every ancestor" << 20;
    QTest::newRow("five spouses, each with children") << "five spouses" << 40;
    QTest::newRow("Ashdowns, families tucked under each other") << "Ashdowns" << 40;
}

void FamilyTreeTest::linesReachEachChildAndNeverCrossABox()
{
    QFETCH(QString, family);
    QFETCH(int, fewestLines);
    TreeFixture f(TreeFamilies().at(family));
    const auto window = f.tree();
    const QList<TreeBox*> boxes = window->viewTree->boxes();
    // Compares each pair of boxes once, by their outlines. Boxes that overlapped would also make
    // the crossing check below hard to interpret.
    for (int i = 0; i < boxes.size(); ++i)
        for (int j = i + 1; j < boxes.size(); ++j)
            QVERIFY(!outline(boxes[i]).intersects(outline(boxes[j])));
    std::vector<QPointF> ends;
    for (QGraphicsItem* item : window->viewTree->scene()->items()) {
        const auto* line = qgraphicsitem_cast<QGraphicsLineItem*>(item);
        if (!line) continue;
        // The line's own coordinates are used as scene coordinates and set against the boxes'
        // positions, which holds as long as the line items themselves are left at the scene's
        // origin.
        ends.push_back(line->line().p1());
        ends.push_back(line->line().p2());
        // The box is taken one unit smaller on each side, because lines rightly end on its edge,
        // as at the middle of a child's top, and QRectF::contains counts the edge as inside.
        for (const TreeBox* b : boxes)
            QVERIFY2(!crosses(line->line(), outline(b).adjusted(1, 1, -1, -1)), qPrintable(b->person().name));
    }
    // Each line has put in two ends, so 12 lines mean at least 24 entries.
    QVERIFY(ends.size() >= 2u * fewestLines);
    // A line comes down onto the middle of each child's top, the centre's too when its parents are drawn.
    const bool parentsDrawn =
        std::any_of(boxes.begin(), boxes.end(), [](auto* b) { return b->generation() == -1; });
    for (const TreeBox* b : boxes) {
        // Ancestors are left out, as are the spouses, who share generation 0 with the centre. The
        // centre counts only when a box of generation -1 is there; in the five spouses family it
        // has no parents and so no line from above.
        if (b->generation() < 0 ||
            (b->generation() == 0 && (b != window->viewTree->centreBox() || !parentsDrawn)))
            continue;
        const QPointF top = b->pos();
        // The ends are computed coordinates, hence a small distance instead of equality. One line
        // ending there is enough.
        QVERIFY2(std::any_of(ends.begin(), ends.end(),
                             [&](const QPointF& end) { return QLineF(end, top).length() < 0.01; }),
                 qPrintable(b->person().name));
    }
}

void FamilyTreeTest::longNameEndsInAnEllipsis()
{
    const QString longName = QStringLiteral("Maximilian Bartholomew Fitzgerald-Montgomery of Ashcombe");
    TreeFixture f([&](const FamilyFile& file) { file.addPerson({.name = longName}); });
    const auto window = f.tree();
    const TreeBox* b = window->viewTree->centreBox();
    QVERIFY(b->shownName().endsWith(QChar(0x2026)));
    // The ellipsis is a single character, so taking one off leaves the part of the name that was
    // kept, which must be the beginning of the full name. The whole name stays readable in the
    // tooltip.
    QVERIFY(longName.startsWith(b->shownName().chopped(1)));
    QCOMPARE(b->toolTip(), longName);
}

void FamilyTreeTest::markedBoxSaysWhatDisagrees()
{
    // The two records disagree: Ada lists Ben as her child, but Ben's record names Carl and Dora
    // as his parents. Ben is drawn because of Ada's list, and the mark belongs on him alone, since
    // it is his record that says otherwise.
    TreeFixture f([](const FamilyFile& file) {
        file.addPerson({.name = "Ada", .children = {"Ben"}});
        file.addPerson({.name = "Ben", .father = QString("Carl"), .mother = QString("Dora")});
    });
    const auto window = f.tree();
    const TreeBox* ben = box(*window, "Ben");
    QVERIFY(ben->marked());
    QCOMPARE(ben->toolTip(), QStringLiteral("Ben\nBen's record names other parents: Carl and Dora."));
    QVERIFY(!box(*window, "Ada")->marked());
}

void FamilyTreeTest::ownParentIsDrawnOnceAndMarked_data()
{
    QTest::addColumn<QString>("carlsFather");
    QTest::addColumn<QString>("mark");
    // In the first row the loop is one step long, Carl to Carl. In the second it takes two: Carl
    // names Ada as father, and Ada names Carl. The wording of the mark differs accordingly.
    QTest::newRow("own father") << "Carl"
                                << "Carl's record names Carl as their own father.";
    QTest::newRow("own grandfather")
        << "Ada"
        << "Carl's record names Ada as father, who is also a descendant of Carl.";
}

// Ada's father Carl names a father who is already drawn: no loop, each drawn once, Carl marked.
void FamilyTreeTest::ownParentIsDrawnOnceAndMarked()
{
    QFETCH(QString, carlsFather);
    QFETCH(QString, mark);
    TreeFixture f([&](const FamilyFile& file) {
        file.addPerson({.name = "Ada", .father = QString("Carl"), .mother = QString("")});
        file.addPerson({.name = "Carl", .father = carlsFather, .mother = QString(""), .children = {"Ada"}});
    });
    const auto window = f.tree();
    // Following the fathers without a stop would go round for ever in both rows. The exact list
    // shows that the drawing ended and that neither person came up twice.
    QCOMPARE(names(*window), QStringList({"Ada", "Carl"}));
    QVERIFY(!box(*window, "Ada")->marked());
    QCOMPARE(box(*window, "Carl")->toolTip(), "Carl\n" + mark);
}

void FamilyTreeTest::clickMakesTheCentre()
{
    TreeFixture f;
    const auto window = f.tree();
    click(window->viewTree, box(*window, "Peter Hartley"));
    TreeBox* centre = window->viewTree->centreBox();
    QCOMPARE(centre->person().name, QStringLiteral("Peter Hartley"));
    // The generations are counted from the new centre: John, 0 before, is now Peter's child at 1,
    // and Paul moves from -2 to -1. Jane, the wife of a child, is no longer drawn.
    QCOMPARE(centre->generation(), 0);
    QCOMPARE(window->viewTree->currentBox(), centre);
    QCOMPARE(box(*window, "John Hartley")->generation(), 1);
    QCOMPARE(box(*window, "Paul Hartley")->generation(), -1);
    QCOMPARE(box(*window, "Jane Ross"), nullptr);
    QVERIFY(window->isVisible());
    // A single click changes the tree only; the main window still shows the person it had.
    QCOMPARE(f.w().tName->text(), QStringLiteral("John Hartley"));

    // A name without a record can be the centre too: it has nothing around it.
    click(window->viewTree, box(*window, "John Hartley"));
    click(window->viewTree, box(*window, "Lost Hartley"));
    QCOMPARE(names(*window), QStringList{"Lost Hartley"});
    QCOMPARE(f.w().tName->text(), QStringLiteral("John Hartley"));
}

void FamilyTreeTest::arrowKeysMoveBetweenBoxes()
{
    TreeFixture f;
    const auto window = f.tree();
    TreeView* view = window->viewTree;
    // Each step starts where the one before ended, beginning at John Hartley, so a step can not be
    // moved or taken out alone. The repeated entries are edge cases: Right at the end of a row and
    // Down with nobody below leave the current box where it is.
    const std::pair<Qt::Key, const char*> walk[] = {
        {Qt::Key_Right, "Jane Ross"}, {Qt::Key_Right, "Kate Bell"},   {Qt::Key_Right, "Kate Bell"},
        {Qt::Key_Left, "Jane Ross"},  {Qt::Key_Down, "Anne Hartley"}, {Qt::Key_Down, "Grace Moss"},
        {Qt::Key_Down, "Grace Moss"}, {Qt::Key_Up, "Anne Hartley"},   {Qt::Key_Left, "Lost Hartley"},
        {Qt::Key_Up, "John Hartley"}, {Qt::Key_Up, "Peter Hartley"},  {Qt::Key_Right, "Mary Lowe"},
        {Qt::Key_Up, "Otto Lowe"}};
    for (const auto& [key, expected] : walk) {
        QTest::keyClick(view, key);
        QCOMPARE(view->currentBox()->person().name, QString::fromUtf8(expected));
    }
    // Space makes the current box the centre.
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(view->centreBox()->person().name, QStringLiteral("Otto Lowe"));
}

void FamilyTreeTest::chosenBoxIsShownInTheMainWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("double-click") << "double-click";
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("Return on the centre after a click") << "Return";
}

void FamilyTreeTest::chosenBoxIsShownInTheMainWindow()
{
    QFETCH(QString, how);
    TreeFixture f;
    bool closed = false;
    QVERIFY(onTreeWindow(f.w(), [&](frmFamilyTree& window) {
        TreeView* view = window.viewTree;
        if (how == "double-click") {
            // The three ways reach Mary Lowe differently. The double-click goes through a redraw
            // around her between its clicks. Enter follows the arrow keys, Up to Peter and Right
            // to Mary, so she is current but not the centre. Return follows one click, which has
            // made her both.
            doubleClickBox(view, box(window, "Mary Lowe"));
        } else if (how == "Enter") {
            QTest::keyClick(view, Qt::Key_Up);
            QTest::keyClick(view, Qt::Key_Right);
            QTest::keyClick(view, Qt::Key_Enter);
        } else {
            click(view, box(window, "Mary Lowe"));
            QTest::keyClick(view, Qt::Key_Return);
        }
        // Read while still inside the steps: onTreeWindow() itself closes a window left open, so
        // after it returns the window would count as closed in every case.
        closed = !window.isVisible();
    }));
    QVERIFY(closed);
    QCOMPARE(f.w().tName->text(), QStringLiteral("Mary Lowe"));
    QVERIFY(f.messages.shown.isEmpty());
}

void FamilyTreeTest::nameWithoutRecordAsksToCreateIt_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes creates it") << true;
    QTest::newRow("No keeps the individual shown") << false;
}

void FamilyTreeTest::nameWithoutRecordAsksToCreateIt()
{
    QFETCH(bool, yes);
    TreeFixture f;
    const long long before = f.file.count();
    // The answer is set up before the tree opens, as the question comes while the double-click is
    // being handled and there is no later moment to supply it.
    f.messages.answers = {yes};
    QVERIFY(onTreeWindow(
        f.w(), [&](frmFamilyTree& window) { doubleClickBox(window.viewTree, box(window, "Lost Hartley")); }));
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown[0].kind, QStringLiteral("question"));
    QCOMPARE(f.messages.shown[0].text,
             QStringLiteral("Record has not been created for Lost Hartley,  Do you want to create it now?"));
    QCOMPARE(f.w().tName->text(), yes ? QStringLiteral("Lost Hartley") : QStringLiteral("John Hartley"));
    // Compared with the number counted beforehand, so the test does not depend on how many records
    // the Hartley family has. Yes adds exactly one, No adds none.
    QCOMPARE(f.file.count(), before + (yes ? 1 : 0));
}

void FamilyTreeTest::escapeAndCloseLeaveTheMainWindowAsItWas_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("Close clicked") << "click";
    QTest::newRow("Enter on Close") << "Enter";
}

void FamilyTreeTest::escapeAndCloseLeaveTheMainWindowAsItWas()
{
    QFETCH(QString, how);
    TreeFixture f;
    bool closed = false;
    QVERIFY(onTreeWindow(f.w(), [&](frmFamilyTree& window) {
        // Moves the tree's centre away from the person in the main window first. Without that,
        // John would be shown at the end even if closing the tree carried its centre over.
        click(window.viewTree, box(window, "Peter Hartley"));
        if (how == "Esc") {
            QTest::keyClick(window.viewTree, Qt::Key_Escape);
        } else if (how == "click") {
            QTest::mouseClick(window.cClose, Qt::LeftButton);
        } else {
            // With the button focused, Return must press Close, not choose the current box as it
            // does when the tree has the keyboard; that would put Peter in the main window.
            window.cClose->setFocus();
            QTest::keyClick(window.cClose, Qt::Key_Return);
        }
        closed = !window.isVisible();
    }));
    QVERIFY(closed);
    QCOMPARE(f.w().tName->text(), QStringLiteral("John Hartley"));
    QVERIFY(f.messages.shown.isEmpty());
}

void FamilyTreeTest::menuSavesTheFocusedBoxFirst()
{
    TreeFixture f;
    QVERIFY(menuItem(f.w(), "mnuFamilyTree")->isEnabled());
    QCOMPARE(menuItem(f.w(), "mnuFamilyTree")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    // The date is typed and the box keeps the focus, so the new year has not been saved by leaving
    // the box. The record had 1850.
    f.type(f.w().tBornDate, "3/7/1851");
    QString years;
    // The tree is opened by the shortcut sent to the focused box instead of by the menu item,
    // hence the third argument. The year 1851 in the centre's box then shows that the typed date
    // was saved before the tree was read.
    QVERIFY(onTreeWindow(
        f.w(), [&](frmFamilyTree& window) { years = window.viewTree->centreBox()->years(); },
        [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier); }));
    QCOMPARE(years, QStringLiteral("1851\u20131920"));
}

void FamilyTreeTest::menuStopsWhenADateBoxRefuses()
{
    TreeFixture f;
    f.type(f.w().tBornDate, "not a date");
    // False is the expected result here: the date is refused, the menu item returns without
    // opening a tree, and onTreeWindow() never gets to run the empty steps. The one message is
    // what the user is told instead.
    QVERIFY(!onTreeWindow(f.w(), [](frmFamilyTree&) {}));
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown[0].kind, QStringLiteral("information"));
}

void FamilyTreeTest::zoomKeysAndWheel()
{
    TreeFixture f;
    const auto window = f.tree();
    TreeView* view = window->viewTree;
    QCOMPARE(view->zoom(), 1.0);
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    QVERIFY(view->zoom() > 1);
    // Back to 1 between the steps, so that zooming in and zooming out are each measured from the
    // same start.
    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(view->zoom(), 1.0);
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(view->zoom() < 1);
    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);

    const QPoint middle = view->viewport()->rect().center();
    // An angle of 120 is one notch of an ordinary mouse wheel, and upwards zooms in when Ctrl is
    // held. The event goes to the viewport, where a real wheel turn over the drawing arrives, and
    // sendEvent handles it before returning, so it may live on the stack.
    QWheelEvent up(middle, view->viewport()->mapToGlobal(middle), {}, {0, 120}, Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &up);
    QVERIFY(view->zoom() > 1);
    const qreal zoomed = view->zoom();
    // The same notch downwards without Ctrl must leave the zoom alone. It is compared with the
    // zoom just reached, not with 1, so that a reset would be noticed too.
    QWheelEvent plain(middle, view->viewport()->mapToGlobal(middle), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &plain);
    QCOMPARE(view->zoom(), zoomed);
}

void FamilyTreeTest::fitToWindowShowsTheWholeTree_data()
{
    QTest::addColumn<bool>("key");
    QTest::newRow("Ctrl+9") << true;
    QTest::newRow("button") << false;
}

void FamilyTreeTest::fitToWindowShowsTheWholeTree()
{
    QFETCH(bool, key);
    TreeFixture f(addFifteenByFifteen);
    const auto window = f.tree();
    TreeView* view = window->viewTree;
    // Shows first that the tree is wider than the window; otherwise the missing scroll bar further
    // down would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(view->horizontalScrollBar()->isVisible(), GenerousWait);
    if (key)
        QTest::keyClick(view, Qt::Key_9, Qt::ControlModifier);
    else
        QTest::mouseClick(window->cFit, Qt::LeftButton);
    QVERIFY(view->zoom() < 1);
    QTRY_VERIFY_WITH_TIMEOUT(!view->horizontalScrollBar()->isVisible(), GenerousWait);
    QVERIFY(!view->verticalScrollBar()->isVisible());
    // The scene's whole area in viewport pixels. mapFromScene rounds to whole pixels, so one pixel
    // over on each side is allowed.
    const QRect shown = view->mapFromScene(view->sceneRect()).boundingRect();
    QVERIFY2(view->viewport()->rect().adjusted(-1, -1, 1, 1).contains(shown), qPrintable(QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height())));
    // The keys are the tree's still.
    QCOMPARE(window->focusWidget(), view);
}

void FamilyTreeTest::smallTreeNeedsNoScrollBars()
{
    TreeFixture f([](const FamilyFile& file) {
        // Ben and Cleo are just names in Ada's record, so the tree has three boxes in two rows,
        // small enough for the window as it opens.
        file.addPerson({.name = "Ada", .spouses = {"Ben"}, .children = {"Cleo"}});
    });
    const auto window = f.tree();
    // The view shows or hides its scroll bars a moment after its size changes.
    QTRY_VERIFY_WITH_TIMEOUT(!window->viewTree->horizontalScrollBar()->isVisible(), GenerousWait);
    QTRY_VERIFY_WITH_TIMEOUT(!window->viewTree->verticalScrollBar()->isVisible(), GenerousWait);
}

void FamilyTreeTest::fifteenByFifteenStillDrawsWithScrollBars()
{
    TreeFixture f(addFifteenByFifteen);
    const auto window = f.tree();
    TreeView* view = window->viewTree;
    const QList<TreeBox*> boxes = view->boxes();
    // All 241 boxes are there, and the loops below compare each pair once, 28920 in all. The last
    // grandchild's full name and the zoom of 1 show that nothing was shortened or shrunk to make
    // room; scroll bars take the extra width.
    QCOMPARE(boxes.size(), 1 + 15 + 225);
    for (int i = 0; i < boxes.size(); ++i)
        for (int j = i + 1; j < boxes.size(); ++j)
            QVERIFY(!outline(boxes[i]).intersects(outline(boxes[j])));
    QVERIFY(box(*window, "Grandchild 14.14")->shownName() == QStringLiteral("Grandchild 14.14"));
    QCOMPARE(view->zoom(), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(view->horizontalScrollBar()->isVisible(), GenerousWait);
    QVERIFY(window->width() <= window->screen()->availableSize().width());
}

void FamilyTreeTest::savesPictures_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("PNG") << "png";
    QTest::newRow("SVG") << "svg";
    QTest::newRow("PDF") << "pdf";
}

void FamilyTreeTest::savesPictures()
{
    QFETCH(QString, suffix);
    TreeFixture f;
    const auto window = f.tree();
    const QString path = f.file.folder() + "/tree." + suffix;
    f.pictures.path = path;
    QTest::mouseClick(window->cSave, Qt::LeftButton);
    QVERIFY(f.messages.shown.isEmpty());
    QVERIFY(QFile::exists(path));
    if (suffix == "png") {
        const QImage picture(path);
        QVERIFY(!picture.isNull());
        const QRectF scene = window->viewTree->sceneRect();
        QVERIFY(picture.width() >= scene.width());
        // The picture may have more pixels than the scene has units. With a scene 800 wide and a
        // picture of 1600 the scale is 2, so a point 10 units from the scene's left edge is read
        // at pixel 20. The scene's corner is taken off first, since it need not be at 0, 0.
        const qreal scale = picture.width() / scene.width();
        const auto pixel = [&](const QPointF& at) {
            return picture.pixelColor(((at - scene.topLeft()) * scale).toPoint());
        };
        // Each box in its kind's colours, seen just inside its left edge; a dashed edge has gaps.
        const auto fill = [&](const QString& name) {
            // Four units in from the left edge at half the height, which keeps clear of the border
            // line.
            return pixel(outline(box(*window, name)).topLeft() + QPointF(4, TreeBox::Height / 2));
        };
        const auto gapsInTopEdge = [&](const QString& name) {
            const QRectF edge = outline(box(*window, name));
            int gaps = 0;
            // Samples the top edge every half unit, leaving out ten units at either end, and
            // counts the white points. A solid border gives 0; a dashed one, as on a box without a
            // record, lets the white through between its dashes.
            for (qreal x = edge.left() + 10; x < edge.right() - 10; x += 0.5)
                gaps += pixel({x, edge.top()}) == Qt::white ? 1 : 0;
            return gaps;
        };
        const QColor male = fill("John Hartley");
        const QColor female = fill("Mary Lowe");
        const QColor neutral = fill("Paul Hartley");
        // Compares colour channels instead of exact colours, so a shade may be changed as long as
        // men stay clearly bluish, women reddish and the neutral box grey but not white.
        QVERIFY(male.blue() > male.red() + 20);
        QVERIFY(female.red() > female.blue() + 20);
        QVERIFY(neutral.red() == neutral.blue() && neutral != Qt::white);
        QCOMPARE(fill("Old Hartley"), QColor(Qt::white));
        QCOMPARE(gapsInTopEdge("Paul Hartley"), 0);
        QVERIFY(gapsInTopEdge("Old Hartley") > 10);
        // A PNG holds no text to search, so the checks of the names below are for SVG and PDF
        // only.
        return;
    }
    QString text;
    if (suffix == "svg") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The names are searched for in the raw file, so they must be stored as text; letters
        // drawn as outlines would fail here.
        text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith("<?xml"));
    } else {
        text = pdfText(path);
        QCOMPARE(pdfPageSize(path), QStringLiteral("Page size: 842 x 595 pts (A4)"));
    }
    for (const QString& name : HartleyNames)
        QVERIFY2(text.contains(name), qPrintable(name));
    // Either dash will do between the years, as the one that comes out depends on how the text was
    // written and read back.
    QVERIFY(text.contains("1850\u20131920") || text.contains("1850-1920"));
}

void FamilyTreeTest::pictureThatCannotBeWrittenSaysSo_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing folder") << "/no/such/folder/tree.png";
    QTest::newRow("other file type") << "tree.bmp";
}

void FamilyTreeTest::pictureThatCannotBeWrittenSaysSo()
{
    QFETCH(QString, path);
    TreeFixture f;
    const auto window = f.tree();
    // A bare file name is put into the test's own folder, which exists, so "tree.bmp" can fail
    // only for its type. The other path is used as it stands and fails for its folder.
    const QString target = path.startsWith('/') ? path : f.file.folder() + '/' + path;
    f.pictures.path = target;
    QTest::mouseClick(window->cSave, Qt::LeftButton);
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown[0].kind, QStringLiteral("information"));
    QVERIFY(f.messages.shown[0].text.contains(target));
    // A refused picture must not leave an empty or half-written file behind, and the tree window
    // stays open so that the user can try another name.
    QVERIFY(!QFile::exists(target));
    QVERIFY(window->isVisible());
}

void FamilyTreeTest::printsOnOneLandscapePage()
{
    TreeFixture f;
    const auto window = f.tree();
    // Cancelled: nothing printed.
    QTest::mouseClick(window->cPrint, Qt::LeftButton);
    // From here on the printer is given a file, so the second click prints. The check for no
    // messages further down covers both clicks: the cancelled one must be silent too.
    const QString path = f.file.folder() + "/printed.pdf";
    f.pictures.printTo = path;
    QTest::mouseClick(window->cPrint, Qt::LeftButton);
    QVERIFY(f.pictures.pageLandscape);
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(pdfPageSize(path), QStringLiteral("Page size: 842 x 595 pts (A4)"));
    const QString text = pdfText(path);
    for (const QString& name : HartleyNames)
        QVERIFY2(text.contains(name), qPrintable(name));
}

void FamilyTreeTest::pageCentredUnderItsTitle_data()
{
    QTest::addColumn<bool>("printed");
    QTest::newRow("printed") << true;
    QTest::newRow("saved as PDF") << false;
}

// The title across the top, whose tree and when; the tree centred below it, as wide on the left as on
// the right of the page (within the difference between the outermost names' lengths).
void FamilyTreeTest::pageCentredUnderItsTitle()
{
    QFETCH(bool, printed);
    TreeFixture f;
    const auto window = f.tree();
    const QString path = f.file.folder() + "/tree.pdf";
    (printed ? f.pictures.printTo : f.pictures.path) = path;
    // Just one of the two fields has been set, the one this button asks for. The printed page and
    // the saved PDF then go through the same measurements.
    QTest::mouseClick(printed ? window->cPrint : window->cSave, Qt::LeftButton);
    QVERIFY(f.messages.shown.isEmpty());
    QVERIFY(pdfText(path).contains(QString::fromUtf8("Family tree of John Hartley \u2014 06/15/2026")));

    const PdfPage page = pdfWords(path);
    QVERIFY(!page.words.empty());
    const PdfWord& first = page.words.front();
    QCOMPARE(first.text, QStringLiteral("Family"));
    // The date is the last word of the title, so it divides the list: the words up to it are the
    // title, those after it belong to the tree.
    const auto date = std::find_if(page.words.begin(), page.words.end(),
                                   [](const PdfWord& w) { return w.text == QLatin1String("06/15/2026"); });
    QVERIFY(date != page.words.end());
    const qreal width = page.size.width();
    // The title's middle is halfway between the left edge of its first word and the right edge of
    // the date. On a page 842 points wide it may be off by less than 16.84 points.
    QVERIFY2(std::abs((first.box.left() + date->box.right()) / 2 - width / 2) < width * 0.02, "title off centre");
    QRectF tree;
    for (auto w = std::next(date); w != page.words.end(); ++w) {
        // Each word of the tree must start below the title's last line. The boxes are joined into
        // one rectangle; the first one replaces the null rectangle, so the page's corner does not
        // get counted in.
        QVERIFY2(w->box.top() > date->box.bottom(), qPrintable(w->text));
        tree |= w->box;
    }
    const qreal left = tree.left();
    const qreal right = width - tree.right();
    // The two margins may differ by less than a tenth of the width, 84.2 points on A4 landscape.
    // They are measured to the words, not the boxes, so names of different length at the two ends
    // account for some of it.
    QVERIFY2(std::abs(left - right) < width * 0.1, qPrintable(QStringLiteral("%1 pt left, %2 pt right").arg(left).arg(right)));
}

void FamilyTreeTest::fullTreeIsReadableOnOnePage_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("printed");
    // Widest among the ancestors, and widest among the grandchildren.
    QTest::newRow("every ancestor, printed") << "every ancestor" << 15 + 1 + 3 + 2 << true;
    QTest::newRow("every ancestor, saved as PDF") << "every ancestor" << 15 + 1 + 3 + 2 << false;
    // The sums are by kind: the centre and fourteen ancestors, then spouses, children and
    // grandchildren, here 15 + 2 + 5 + 10 = 32 boxes, against 15 + 1 + 3 + 2 = 21 for the family
    // above.
    QTest::newRow("the Ashdowns, printed") << "Ashdowns" << 15 + 2 + 5 + 10 << true;
    QTest::newRow("the Ashdowns, saved as PDF") << "Ashdowns" << 15 + 2 + 5 + 10 << false;
}

// Readable: every word of every name whole on the page and at least 6 points high.
void FamilyTreeTest::fullTreeIsReadableOnOnePage()
{
    QFETCH(QString, family);
    QFETCH(int, boxes);
    QFETCH(bool, printed);
    TreeFixture f(TreeFamilies().at(family));
    const auto window = f.tree();
    QCOMPARE(window->viewTree->boxes().size(), boxes);
    const QString path = f.file.folder() + "/tree.pdf";
    (printed ? f.pictures.printTo : f.pictures.path) = path;
    QTest::mouseClick(printed ? window->cPrint : window->cSave, Qt::LeftButton);
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(pdfPageSize(path), QStringLiteral("Page size: 842 x 595 pts (A4)"));
    // Counts how often each word should be on the page. "William" is in one box and once in the
    // title, so 2; "Ashdown" is counted once for each box that has it and once more for the title.
    std::map<QString, std::size_t> nameWords;
    for (const TreeBox* b : window->viewTree->boxes())
        for (const QString& word : b->person().name.split(' '))
            ++nameWords[word];
    // The title names the centre once more.
    for (const QString& word : window->viewTree->centreBox()->person().name.split(' '))
        ++nameWords[word];
    // pdftotext gives each word's box from ascent to descent, 1.16 times the size for the sans-serif.
    const qreal sixPoints = 6 * 1.16;
    const auto heights = wordHeights(path);
    for (const auto& [word, count] : nameWords) {
        const auto found = heights.find(word);
        // The number must match exactly. A name that was shortened, cut in the middle of a word or
        // left off the page gives too few, or a word that is not found at all.
        QVERIFY2(found != heights.end() && found->second.size() == count, qPrintable(word));
        // The smallest occurrence decides, so large letters in the title can not make up for small
        // ones in a box. The message divides by the factor again to tell the font size: a box 8.12
        // points high is 7 point type.
        const qreal height = *std::min_element(found->second.begin(), found->second.end());
        QVERIFY2(height >= sixPoints, qPrintable(QStringLiteral("%1: %2 pt").arg(word).arg(height / 1.16)));
    }
}

QTEST_MAIN(FamilyTreeTest)
#include "familytree_test.moc"
