// Walter and Ruth's family entered as a user enters it -- everything from Walter's record, the others
// created by double-clicking their names -- then the family check, Mend all, and every slot of every
// record read from the file with SQL.
#include "entryfixture.h"
#include "family.h"
#include "familycheckwindow.h"
#include "familymenu.h"
#include "fileoracle.h"
#include "frminput.h"
#include "frmspouseinput.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

namespace
{

// The handler is set up before the click because the dialog is modal and has to be answered while
// the click is still being handled. The same call also goes back to a name already entered: the
// test below uses it to return to Walter Hill, and the record count stays at 5.
void enterIndividual(EntryFixture& f, const QString& name)
{
    OnNextModal input([&](QDialog* dialog) {
        typeInto(as<frmInput>(dialog)->tInputName, name);
        clickOn(as<frmInput>(dialog)->cOK);
    });
    clickOn(f.window->cIndividual);
    QVERIFY(input.ran());
    QCOMPARE(f.window->tName->text(), name);
}

// The name box already holds the family name when the dialog opens, so only the given name is
// typed, in front of it: "Arthur" becomes "Arthur Hill". home(false) moves the cursor to the start
// and drops any selection; with text still selected, the first key would replace it.
void addChild(EntryFixture& f, const QString& given)
{
    OnNextModal input([&](QDialog* dialog) {
        auto* d = as<frmInput>(dialog);
        d->tInputName->setFocus();
        d->tInputName->home(false);
        QTest::keyClicks(d->tInputName, given);
        clickOn(d->cOK);
    });
    clickOn(f.window->cChild);
    QVERIFY(input.ran());
}

// Double-clicks the entry and answers Yes to creating its record.
void createByDoubleClick(EntryFixture& f, QListWidget* list, int row)
{
    f.messages.answers = {true};
    doubleClick(list, row);
    QCOMPARE(f.window->tName->text(), entries(list).value(row, f.window->tName->text()));
}

using Slots = std::map<int, QString>;

// Every field of every record, read with SQL: name -> position -> text; Null fields are left out.
std::map<QString, Slots> readFamily(const QString& path)
{
    // A separate read-only connection, so that what is compared is what the file holds and not
    // what the window shows.
    SQLite::Database db(path.toUtf8().constData(), SQLite::OPEN_READONLY);
    SQLite::Statement rows(db, "SELECT * FROM Individual ORDER BY rowid");
    std::map<QString, Slots> family;
    while (rows.executeStep()) {
        Slots fields;
        for (int i = 0; i < rows.getColumnCount(); ++i) {
            // Null and empty text are kept apart: a field holding an empty string stays in the map
            // and would show up as a difference.
            if (!rows.isColumnNull(i)) fields[i] = QString::fromStdString(rows.getColumn(i).getString());
        }
        // Field 0 is the name and serves as the key, so this suits families whose names all
        // differ; a later record of the same name would replace the earlier one.
        family[fields[0]] = fields;
    }
    return family;
}

// Turns the maps into text, one line per record such as "0=Ruth Hill, 11=Walter Hill", so that a
// failed QCOMPARE can print both sides. Both maps are sorted by key, so the order of the records
// in the file does not matter.
QString describe(const std::map<QString, Slots>& family)
{
    QStringList lines;
    for (const auto& [name, fields] : family) {
        QStringList texts;
        for (const auto& [position, text] : fields)
            texts << QStringLiteral("%1=%2").arg(position).arg(text);
        lines << texts.join(QStringLiteral(", "));
    }
    return lines.join(u'\n');
}

} // namespace

class FamilyCheckEndToEndTest : public QObject
{
    Q_OBJECT
private slots:
    void enterCheckMendAllRead();
};

