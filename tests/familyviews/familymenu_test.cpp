// The Family menu as the family views fill it: the items' texts and keys, keys that no two items
// share, and items that follow the record view.
#include "familymenu.h"
#include "windowfixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

// Each test builds its own WindowFixture and fills its menu afresh, so no test depends on another
// or on the order they run in. Only items() is driven by a table: it runs once for each row of
// items_data().
class FamilyMenuTest : public QObject
{
    Q_OBJECT
private slots:
    void items_data();
    void items();
    void keysAreDistinct();
    void itemsFollowTheRecordView();
};

void FamilyMenuTest::items_data()
{
    // The names and types of these columns must match the QFETCH lines in items(), and each row
    // streams its values in this order. An item without a shortcut still needs an empty
    // QKeySequence, which items() then compares like any other.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::newRow("tree") << "mnuFamilyTree" << "Family &tree" << QKeySequence(Qt::CTRL | Qt::Key_T);
    QTest::newRow("check") << "mnuFamilyCheck" << "Family &check" << QKeySequence(Qt::CTRL | Qt::Key_K);
    QTest::newRow("search") << "mnuSearch" << QStringLiteral("&Search\u2026") << QKeySequence();
    QTest::newRow("how related") << "mnuHowRelated" << QStringLiteral("&How related\u2026") << QKeySequence();
    QTest::newRow("rename") << "mnuRename" << QStringLiteral("&Rename individual\u2026")
                            << QKeySequence(Qt::CTRL | Qt::Key_R);
    QTest::newRow("add family") << "mnuAddFamily" << QStringLiteral("&Add family\u2026") << QKeySequence();
    QTest::newRow("undo") << "mnuUndo" << "&Undo" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z);
    QTest::newRow("redo") << "mnuRedo" << "R&edo" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Y);
    QTest::newRow("history") << "mnuHistory" << QStringLiteral("Histor&y\u2026")
                             << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H);
    QTest::newRow("restore") << "mnuRestoreBackup" << QStringLiteral("Restore a &backup\u2026") << QKeySequence();
    QTest::newRow("import") << "mnuImportGedcom" << QStringLiteral("&Import GEDCOM\u2026") << QKeySequence();
    QTest::newRow("export") << "mnuExportGedcom" << QStringLiteral("E&xport GEDCOM\u2026") << QKeySequence();
}

void FamilyMenuTest::items()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    WindowFixture f;
    AddFamilyMenu(f.w());
    const QAction* item = menuItem(f.w(), qPrintable(name));
    // The item is looked up by name in the window, so that it sits in the Family menu is a check
    // of its own.
    QVERIFY(f.w().mnuFamily->actions().contains(item));
    QCOMPARE(item->text(), text);
    QCOMPARE(item->shortcut(), shortcut);
}

// An access key marks one item of its menu, a shortcut one item of the whole window.
void FamilyMenuTest::keysAreDistinct()
{
    WindowFixture f;
    AddFamilyMenu(f.w());
    QSet<QChar> accessKeys;
    for (const QAction* item : f.w().mnuFamily->actions()) {
        if (item->isSeparator()) continue;
        const qsizetype amp = item->text().indexOf(QLatin1Char('&'));
        QVERIFY2(amp >= 0, qPrintable(item->text()));
        const QChar key = item->text().at(amp + 1).toLower();
        QVERIFY2(!accessKeys.contains(key), qPrintable(item->text()));
        accessKeys.insert(key);
    }
    QSet<QKeySequence> shortcuts;
    for (const QAction* title : f.w().menuBar()->actions()) {
        for (const QAction* item : title->menu()->actions()) {
            // Items without a shortcut are left out, since their empty sequences are all equal and
            // the second one would be reported as a clash.
            if (item->shortcut().isEmpty()) continue;
            QVERIFY2(!shortcuts.contains(item->shortcut()), qPrintable(item->text()));
            shortcuts.insert(item->shortcut());
        }
    }
}

void FamilyMenuTest::itemsFollowTheRecordView()
{
    WindowFixture f;
    f.file.addNamed(QStringLiteral("John Smith"));
    AddFamilyMenu(f.w());
    // The list is taken once, so the same action objects are checked before and after the family
    // is opened. Separators are not skipped here, unlike in keysAreDistinct().
    const QList<QAction*> items = f.w().mnuFamily->actions();
    for (const QAction* item : items)
        QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
    f.openFamily();
    for (const QAction* item : items)
        QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
}

QTEST_MAIN(FamilyMenuTest)
#include "familymenu_test.moc"
