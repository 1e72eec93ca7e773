// One family entered through the dialogs from an empty file, then read straight from the file.
#include "entryfixture.h"
#include "family.h"
#include "frminput.h"
#include "frminputparent.h"
#include "frmspouseinput.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace
{

// Types the given name in front of the prefilled surname and presses OK.
void addWithSurname(QPushButton* button, const QString& given)
{
    // The script has to be armed before the button is clicked, because the dialog runs modally
    // inside the click and the code after clickOn resumes only once it has closed.
    OnNextModal input([&](QDialog* dialog) {
        auto* d = as<frmInput>(dialog);
        QCOMPARE(d->tInputName->text(), QStringLiteral(" Smith"));
        d->tInputName->setFocus();
        // The prefilled text starts with a blank, so typing at position 0 needs no separator:
        // "Peter" in front of " Smith" gives "Peter Smith".
        d->tInputName->home(false);
        QTest::keyClicks(d->tInputName, given);
        clickOn(d->cOK);
    });
    clickOn(button);
    QVERIFY(input.ran());
}

void addSpouse(EntryFixture& f, const QString& name, const QString& start, const QString& end)
{
    OnNextModal spouse([&](QDialog* dialog) {
        auto* d = as<frmSpouseInput>(dialog);
        typeInto(d->tInputName, name);
        typeInto(d->tStartDate, start);
        typeInto(d->tEndDate, end);
        clickOn(d->cOK);
    });
    clickOn(f.window->cSpouse);
    QVERIFY(spouse.ran());
}

void removeEntry(EntryFixture& f, QListWidget* list, int row, QPushButton* button)
{
    list->setCurrentRow(row);
    // Nothing here touches the date list, so this check shows that choosing a spouse moves it to
    // the same row.
    if (list == f.window->listSpouse) QCOMPARE(f.window->listDate->currentRow(), row);
    // The answer must be in place before the click, since the question is asked while the click is
    // being handled.
    f.messages.answers = {true};
    clickOn(button);
}

} // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT
private slots:
    void familyFromEmptyFile();
};

void EndToEndTest::familyFromEmptyFile()
{
    EntryFixture f;
    f.open();
    QVERIFY(f.window->cIndividual->isEnabled());
    QVERIFY(!f.window->cChild->isEnabled());

    // A failed check returns from the script alone. The OK click is then skipped, OnNextModal
    // rejects the dialog, and the name check after the click fails too.
    OnNextModal individual([](QDialog* dialog) {
        QVERIFY(!as<frmInput>(dialog)->cIndividual->isEnabled());
        typeInto(as<frmInput>(dialog)->tInputName, "John Smith");
        clickOn(as<frmInput>(dialog)->cOK);
    });
    clickOn(f.window->cIndividual);
    QCOMPARE(f.window->tName->text(), QStringLiteral("John Smith"));
    QVERIFY(f.window->cChild->isEnabled());
    // Kept because the window moves on to another record at the end, while John's row is still
    // read by this rowid.
    const long long john = f.currentRowid();

    OnNextModal parents([](QDialog* dialog) {
        auto* d = as<frmInputParent>(dialog);
        typeInto(d->tFather, "Tom Smith");
        typeInto(d->tMother, "Eve Smith");
        clickOn(d->cOK);
    });
    clickOn(f.window->cParents);
    addSpouse(f, "Ann Lee", "6/1/1970", "05/31/1980");
    addSpouse(f, "Mary Jones", "07/04/1985", "");
    addWithSurname(f.window->cChild, "Peter");
    addWithSurname(f.window->cChild, "Paul");
    addWithSurname(f.window->cChild, "Jane");
    addWithSurname(f.window->cSibling, "Anna");
    // Row 1 is Paul, the middle one of three, so Jane has to move up from slot 29 to slot 28.
    removeEntry(f, f.window->listChild, 1, f.window->cCDelete);
    // Ann goes with her period, which brings Mary to the first spouse slot, 11, and her start date
    // to slot 16. The date list shows that date as month/day/year, while the file holds
    // 1985-07-04.
    removeEntry(f, f.window->listSpouse, 0, f.window->cHDelete);
    QCOMPARE(entries(f.window->listSpouse), QStringList{"Mary Jones"});
    QCOMPARE(entries(f.window->listDate), QStringList{"07/04/1985              "});
    QCOMPARE(entries(f.window->listChild), (QStringList{"Peter Smith", "Jane Smith"}));

    // Slots not assigned below stay Null, so a name or date left behind by the two removals fails
    // the comparison.
    std::vector<FieldValue> expected(58);
    expected[0] = "John Smith";
    expected[7] = "Tom Smith";
    expected[8] = "Eve Smith";
    expected[11] = "Mary Jones";
    expected[16] = "1985-07-04";
    expected[27] = "Peter Smith";
    expected[28] = "Jane Smith";
    expected[43] = "Anna Smith";
    const std::vector<FieldValue> row = f.file.row(john);
    QCOMPARE(row.size(), expected.size());
    for (size_t i = 0; i < row.size(); ++i)
        QVERIFY2(row[i] == expected[i],
                 qPrintable(QStringLiteral("slot %1: %2").arg(i).arg(row[i].value_or("Null"))));
    // Entering relatives wrote only names into John's row and created no records of their own.
    QCOMPARE(f.file.count(), 1LL);

    // The sister has no record yet: a double-click offers to create it.
    f.messages.shown.clear();
    f.messages.answers = {true};
    QListWidget* siblings = f.window->listSibling;
    doubleClick(siblings, 0);
    QCOMPARE(f.messages.shown.size(), qsizetype(1));
    QCOMPARE(f.messages.shown[0].text,
             QStringLiteral("Record has not been created for Anna Smith,  Do you want to create it now?"));
    // Answering Yes adds the second record and makes it the current one, which is why the window
    // and the current rowid now belong to Anna.
    QCOMPARE(f.file.count(), 2LL);
    QCOMPARE(f.window->tName->text(), QStringLiteral("Anna Smith"));
    QCOMPARE(f.stored(0), FieldValue("Anna Smith"));
    QVERIFY(f.currentRowid() != john);
}

QTEST_MAIN(EndToEndTest)
#include "endtoend_test.moc"