void FamilyCheckEndToEndTest::enterCheckMendAllRead()
{
    EntryFixture f;
    AddFamilyMenu(*f.window);
    f.open();
    enterIndividual(f, "Walter Hill");
    // The offscreen platform gives the activation back to no window when a dialog closes.
    QApplication::setActiveWindow(f.window.get());
    f.type(f.window->cboSex, "Male");
    f.tabOut();
    OnNextModal spouse([&](QDialog* dialog) {
        auto* d = as<frmSpouseInput>(dialog);
        typeInto(d->tInputName, "Ruth Hill");
        // Typed month first; the file holds it as 1948-06-12, as the expected slots below show.
        typeInto(d->tStartDate, "06/12/1948");
        clickOn(d->cOK);
    });
    clickOn(f.window->cSpouse);
    QVERIFY(spouse.ran());
    for (const char* given : {"Arthur", "Bea", "Cyril"})
        addChild(f, QString::fromLatin1(given));
    QCOMPARE(entries(f.window->listChild), (QStringList{"Arthur Hill", "Bea Hill", "Cyril Hill"}));

    // The children entered on the mother's record too: who the parents are is then certain.
    createByDoubleClick(f, f.window->listSpouse, 0);
    for (const char* given : {"Arthur", "Bea", "Cyril"})
        addChild(f, QString::fromLatin1(given));
    // Each double-click leaves the window on the child's new record, so the way to the next child
    // starts again from Walter's.
    for (int child = 0; child < 3; ++child) {
        enterIndividual(f, "Walter Hill");
        createByDoubleClick(f, f.window->listChild, child);
    }
    QCOMPARE(f.file.count(), 5LL);

    // Drops the questions asked while the records were created, so that the count after the check
    // covers the check alone.
    f.messages.shown.clear();
    OnNextModal window([&](QDialog* dialog) {
        auto* d = as<frmFamilyCheck>(dialog);
        // One finding for Ruth not listing Walter, and six for the children: each of the two
        // parents lists three children whose records name no parents.
        QCOMPARE(d->labSummary->text(), QStringLiteral("7 findings in 5 records."));
        QVERIFY(d->cMendAll->isEnabled());
        clickOn(d->cMendAll);
        QCOMPARE(d->labSummary->text(),
                 QStringLiteral("Nothing found: the 5 records agree with each other."));
        // One spouse, three pairs of parents and six sibling entries make 10. The sibling entries
        // had no finding of their own among the 7; they come after the parents, which the three
        // children then have in common.
        QCOMPARE(d->tChanges->toPlainText().split(u'\n'),
                 (QStringList{"Mend all made 10 changes:", "Ruth Hill: spouse Walter Hill added",
                              "Arthur Hill: parents Walter Hill and Ruth Hill",
                              "Bea Hill: parents Walter Hill and Ruth Hill",
                              "Cyril Hill: parents Walter Hill and Ruth Hill",
                              "Arthur Hill: brother or sister Bea Hill added",
                              "Bea Hill: brother or sister Arthur Hill added",
                              "Arthur Hill: brother or sister Cyril Hill added",
                              "Cyril Hill: brother or sister Arthur Hill added",
                              "Bea Hill: brother or sister Cyril Hill added",
                              "Cyril Hill: brother or sister Bea Hill added"}));
        clickOn(d->cClose);
    });
    menuItem(*f.window, "mnuFamilyCheck")->trigger();
    QVERIFY(window.ran());
    QCOMPARE(f.messages.shown.size(), qsizetype(0));

    const QString w = "Walter Hill", r = "Ruth Hill", a = "Arthur Hill", b = "Bea Hill", c = "Cyril Hill";
    // Slots left out must be Null: Ruth has no slot 1 because her sex was never entered. Slot 16,
    // the start date typed once on Walter's side, must be on both records. Siblings fill the slots
    // from 43 on, so each child has the other two in 43 and 44.
    const std::map<QString, Slots> expected{
        {w, {{0, w}, {1, "Male"}, {11, r}, {16, "1948-06-12"}, {27, a}, {28, b}, {29, c}}},
        {r, {{0, r}, {11, w}, {16, "1948-06-12"}, {27, a}, {28, b}, {29, c}}},
        {a, {{0, a}, {7, w}, {8, r}, {43, b}, {44, c}}},
        {b, {{0, b}, {7, w}, {8, r}, {43, a}, {44, c}}},
        {c, {{0, c}, {7, w}, {8, r}, {43, a}, {44, b}}},
    };
    QCOMPARE(describe(readFamily(f.file.path())), describe(expected));
    QCOMPARE(fileOracle(f.file.path()), QStringList());
}

QTEST_MAIN(FamilyCheckEndToEndTest)
#include "familycheck_endtoend_test.moc"
