// The windows over a failing disk and over odd texts, driving the real widgets: a failed write is told
// through the message-box seam and the view shows what the file holds; odd texts typed into the boxes
// are stored exactly, found through the name entry dialog and listed by the member picker.
#include "backup.h"
#include "entryfixture.h"
#include "family.h"
#include "faultvfs.h"
#include "frminput.h"
#include "frmlistindividual.h"
#include "oddtexts.h"
#include "snapshot.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

Q_DECLARE_METATYPE(Fault)

namespace
{

constexpr int BornPlacePosition = 3;

void addChild(EntryFixture& f, const QString& name)
{
    OnNextModal input([&](QDialog* dialog) {
        auto* d = as<frmInput>(dialog);
        d->tInputName->selectAll();
        d->tInputName->insert(name);
        clickOn(d->cOK);
    });
    clickOn(f.w().cChild);
    QVERIFY(input.ran());
}

} // namespace

class WindowReliabilityTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { installFaultVfs(); }
    void failedWriteIsToldAndTheViewShowsTheFile_data();
    void failedWriteIsToldAndTheViewShowsTheFile();
    void oddTextThroughTheWidgets_data();
    void oddTextThroughTheWidgets();
};

void WindowReliabilityTest::failedWriteIsToldAndTheViewShowsTheFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("byDialog");
    for (const Fault fault : {Fault::Write, Fault::Sync, Fault::Full}) {
        QTest::addRow("field box, %s", faultName(fault)) << fault << false;
        QTest::addRow("name entry dialog, %s", faultName(fault)) << fault << true;
    }
}

void WindowReliabilityTest::failedWriteIsToldAndTheViewShowsTheFile()
{
    QFETCH(Fault, fault);
    QFETCH(bool, byDialog);
    EntryFixture f;
    f.file.addRow({{0, QStringLiteral("John Smith")},
                   {BornPlacePosition, QStringLiteral("York")},
                   {27, QStringLiteral("Kid One")}});
    f.open();
    // Today's backup is there already, so the fault falls on the change itself.
    WriteBackup(*FamilyDb);
    const FileRows before = readRows(f.file.path());
    const auto write = [&] {
        if (byDialog)
            addChild(f, QStringLiteral("Kid Two"));
        else
            pasteAndLeave(f.w().tBornPlace, QStringLiteral("Hull"));
    };

    armFault(fault, 1);
    write();
    disarmFault();
    QCOMPARE(f.messages.shown.size(), qsizetype(1));
    QCOMPARE(f.messages.shown[0].kind, QStringLiteral("plain"));
    const QString sentence = fault == Fault::Full
                                 ? QStringLiteral("The disk is full, so the change was not saved.")
                                 : QStringLiteral("The family file could not be read or written.");
    QVERIFY2(f.messages.shown[0].text.startsWith(sentence), qPrintable(f.messages.shown[0].text));
    QCOMPARE(readRows(f.file.path()), before);
    QCOMPARE(f.w().tBornPlace->text(), QStringLiteral("York"));
    QCOMPARE(entries(f.w().listChild), QStringList{QStringLiteral("Kid One")});

    // The disk sound again, the same change is saved.
    f.w().tBornPlace->setFocus();
    write();
    QCOMPARE(f.messages.shown.size(), qsizetype(1));
    if (byDialog)
        QCOMPARE(f.stored(28), FieldValue(QStringLiteral("Kid Two")));
    else
        QCOMPARE(f.stored(BornPlacePosition), FieldValue(QStringLiteral("Hull")));
}

void WindowReliabilityTest::oddTextThroughTheWidgets_data()
{
    QTest::addColumn<QString>("text");
    // The name entry dialog takes the blanks off a name's ends.
    QTest::addColumn<QString>("name");
    for (const OddText& odd : OddTextCases) {
        QString name = odd.text;
        while (name.startsWith(QLatin1Char(' ')))
            name.remove(0, 1);
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        QTest::newRow(odd.label) << odd.text << name;
    }
}

void WindowReliabilityTest::oddTextThroughTheWidgets()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    EntryFixture f;
    for (const QString& decoy : OddTextDecoys)
        f.file.addNamed(decoy);
    f.open();

    // Created through the name entry dialog, its place typed into the field box.
    OnNextModal create([&](QDialog* dialog) {
        auto* d = as<frmInput>(dialog);
        d->tInputName->insert(text);
        clickOn(d->cOK);
    });
    clickOn(f.w().cIndividual);
    QVERIFY(create.ran());
    const long long own = f.currentRowid();
    QCOMPARE(f.w().tName->text(), name);
    pasteAndLeave(f.w().tBornPlace, text);
    QCOMPARE(f.file.field(own, 0), FieldValue(name));
    QCOMPARE(f.file.field(own, BornPlacePosition), FieldValue(text));

    // Away to another record, then back by Find through the name entry dialog.
    QVERIFY(FindIndividual(OddTextDecoys[0]));
    f.w().ClearRecordView();
    f.w().ShowRecord();
    OnNextModal find([&](QDialog* dialog) {
        auto* d = as<frmInput>(dialog);
        d->tInputName->insert(text);
        clickOn(d->cOK);
    });
    f.w().mnuFind->trigger();
    QVERIFY(find.ran());
    QCOMPARE(f.messages.shown.size(), qsizetype(0));
    QCOMPARE(f.currentRowid(), own);
    QCOMPARE(f.w().tName->text(), name);
    QCOMPARE(f.w().tBornPlace->text(), text);

    // The member picker lists it exactly, and picking it fills the name box with it.
    QStringList listed;
    QString picked;
    OnNextModal input([&](QDialog* dialog) {
        OnNextModal picker([&](QDialog* list) {
            QAbstractItemView* view = as<frmListIndividual>(list)->listIndividual;
            for (int r = 0; r < view->model()->rowCount(); ++r)
                listed << view->model()->index(r, 0).data().toString();
            view->setCurrentIndex(view->model()->index(listed.indexOf(name), 0));
            clickOn(as<frmListIndividual>(list)->cOK);
        });
        clickOn(as<frmInput>(dialog)->cIndividual);
        picked = as<frmInput>(dialog)->tInputName->text();
    });
    clickOn(f.w().cSibling);
    QVERIFY(input.ran());
    QCOMPARE(listed.count(name), 1);
    QCOMPARE(listed.indexOf(name), int(OddTextDecoys.size()));
    QCOMPARE(picked, name);
}

QTEST_MAIN(WindowReliabilityTest)
#include "window_test.moc"
