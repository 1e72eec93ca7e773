// Another program changing the family file under the window: no write lands in a record that is not
// the one shown, as shown.
#include "entryfixture.h"
#include "errors.h"
#include "family.h"
#include "frminput.h"
#include "frminputparent.h"
#include "frmspouseinput.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// Ann, John and Zoe in rowid order; John, shown, has one of every relative, and his parents unless
// asked not to (for adding them).
struct Family {
    explicit Family(EntryFixture& f, bool withParents = true)
    {
        ann = f.file.addNamed(QStringLiteral("Ann Smith"));
        john = f.file.addRow({{0, QStringLiteral("John Smith")},
                              {7, withParents ? FieldValue(QStringLiteral("Tom Smith")) : std::nullopt},
                              {8, withParents ? FieldValue(QStringLiteral("Mary Brown")) : std::nullopt},
                              {11, QStringLiteral("Jane Doe")},
                              {27, QStringLiteral("Cy Smith")},
                              {43, QStringLiteral("Eve Smith")}});
        zoe = f.file.addNamed(QStringLiteral("Zoe Smith"));
        f.open();
        if (!FindIndividual(QStringLiteral("John Smith"))) qFatal("John is missing");
        f.window->ClearRecordView();
        f.window->ShowRecord();
    }
    long long ann, john, zoe;
};

using Interference = std::function<void()>;

// Each kind of write, with the other program's change made at the last moment before it.
void write(EntryFixture& f, const QString& kind, const Interference& interfere)
{
    frmMain& w = *f.window;
    const auto inDialog = [&](QPushButton* button, const std::function<void(QDialog*)>& fill) {
        OnNextModal dialog([&](QDialog* d) {
            fill(d);
            interfere();
            QPushButton* ok = d->findChild<QPushButton*>(QStringLiteral("cOK"));
            clickOn(ok);
        });
        clickOn(button);
        QVERIFY(dialog.ran());
    };
    const auto named = [](const QString& name) {
        return [name](QDialog* d) { typeInto(d->findChild<QLineEdit*>(QStringLiteral("tInputName")), name); };
    };
    // An edit or a removal works on the first entry of its list, selected.
    const auto selectFirst = [](QListWidget* list) { list->setCurrentRow(0); };
    if (kind == QLatin1String("field")) {
        f.type(w.tBornPlace, QStringLiteral("Leeds"));
        interfere();
        f.tabOut();
    } else if (kind == QLatin1String("add parents")) {
        inDialog(w.cParents, [](QDialog* d) {
            typeInto(as<frmInputParent>(d)->tFather, QStringLiteral("Tim Smith"));
            typeInto(as<frmInputParent>(d)->tMother, QStringLiteral("Ann Lee"));
        });
    } else if (kind == QLatin1String("edit parents")) {
        inDialog(w.cPEdit,
                 [](QDialog* d) { typeInto(as<frmInputParent>(d)->tFather, QStringLiteral("Tim")); });
    } else if (kind == QLatin1String("add sibling")) {
        inDialog(w.cSibling, named(QStringLiteral("Sue Smith")));
    } else if (kind == QLatin1String("edit sibling")) {
        selectFirst(w.listSibling);
        inDialog(w.cSEdit, named(QStringLiteral("Sue Smith")));
    } else if (kind == QLatin1String("add child")) {
        inDialog(w.cChild, named(QStringLiteral("Dan Smith")));
    } else if (kind == QLatin1String("edit child")) {
        selectFirst(w.listChild);
        inDialog(w.cCEdit, named(QStringLiteral("Dan Smith")));
    } else if (kind == QLatin1String("add spouse")) {
        inDialog(w.cSpouse, named(QStringLiteral("Kay Lee")));
    } else if (kind == QLatin1String("edit spouse")) {
        selectFirst(w.listSpouse);
        inDialog(w.cHEdit, named(QStringLiteral("Kay Lee")));
    } else {
        // The removals and Delete ask first; the other program acts while the question is up.
        f.messages.answers = {true};
        f.messages.whileAsking = interfere;
        if (kind == QLatin1String("remove parents")) {
            clickOn(w.cPDelete);
        } else if (kind == QLatin1String("remove sibling")) {
            selectFirst(w.listSibling);
            clickOn(w.cBDelete);
        } else if (kind == QLatin1String("remove child")) {
            selectFirst(w.listChild);
            clickOn(w.cCDelete);
        } else if (kind == QLatin1String("remove spouse")) {
            selectFirst(w.listSpouse);
            clickOn(w.cHDelete);
        } else {
            w.mnuDelete->trigger();
        }
    }
}

