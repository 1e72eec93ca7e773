// What a screen reader is given of the views that draw themselves: the member picker's rows, the
// family tree's boxes and the family check's findings, and the focus as it moves. Asked of Qt in the process, and read as a screen
// reader reads them, over the accessibility bus (scripts/with-a11y-bus).
#include "activewindow.h"
#include "entryfixture.h"
#include "familycheckwindow.h"
#include "frmfamilytree.h"
#include "frmlistindividual.h"
#include "treebox.h"
#include "treeoutput.h"
#include "treeview.h"
#include "treefamily.h"
#include "waiting.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace
{

constexpr int PickerRows = 1000000;

// The focus events Qt sends, by the name of the item they are about.
QStringList focusedNames;

void recordFocus(QAccessibleEvent* event)
{
    if (event->type() != QAccessible::Focus) return;
    QAccessibleInterface* about = event->accessibleInterface();
    focusedNames << (about ? about->text(QAccessible::Name) : QStringLiteral("(none)"));
}

QString lastFocused()
{
    return focusedNames.isEmpty() ? QStringLiteral("(no focus event)") : focusedNames.last();
}

// Qt sends accessibility events only while something listens; here the test does.
struct Listening {
    Listening()
    {
        focusedNames.clear();
        QAccessible::installUpdateHandler(recordFocus);
        QAccessible::setActive(true);
    }
    ~Listening()
    {
        QAccessible::setActive(false);
        QAccessible::installUpdateHandler(nullptr);
    }
};

class NoPictures : public PictureDesktop
{
public:
    std::optional<QString> pictureFileName(QWidget*) override { return std::nullopt; }
    bool setUpPrinter(QWidget*, QPrinter&) override { return false; }
};

// Shows a window the test drives itself, which the fixture is told of, and waits for it to have the
// keyboard.
void showActive(QDialog* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY2(WaitUntilActive(window, GenerousWait), "the window never became active");
}

void addPeople(const EntryFixture& f, int count)
{
    f.file.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO Individual(Name) SELECT 'Person ' || i FROM n")
                    .arg(count));
}

// The lists this process shows on the accessibility bus, read by another process as a screen reader
// reads them, while this one goes on answering. Empty, with what went wrong in `trouble`, when the
// reader failed. The reader waits up to the generous bound for this process to join the bus, and as
// long for each answer, so this waits for it a little longer.
QJsonArray listsOnTheBus(QString& trouble)
{
    QProcess reader;
    QSignalSpy done(&reader, &QProcess::finished);
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(READ_ACCESSIBLE), QString::number(QCoreApplication::applicationPid()),
                  QStringLiteral("40"), QString::number(GenerousWait / 1000)});
    if (!done.wait(3 * GenerousWait)) {
        reader.kill();
        reader.waitForFinished();
        trouble = QStringLiteral("the reader of the accessibility bus did not finish");
        return {};
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        trouble = QStringLiteral("the reader of the accessibility bus failed: ") +
                  QString::fromLocal8Bit(reader.readAllStandardError()).trimmed();
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}

// The list whose first item bears the name.
QJsonObject listStarting(const QJsonArray& lists, const QString& name)
{
    for (const QJsonValue& list : lists)
        for (const QJsonValue& item : list[QStringLiteral("first")].toArray())
            if (item[QStringLiteral("name")].toString() == name) return list.toObject();
    return {};
}

QStringList itemsWhere(const QJsonObject& list, const char* state)
{
    QStringList names;
    for (const QJsonValue& item : list[QStringLiteral("first")].toArray())
        if (item[QString::fromLatin1(state)].toBool()) names << item[QStringLiteral("name")].toString();
    return names;
}

QStringList childNames(QAccessibleInterface* view, int first, int last)
{
    QStringList names;
    for (int i = first; i <= last; ++i)
        names << view->child(i)->text(QAccessible::Name);
    return names;
}

} // namespace

class AccessibleTest : public QObject
{
    Q_OBJECT
private slots:
    void pickerRowsByNameCurrentFocusedAndSelected();
    void treeBoxesByNameAndYears();
    void findingsByTextWithTheirMends();
    void readOverTheBus();
};

