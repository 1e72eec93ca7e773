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

// Ann, John and Zoe in rowid order; John, shown, has one of every relative.
struct Family {
    explicit Family(EntryFixture& f)
    {
        ann = f.file.addNamed(QStringLiteral("Ann Smith"));
        john = f.file.addRow({{0, QStringLiteral("John Smith")},
                              {7, QStringLiteral("Tom Smith")},
                              {8, QStringLiteral("Mary Brown")},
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
    if (kind == QLatin1String("field")) {
        f.type(w.tBornPlace, QStringLiteral("Leeds"));
        interfere();
        f.tabOut();
    } else if (kind == QLatin1String("parents")) {
        inDialog(w.cPEdit,
                 [](QDialog* d) { typeInto(as<frmInputParent>(d)->tFather, QStringLiteral("Tim")); });
    } else if (kind == QLatin1String("siblings")) {
        inDialog(w.cSibling, named(QStringLiteral("Sue Smith")));
    } else if (kind == QLatin1String("children")) {
        inDialog(w.cChild, named(QStringLiteral("Dan Smith")));
    } else if (kind == QLatin1String("spouses")) {
        inDialog(w.cSpouse, named(QStringLiteral("Kay Lee")));
    } else {
        // The removals and Delete ask first; the other program acts while the question is up.
        f.messages.answers = {true};
        f.messages.whileAsking = interfere;
        if (kind == QLatin1String("remove child")) {
            w.listChild->setCurrentRow(0);
            clickOn(w.cCDelete);
        } else if (kind == QLatin1String("remove parents")) {
            clickOn(w.cPDelete);
        } else {
            w.mnuDelete->trigger();
        }
    }
}

const QStringList Writes = {"field",   "parents",      "siblings",       "children",
                            "spouses", "remove child", "remove parents", "delete record"};

} // namespace

class StaleTest : public QObject
{
    Q_OBJECT
private slots:
    void writeAfterAnotherProgram_data();
    void writeAfterAnotherProgram();
    void lastRecordGoneElsewhere_data();
    void lastRecordGoneElsewhere();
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
    const Family family(f);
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
             gone ? QStringList() : QStringList({QStringLiteral("Tom Smith"), QStringLiteral("Mary Brown")}));
    QVERIFY(f.window->cChild->isEnabled());
}

void StaleTest::lastRecordGoneElsewhere_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("field") << "field";
    // No box was left: the command itself finds the record gone, before its dialog opens.
    QTest::newRow("add a child") << "add a child";
}

void StaleTest::lastRecordGoneElsewhere()
{
    QFETCH(QString, kind);
    EntryFixture f;
    const long long john = f.file.addNamed(QStringLiteral("John Smith"));
    f.open();
    const auto deleteJohn = [&] {
        f.file.exec("DELETE FROM Individual WHERE rowid = " + QString::number(john));
    };
    if (kind == QLatin1String("field")) {
        write(f, kind, deleteJohn);
    } else {
        deleteJohn();
        clickOn(f.window->cChild);
    }

    QCOMPARE(f.messages.shown.size(), qsizetype(1));
    QCOMPARE(f.messages.shown[0].text, RecordChanged(true).description());
    QCOMPARE(f.file.count(), 0);
    // The empty-family state: nothing shown, and only the Individual button takes a command.
    QVERIFY(!IndividualSet->HasCurrentRecord());
    QCOMPARE(f.window->tName->text(), QString());
    QVERIFY(f.window->cIndividual->isEnabled());
    for (QWidget* control :
         {static_cast<QWidget*>(f.window->cChild), static_cast<QWidget*>(f.window->tBornPlace),
          static_cast<QWidget*>(f.window->cCEdit)})
        QVERIFY(!control->isEnabled());
    QVERIFY(!f.window->mnuDelete->isEnabled());
}

QTEST_MAIN(StaleTest)
#include "stale_test.moc"