// Every kind of write: a field, then the Add, Edit and removal of each relation list, then Delete.
const QStringList Writes = {"field",         "add parents",  "edit parents",   "remove parents",
                            "add sibling",   "edit sibling", "remove sibling", "add child",
                            "edit child",    "remove child", "add spouse",     "edit spouse",
                            "remove spouse", "delete record"};

} // namespace

class StaleTest : public QObject
{
    Q_OBJECT
private slots:
    void writeAfterAnotherProgram_data();
    void writeAfterAnotherProgram();
    void commandOnRecordGoneElsewhere_data();
    void commandOnRecordGoneElsewhere();
};

void StaleTest::writeAfterAnotherProgram_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("other"); // what the other program did to the record shown
    for (const QString& kind : Writes)
        for (const char* other : {"changed", "deleted", "replaced"})
            QTest::newRow(qPrintable(kind + QStringLiteral(", ") + QLatin1String(other)))
                << kind << QString::fromLatin1(other);
}

void StaleTest::writeAfterAnotherProgram()
{
    QFETCH(QString, kind);
    QFETCH(QString, other);
    EntryFixture f;
    const bool withParents = kind != QLatin1String("add parents");
    const Family family(f, withParents);
    const QString john = QString::number(family.john);
    std::vector<std::vector<FieldValue>> afterOther;
    const auto interfere = [&] {
        if (other == QLatin1String("changed")) {
            f.file.exec(
                "UPDATE Individual SET Remark = 'changed elsewhere', Child2 = 'Al Smith' WHERE rowid = " +
                john);
        } else {
            f.file.exec("DELETE FROM Individual WHERE rowid = " + john);
            // Another individual under the same rowid is not the one shown either.
            if (other == QLatin1String("replaced"))
                f.file.exec("INSERT INTO Individual (rowid, Name) VALUES (" + john + ", 'Kim Jones')");
        }
        for (long long rowid : {family.ann, family.john, family.zoe})
            afterOther.push_back(f.file.row(rowid));
    };

    write(f, kind, interfere);

    QVERIFY(!afterOther.empty());
    int i = 0;
    for (long long rowid : {family.ann, family.john, family.zoe})
        QVERIFY2(f.file.row(rowid) == afterOther[i++],
                 qPrintable(QStringLiteral("row %1 was written").arg(rowid)));
    QVERIFY(!f.messages.shown.isEmpty());
    const ShownMessage& told = f.messages.shown.last();
    const bool gone = other != QLatin1String("changed");
    QCOMPARE(told.kind, QStringLiteral("information"));
    QCOMPARE(told.title, QStringLiteral("Family file changed"));
    QCOMPARE(told.text, RecordChanged(gone).description());
    // The record again as the file holds it, or the one that Delete would have shown next.
    QCOMPARE(f.currentRowid(), gone ? family.zoe : family.john);
    QCOMPARE(f.window->tName->text(), gone ? QStringLiteral("Zoe Smith") : QStringLiteral("John Smith"));
    QCOMPARE(f.window->tBornPlace->text(), QString());
    QCOMPARE(f.window->tNote->toPlainText(), gone ? QString() : QStringLiteral("changed elsewhere"));
    QCOMPARE(entries(f.window->listChild),
             gone ? QStringList() : QStringList({QStringLiteral("Cy Smith"), QStringLiteral("Al Smith")}));
    QCOMPARE(entries(f.window->listParent),
             gone || !withParents ? QStringList()
                                  : QStringList({QStringLiteral("Tom Smith"), QStringLiteral("Mary Brown")}));
    QVERIFY(f.window->cChild->isEnabled());
}