void AccessibleTest::pickerRowsByNameCurrentFocusedAndSelected()
{
    Listening listening;
    EntryFixture f;
    addPeople(f, PickerRows);
    f.open();
    frmListIndividual picker(f.window.get(), {});
    const ShownByTest drivenHere(&picker);
    showActive(&picker);
    QAbstractItemView* view = picker.listIndividual;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QTRY_COMPARE_WITH_TIMEOUT(list->childCount(), PickerRows, GenerousWait);

    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QAccessibleInterface* current = list->focusChild();
    QVERIFY(current);
    QCOMPARE(current->text(QAccessible::Name), QStringLiteral("Person 3"));
    QCOMPARE(list->indexOfChild(current), 2);
    QVERIFY(current->state().focused && current->state().selected);
    QVERIFY(!list->child(1)->state().focused && !list->child(1)->state().selected);
    QCOMPARE(focusedNames.mid(focusedNames.size() - 2), (QStringList{"Person 2", "Person 3"}));
    // The same row is the same object each time it is asked for, and is found where it is drawn.
    QCOMPARE(list->child(2), current);
    QCOMPARE(list->childAt(current->rect().center().x(), current->rect().center().y()), current);

    // Every row on the screen by its name, the first row below it off the screen.
    const int shown = view->viewport()->height() / view->visualRect(view->model()->index(0, 0)).height();
    QVERIFY(shown > 3);
    QCOMPARE(childNames(list, 0, 2), (QStringList{"Person 1", "Person 2", "Person 3"}));
    for (int i = 0; i < shown; ++i)
        QVERIFY2(!list->child(i)->state().offscreen, qPrintable(list->child(i)->text(QAccessible::Name)));
    QVERIFY(list->child(shown + 1)->state().offscreen);

    // At the far end: the last row; the rows scrolled away are let go, not kept for a million rows.
    const QAccessible::Id first = QAccessible::uniqueId(list->child(0));
    QTest::keyClick(view, Qt::Key_End);
    current = list->focusChild();
    QCOMPARE(current->text(QAccessible::Name), QStringLiteral("Person %1").arg(PickerRows));
    QVERIFY(current->state().focused && current->state().selected);
    QCOMPARE(lastFocused(), current->text(QAccessible::Name));
    QVERIFY(!QAccessible::accessibleInterface(first));
    QVERIFY(!list->child(PickerRows));
}

void AccessibleTest::treeBoxesByNameAndYears()
{
    Listening listening;
    EntryFixture f;
    addTreeFamily(f.file);
    f.open();
    NoPictures pictures;
    frmFamilyTree window(*f.window, pictures);
    const ShownByTest drivenHere(&window);
    showActive(&window);
    TreeView* view = window.viewTree;
    view->setFocus();
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(view);
    QVERIFY(tree);
    QCOMPARE(tree->childCount(), view->boxes().size());
    const QStringList names = childNames(tree, 0, tree->childCount() - 1);
    for (const char* expected : {"John Hartley, 1850\u20131920", "Peter Hartley, b. 1820", "Mary Lowe, d. 1890",
                                 "Jane Ross, m. 1872\u20131890", "Kate Bell, m. 1892", "Old Hartley"})
        QVERIFY2(names.contains(QString::fromUtf8(expected)), qPrintable(names.join(" | ")));
    // Read row by row from the oldest generation.
    QCOMPARE(names.first(), QStringLiteral("Old Hartley"));
    const int old = static_cast<int>(names.indexOf("Old Hartley"));
    QCOMPARE(tree->child(old)->text(QAccessible::Description), QStringLiteral("No record bears this name."));
    QCOMPARE(tree->child(static_cast<int>(names.indexOf(QString::fromUtf8("Jane Ross, m. 1872\u20131890"))))
                 ->text(QAccessible::Description),
             QString::fromUtf8("Married: 05/01/1872 \u2013 02/02/1890"));

    QAccessibleInterface* centre = tree->focusChild();
    QVERIFY(centre);
    QCOMPARE(centre->text(QAccessible::Name), QString::fromUtf8("John Hartley, 1850\u20131920"));
    QVERIFY(centre->state().focused && centre->state().selected);
    QTest::keyClick(view, Qt::Key_Up);
    QAccessibleInterface* parent = tree->focusChild();
    QVERIFY(parent && parent != centre);
    QVERIFY(parent->text(QAccessible::Name).startsWith(view->currentBox()->person().name));
    QCOMPARE(lastFocused(), parent->text(QAccessible::Name));
    QVERIFY(!centre->state().focused);

    // Another person in the centre: the boxes read are those of the new tree.
    const QString centred = view->currentBox()->person().name;
    const QAccessible::Id before = QAccessible::uniqueId(parent);
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(view->centreBox()->person().name, centred);
    QVERIFY(!QAccessible::accessibleInterface(before));
    QCOMPARE(tree->childCount(), view->boxes().size());
    QVERIFY(tree->focusChild()->text(QAccessible::Name).startsWith(centred));
    QCOMPARE(lastFocused(), tree->focusChild()->text(QAccessible::Name));
}