void StaleTest::commandOnRecordGoneElsewhere_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("replaced"); // another individual put under the shown one's rowid
    // Leaving a box writes at once; each other command works on the individual shown and must find
    // the record gone before it asks, opens its dialog or writes.
    for (const char* command :
         {"field", "cParents", "cPEdit", "cPDelete", "cSpouse", "cHEdit", "cHDelete", "cSibling", "cSEdit",
          "cBDelete", "cChild", "cCEdit", "cCDelete", "mnuDelete"})
        for (const bool replaced : {false, true})
            QTest::addRow("%s%s", command, replaced ? ", replaced" : "")
                << QString::fromLatin1(command) << replaced;
}

void StaleTest::commandOnRecordGoneElsewhere()
{
    QFETCH(QString, command);
    QFETCH(bool, replaced);
    EntryFixture f;
    const long long john = f.file.addRow({{0, QStringLiteral("John Smith")},
                                          {7, QStringLiteral("Tom Smith")},
                                          {8, QStringLiteral("Mary Brown")},
                                          {11, QStringLiteral("Jane Doe")},
                                          {27, QStringLiteral("Cy Smith")},
                                          {43, QStringLiteral("Eve Smith")}});
    f.open();
    frmMain& w = *f.window;
    // Each edit and removal has its entry selected, so nothing but the check can stop it.
    for (QListWidget* list : {w.listSpouse, w.listSibling, w.listChild})
        list->setCurrentRow(0);
    std::vector<FieldValue> afterOther;
    const auto takeJohn = [&] {
        const QString rowid = QString::number(john);
        f.file.exec("DELETE FROM Individual WHERE rowid = " + rowid);
        if (replaced) f.file.exec("INSERT INTO Individual (rowid, Name) VALUES (" + rowid + ", 'Kim Jones')");
        afterOther = f.file.row(john);
    };
    if (command == QLatin1String("field")) {
        write(f, command, takeJohn);
    } else {
        takeJohn();
        if (command == QLatin1String("mnuDelete"))
            w.mnuDelete->trigger();
        else
            clickOn(w.findChild<QPushButton*>(command));
    }

    QCOMPARE(f.messages.shown.size(), qsizetype(1));
    QCOMPARE(f.messages.shown[0].text, RecordChanged(true).description());
    QCOMPARE(f.file.count(), replaced ? 1 : 0);
    QVERIFY2(f.file.row(john) == afterOther, "nothing was written");
    if (replaced) {
        // The individual now under that rowid is the one Delete would show next.
        QCOMPARE(f.currentRowid(), john);
        QCOMPARE(w.tName->text(), QStringLiteral("Kim Jones"));
        QCOMPARE(entries(w.listChild), QStringList());
        QVERIFY(w.cChild->isEnabled());
        return;
    }
    // The empty-family state: nothing shown, and only the Individual button takes a command.
    QVERIFY(!IndividualSet->HasCurrentRecord());
    QCOMPARE(w.tName->text(), QString());
    QVERIFY(w.cIndividual->isEnabled());
    for (QWidget* control : {static_cast<QWidget*>(w.cChild), static_cast<QWidget*>(w.tBornPlace),
                             static_cast<QWidget*>(w.cCEdit)})
        QVERIFY(!control->isEnabled());
    QVERIFY(!w.mnuDelete->isEnabled());
}

QTEST_MAIN(StaleTest)
#include "stale_test.moc"