void AccessibleTest::findingsByTextWithTheirMends()
{
    constexpr int Sex = 1, Spouse = 11, Child = 27;
    Listening listening;
    EntryFixture f;
    f.file.addRow({{0, "Walter Hill"}, {Sex, "Male"}, {Spouse, "Ruth Hill"}, {Child, "Arthur Hill"}});
    f.file.addRow({{0, "Ruth Hill"}, {Sex, "Female"}, {Child, "Arthur Hill"}});
    f.file.addRow({{0, "Arthur Hill"}});
    f.open();
    frmFamilyCheck window(*f.window);
    const ShownByTest drivenHere(&window);
    showActive(&window);
    QAbstractItemView* view = window.listFindings;
    view->setFocus();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), 4);
    QCOMPARE(childNames(list, 0, 1),
             (QStringList{"Relations listed on one side only (3)",
                          "Walter Hill lists Ruth Hill as a spouse; Ruth Hill does not list Walter Hill"}));
    QCOMPARE(list->child(0)->text(QAccessible::Description), QString());
    QCOMPARE(list->child(1)->text(QAccessible::Description), QStringLiteral("can be mended"));

    // The first finding is current; the focus follows the keys.
    QAccessibleInterface* current = list->focusChild();
    QVERIFY(current);
    QCOMPARE(list->indexOfChild(current), 1);
    QVERIFY(current->state().focused && current->state().selected);
    QTest::keyClick(view, Qt::Key_End);
    current = list->focusChild();
    QCOMPARE(list->indexOfChild(current), 3);
    QVERIFY(current->text(QAccessible::Description).startsWith("not mended: no spouse of Ruth Hill"));
    QVERIFY(current->state().focused && current->state().selected);
    QVERIFY(!list->child(1)->state().focused && !list->child(1)->state().selected);
    QCOMPARE(lastFocused(), current->text(QAccessible::Name));
}

void AccessibleTest::readOverTheBus()
{
    EntryFixture f;
    addTreeFamily(f.file);
    addPeople(f, PickerRows);
    const int people = static_cast<int>(f.file.count());
    f.open();
    {
        frmListIndividual picker(f.window.get(), {});
        const ShownByTest drivenHere(&picker);
        showActive(&picker);
        QAbstractItemView* view = picker.listIndividual;
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), people, GenerousWait);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        const QString first = view->model()->index(0, 0).data().toString();
        const QString third = view->model()->index(2, 0).data().toString();
        QString trouble = QStringLiteral("the picker's list is not on the bus, or it has no rows");
        const QJsonObject list = listStarting(listsOnTheBus(trouble), first);
        QVERIFY2(!list.isEmpty(), qPrintable(trouble));
        QCOMPARE(list[QStringLiteral("items")].toInt(), people);
        QCOMPARE(list[QStringLiteral("first")][0][QStringLiteral("role")].toString(), QStringLiteral("list item"));
        QCOMPARE(itemsWhere(list, "focused"), QStringList{third});
        QCOMPARE(itemsWhere(list, "selected"), QStringList{third});
        const QStringList showing = itemsWhere(list, "showing");
        QVERIFY2(showing.size() > 3 && showing.first() == first, qPrintable(showing.join(" | ")));
    }
    NoPictures pictures;
    frmFamilyTree window(*f.window, pictures);
    const ShownByTest drivenHere(&window);
    showActive(&window);
    window.viewTree->setFocus();
    QString trouble = QStringLiteral("the tree's boxes are not on the bus");
    const QJsonObject tree = listStarting(listsOnTheBus(trouble), QStringLiteral("Old Hartley"));
    QVERIFY2(!tree.isEmpty(), qPrintable(trouble));
    QCOMPARE(tree[QStringLiteral("items")].toInt(), window.viewTree->boxes().size());
    QCOMPARE(itemsWhere(tree, "focused"), QStringList{QString::fromUtf8("John Hartley, 1850\u20131920")});
}

QTEST_MAIN(AccessibleTest)
#include "accessible_test.moc"
