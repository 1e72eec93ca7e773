// The four dialogs as windows, and what the parents and spouse dialogs and the member picker write.
#include "activewindow.h"
#include "entryfixture.h"
#include "family.h"
#include "fonts.h"
#include "frminput.h"
#include "frminputparent.h"
#include "frmlistindividual.h"
#include "frmspouseinput.h"
#include "pending.h"
#include "relations.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

namespace
{

// The widgets that take the focus, in tab order from the first.
QStringList tabChain(QDialog* dialog, QWidget* first)
{
    QStringList names;
    // The focus chain is a ring through the whole window, so the walk comes back to its start. The
    // do-while tests for the end only after a step, which lists the first widget once instead of
    // stopping on it at once.
    QWidget* w = first;
    do {
        // The chain also passes through widgets that Tab skips, such as labels and the dialog
        // itself. Only those whose policy has the TabFocus bit count, and StrongFocus contains
        // that bit while ClickFocus does not.
        if (w->focusPolicy() & Qt::TabFocus && w->isVisible() && w->window() == dialog)
            names << w->objectName();
        w = w->nextInFocusChain();
    } while (w != first);
    return names;
}

// Hands the list out as a plain item view, so the tests depend on its model, selection and
// geometry and not on the widget's own class.
QAbstractItemView* pickerList(QDialog* dialog)
{
    return as<frmListIndividual>(dialog)->listIndividual;
}

// Rows count from 0 in the order the picker shows them. Setting the current index also selects the
// row, but does not close the picker: the caller still has to press OK, double-click or cancel.
void pick(QDialog* dialog, int row)
{
    QAbstractItemView* list = pickerList(dialog);
    list->setCurrentIndex(list->model()->index(row, 0));
}

} // namespace

// Drives the dialogs through the main window's own buttons. A handler for the next modal dialog is
// set up before the click that opens it, because the click returns only once the dialog is gone.
// What the handler saw is kept in local variables and mostly compared after that. A failed QVERIFY
// or QCOMPARE inside a handler leaves only the handler, not the test, so a test must still check
// that its handler got through.
class DialogsTest : public QObject
{
    Q_OBJECT
private slots:
    void windowFrame_data();
    void windowFrame();
    void typingKeepsPrefilledSurname_data();
    void typingKeepsPrefilledSurname();
    void parentsStoreNames_data();
    void parentsStoreNames();
    void parentsRefuseBlankNames();
    void parentsCancelAndCloseBoxStoreNothing_data();
    void parentsCancelAndCloseBoxStoreNothing();
    void spousePeriod_data();
    void spousePeriod();
    void spouseRefusesATextThatIsNoDate();
    void spouseEditLoadsPeriod_data();
    void spouseEditLoadsPeriod();
    void pickerFillsTheCallersBox_data();
    void pickerFillsTheCallersBox();
    void pickerWithoutSelectionStaysOpen();
    void pickerLongName();
    void pickerAfterCancelledParentPick();
    void pickerLargeFamilyByKeyboard();
};

// Each row names the main window's button, the expected title and the focusable controls,
// beginning with the one that has the focus at opening. The picker has no button on the main
// window, so its row goes through the child dialog and that dialog's cIndividual.
void DialogsTest::windowFrame_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("tabOrder");
    QTest::addColumn<QString>("picker"); // the select button that opens the picker over it, if tested
    QTest::newRow("name entry") << "cSibling"
                                << "Add John Smith's Brother/Sister"
                                << QStringList{"tInputName", "cCancel", "cIndividual", "cOK"} << "";
    QTest::newRow("parents") << "cParents"
                             << "Add John Smith's Parents"
                             << QStringList{"tFather", "tMother", "cSelect1", "cSelect2", "Command3", "cOK"}
                             << "";
    QTest::newRow("spouse") << "cSpouse"
                            << "Add John Smith's Spouses"
                            << QStringList{"tInputName",  "tStartDate", "tEndDate",
                                           "cIndividual", "cOK",        "cCancel"}
                            << "";
    QTest::newRow("member picker") << "cChild"
                                   << "List of Family Members"
                                   << QStringList{"listIndividual", "cOK", "cCancel"} << "cIndividual";
}

// Fixed border with the close box, no task-bar entry, a fixed size that holds every control whole, tab
// order and first focus, and neither Enter nor Esc does anything.
void DialogsTest::windowFrame()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QStringList, tabOrder);
    QFETCH(QString, picker);
    EntryFixture f;
    f.file.addNamed("John Smith");
    f.open();

    // Shared by the dialogs opened from the main window and by the picker lying over another one.
    // A failing check returns from this lambda alone, which is why the callers ask
    // currentTestFailed afterwards.
    const auto check = [&](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), caption);
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowContextHelpButtonHint)));
        QVERIFY(dialog->parentWidget() != nullptr); // owned, so off the task bar
        // Equal minimum, maximum and current sizes are what makes the window impossible to resize.
        QCOMPARE(dialog->minimumSize(), dialog->size());
        QCOMPARE(dialog->maximumSize(), dialog->size());
        // Direct children only, because a widget's geometry is given in its parent's coordinates.
        // For a deeper child the comparison with the dialog's rectangle would mean nothing.
        for (const QWidget* control : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->isVisible())
                QVERIFY2(dialog->rect().contains(control->geometry()), qPrintable(control->objectName()));
        }
        // A label narrower than its size hint would cut its text, for instance when another font
        // makes the words wider.
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
        // The keys sent below go to the focused control, so the dialog has to be active before the
        // focus is read and typed into.
        QVERIFY2(WaitUntilActive(dialog, GenerousWait), "the dialog never became active");
        QWidget* first = dialog->focusWidget();
        QVERIFY(first);
        QCOMPARE(first->objectName(), tabOrder.first());
        QCOMPARE(tabChain(dialog, first), tabOrder);
        // Enter in the first box and on a focused button, Esc anywhere: the dialog stays open.
        QTest::keyClick(first, Qt::Key_Return);
        // Key_Return is the main Enter key and Key_Enter the one on the keypad. QDialog treats
        // both as a press on the default button, so each has to be tried.
        QTest::keyClick(first, Qt::Key_Enter);
        QTest::keyClick(first, Qt::Key_Escape);
        QPushButton* ok = dialog->findChild<QPushButton*>("cOK");
        // A focused push button in a dialog normally becomes the one that Enter presses, so OK
        // gets a test of its own besides the text box.
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        QTest::keyClick(ok, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        // Ends the modal dialog so that the click that opened it can return.
        dialog->close();
    };

    // Stays false both when no dialog opened and when a check inside the handler failed, so the
    // single QVERIFY after the click covers both cases.
    bool checked = false;
    OnNextModal first([&](QDialog* dialog) {
        if (picker.isEmpty()) {
            check(dialog);
            checked = !QTest::currentTestFailed();
            return;
        }
        // Set up inside the first handler, when the lower dialog is already open, so the next
        // modal dialog it meets is the picker opened by the click below. That click returns when
        // the check has closed the picker, and only then is the lower dialog closed.
        OnNextModal over([&](QDialog* list) {
            check(list);
            checked = !QTest::currentTestFailed();
        });
        clickOn(dialog->findChild<QPushButton*>(picker));
        dialog->close();
    });
    clickOn(f.window->findChild<QPushButton*>(button));
    QVERIFY(checked);
    // No stray Enter pressed OK.
    QCOMPARE(f.window->listChild->count() + f.window->listSibling->count() + f.window->listParent->count() +
                 f.window->listSpouse->count(),
             0);
}

void DialogsTest::typingKeepsPrefilledSurname_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("typed"); // into the focused box at open, then each after a Tab
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("brother/sister") << "cSibling"
                                    << "listSibling" << QStringList{"Anna"} << QStringList{"Anna Smith"};
    QTest::newRow("child") << "cChild"
                           << "listChild" << QStringList{"Anna"} << QStringList{"Anna Smith"};
    QTest::newRow("spouse") << "cSpouse"
                            << "listSpouse" << QStringList{"Anna"} << QStringList{"Anna Smith"};
    // Two entries mean two boxes: Tom goes into the box focused at opening, then one Tab leads to
    // the mother's box for Eve.
    QTest::newRow("parents") << "cParents"
                             << "listParent" << QStringList{"Tom", "Eve"}
                             << QStringList{"Tom Smith", "Eve Smith"};
    // A blank typed after the given name, in front of the prefill's own, is stored as one.
    QTest::newRow("brother/sister, two blanks") << "cSibling"
                                                << "listSibling" << QStringList{"Anna "} << QStringList{"Anna Smith"};
    // Two typed blanks and the one leading the prefilled surname make three in a row, and the
    // stored name still has a single one.
    QTest::newRow("child, two blanks") << "cChild"
                                       << "listChild" << QStringList{"Anna  "} << QStringList{"Anna Smith"};
    QTest::newRow("spouse, two blanks") << "cSpouse"
                                        << "listSpouse" << QStringList{"Anna "} << QStringList{"Anna Smith"};
    QTest::newRow("parents, two blanks") << "cParents"
                                         << "listParent" << QStringList{"Tom ", "Eve "}
                                         << QStringList{"Tom Smith", "Eve Smith"};
}

// The keyboard alone, as the user does it: the given name goes in front of the prefilled surname.
void DialogsTest::typingKeepsPrefilledSurname()
{
    QFETCH(QString, button);
    QFETCH(QString, list);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, stored);
    EntryFixture f;
    f.file.addNamed("John Smith");
    f.open();
    OnNextModal entry([&](QDialog* dialog) {
        // Keys are sent to whatever widget has the application's focus. Before the dialog is
        // active that could be a control of the main window.
        QVERIFY2(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, GenerousWait),
                 "the dialog never became the active window");
        for (qsizetype i = 0; i < typed.size(); ++i) {
            // No Tab before the first text: it must land in the box focused at opening, at the
            // cursor place the dialog chose. A cursor behind the prefill would give " SmithAnna",
            // and a selected prefill would be overwritten.
            if (i > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Makes sure the Tab led to another text box and not to a button, where the typed
            // letters would be lost.
            QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
            QTest::keyClicks(QApplication::focusWidget(), typed[i]);
        }
        clickOn(dialog->findChild<QPushButton*>("cOK"));
    });
    clickOn(f.window->findChild<QPushButton*>(button));
    // Guards against a button that opens nothing. The list is then compared as a whole, so an
    // extra entry fails as well as a wrong one.
    QVERIFY(entry.ran());
    QCOMPARE(entries(f.window->findChild<QListWidget*>(list)), stored);
}

void DialogsTest::parentsStoreNames_data()
{
    // The button's name also decides the record the test prepares: cPEdit needs parents that
    // already exist, cParents a person without any.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("father");
    QTest::addColumn<QString>("mother");
    QTest::addColumn<QString>("storedFather");
    QTest::addColumn<QString>("storedMother");
    QTest::newRow("add trims") << "cParents"
                               << "  Tom Smith "
                               << " Eve Smith"
                               << "Tom Smith"
                               << "Eve Smith";
    // An empty father means that neither box is touched. The prefill " Smith" is accepted as it
    // stands and stored without its leading blank, so a surname alone counts as a name.
    QTest::newRow("add prefilled surname") << "cParents"
                                           << ""
                                           << ""
                                           << "Smith"
                                           << "Smith";
    // Blanks inside the name shrink too, not only those at the ends: "  Tom  Smith " becomes "Tom
    // Smith".
    QTest::newRow("edit tidies blanks") << "cPEdit"
                                        << "  Tom  Smith "
                                        << " Eve   Smith"
                                        << "Tom Smith"
                                        << "Eve Smith";
}

// Runs adding and editing through the same dialog. The prompt and the father's box are read before
// anything is typed, since they show how the dialog set itself up for the mode. The result is then
// checked in the window's list and in the file's record.
void DialogsTest::parentsStoreNames()
{
    QFETCH(QString, action);
    QFETCH(QString, father);
    QFETCH(QString, mother);
    QFETCH(QString, storedFather);
    QFETCH(QString, storedMother);
    EntryFixture f;
    // The numbers are field positions in the record: 0 holds the person's own name, 7 the father
    // and 8 the mother.
    if (action == "cPEdit")
        f.file.addRow({{0, "John Smith"}, {7, "Old Father"}, {8, "Old Mother"}});
    else
        f.file.addNamed("John Smith");
    f.open();
    QString prompt, startFather;
    OnNextModal parents([&](QDialog* dialog) {
        auto* d = as<frmInputParent>(dialog);
        prompt = d->Label1->text();
        startFather = d->tFather->text();
        if (!father.isEmpty()) {
            typeInto(d->tFather, father);
            typeInto(d->tMother, mother);
        }
        clickOn(d->cOK);
    });
    clickOn(f.window->findChild<QPushButton*>(action));

    QCOMPARE(prompt, action == "cPEdit" ? QString() : QStringLiteral("Enter a new name or select from list"));
    // Editing starts from the stored name. Adding starts from a blank and the child's surname,
    // which leaves room for the given name in front.
    QCOMPARE(startFather, action == "cPEdit" ? QStringLiteral("Old Father") : QStringLiteral(" Smith"));
    QCOMPARE(entries(f.window->listParent), (QStringList{storedFather, storedMother}));
    QCOMPARE(f.stored(FatherPosition), FieldValue(storedFather));
    QCOMPARE(f.stored(MotherPosition), FieldValue(storedMother));
    // A finished OK clears the pending action. Closing by the close box leaves it set, as
    // parentsCancelAndCloseBoxStoreNothing checks.
    QCOMPARE(PendingAction, QString());
}

// Presses OK twice in one dialog. First both boxes are blank and the father is asked for; with the
// father filled in, the mother is. Each refusal moves the focus to the box at fault and keeps what
// was already typed.
void DialogsTest::parentsRefuseBlankNames()
{
    EntryFixture f;
    f.file.addNamed("John Smith");
    f.open();
    QStringList focusAfter;
    OnNextModal parents([&](QDialog* dialog) {
        auto* d = as<frmInputParent>(dialog);
        QVERIFY2(WaitUntilActive(d, GenerousWait), "the dialog never became active");
        typeInto(d->tFather, "   ");
        typeInto(d->tMother, "");
        clickOn(d->cOK);
        focusAfter << d->focusWidget()->objectName();
        typeInto(d->tFather, "Tom Smith");
        clickOn(d->cOK);
        focusAfter << d->focusWidget()->objectName();
        QVERIFY(d->isVisible());
        QCOMPARE(d->tFather->text(), QStringLiteral("Tom Smith"));
    });
    clickOn(f.window->cParents);

    QCOMPARE(focusAfter, (QStringList{"tFather", "tMother"}));
    // Two messages for two clicks: although both names were missing at the first OK, only the
    // father's was reported then.
    QCOMPARE(f.messages.shown.size(), qsizetype(2));
    QCOMPARE(f.messages.shown[0].text, QStringLiteral("Enter father's name, please"));
    QCOMPARE(f.messages.shown[1].text, QStringLiteral("Enter mother's name, please"));
    QCOMPARE(f.messages.shown[1].title, QStringLiteral("Input Name"));
    QCOMPARE(f.window->listParent->count(), 0);
    QVERIFY(!f.stored(FatherPosition));
}

// The two ways out differ in what they leave in PendingAction: the cancel button clears it, the
// close box leaves "ParentEdit" standing.
void DialogsTest::parentsCancelAndCloseBoxStoreNothing_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<QString>("actionAfter");
    QTest::newRow("cancel button") << false << "";
    QTest::newRow("close box") << true << "ParentEdit";
}

void DialogsTest::parentsCancelAndCloseBoxStoreNothing()
{
    QFETCH(bool, closeBox);
    QFETCH(QString, actionAfter);
    EntryFixture f;
    f.file.addRow({{0, "John Smith"}, {7, "Tom Smith"}, {8, "Eve Smith"}});
    f.open();
    OnNextModal parents([&](QDialog* dialog) {
        auto* d = as<frmInputParent>(dialog);
        // Typed so that there is something to lose: the list and the record must still show Tom
        // Smith afterwards.
        typeInto(d->tFather, "Someone Else");
        if (closeBox)
            d->close();
        else
            clickOn(d->Command3);
    });
    clickOn(f.window->cPEdit);
    QVERIFY(parents.ran());
    QCOMPARE(entries(f.window->listParent), (QStringList{"Tom Smith", "Eve Smith"}));
    QCOMPARE(f.stored(FatherPosition), FieldValue("Tom Smith"));
    QCOMPARE(PendingAction, actionAfter);
}

void DialogsTest::spousePeriod_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("period");
    QTest::addColumn<FieldValue>("storedStart");
    QTest::addColumn<FieldValue>("storedEnd");
    // A default FieldValue is the database's null, which the record must hold for a date not
    // given, as opposed to an empty text.
    const FieldValue null;
    // The list shows mm/dd/yyyy dates with four blanks between them, while the record keeps them
    // as yyyy-mm-dd.
    QTest::newRow("both") << "03/07/1950"
                          << "12/31/1970"
                          << "03/07/1950    12/31/1970" << FieldValue("1950-03-07")
                          << FieldValue("1970-12-31");
    // Month and day may have one digit, and the year-first form is accepted too. Both come out in
    // the same full form, in the list as in the record.
    QTest::newRow("short forms written in full")
        << "3/7/1950"
        << "1970-12-31"
        << "03/07/1950    12/31/1970" << FieldValue("1950-03-07") << FieldValue("1970-12-31");
    // When one date is missing, blanks keep its place, so the other stays in its column. With
    // neither date the text is empty, not a row of blanks.
    QTest::newRow("start only") << "03/07/1950"
                                << ""
                                << "03/07/1950              " << FieldValue("1950-03-07") << null;
    QTest::newRow("end only") << ""
                              << "12/31/1970"
                              << "              12/31/1970" << null << FieldValue("1970-12-31");
    QTest::newRow("neither") << ""
                             << ""
                             << "" << null << null;
    QTest::newRow("blanks count as empty") << "   "
                                           << ""
                                           << "" << null << null;
}

// In both modes: the name trimmed, the period in listDate and in the period fields.
void DialogsTest::spousePeriod()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, period);
    QFETCH(FieldValue, storedStart);
    QFETCH(FieldValue, storedEnd);
    for (const bool edit : {false, true}) {
        // A new file for each mode, so the spouse added in the first round is not there when the
        // second one edits.
        EntryFixture f;
        // The old period, 1940 to 1941, is there to be replaced. In the rows with an empty date,
        // editing has to turn the stored one into null and not leave it standing.
        f.file.addRow({{0, "John Smith"}, {11, "Ann Lee"}, {16, "1940-01-01"}, {17, "1941-01-01"}});
        f.open();
        // Names and periods are two lists whose rows belong together, so the same row is made
        // current in both before editing.
        f.window->listSpouse->setCurrentRow(0);
        f.window->listDate->setCurrentRow(0);
        OnNextModal spouse([&](QDialog* dialog) {
            auto* d = as<frmSpouseInput>(dialog);
            typeInto(d->tInputName, "  Mary Lee ");
            typeInto(d->tStartDate, start);
            typeInto(d->tEndDate, end);
            clickOn(d->cOK);
        });
        clickOn(edit ? f.window->cHEdit : f.window->cSpouse);

        // Editing changes the first spouse, row 0, in place. Adding appends a second one at row 1,
        // whose name goes into field 11 + 1 = 12.
        const int i = edit ? 0 : 1;
        QCOMPARE(entries(f.window->listSpouse).value(i), QStringLiteral("Mary Lee"));
        QCOMPARE(entries(f.window->listDate).value(i), period);
        QCOMPARE(f.window->listSpouse->count(), edit ? 1 : 2);
        QCOMPARE(f.stored(11 + i), FieldValue("Mary Lee"));
        QCOMPARE(f.stored(periodStartPosition(i)), storedStart);
        QCOMPARE(f.stored(periodEndPosition(i)), storedEnd);
        QCOMPARE(PendingAction, QString());
    }
}

// A typed text that is no date is refused with the date message; nothing is stored until it is mended.
void DialogsTest::spouseRefusesATextThatIsNoDate()
{
    EntryFixture f;
    f.file.addRow({{0, "John Smith"}});
    f.open();
    bool stayedOpen = false;
    OnNextModal spouse([&](QDialog* dialog) {
        auto* d = as<frmSpouseInput>(dialog);
        typeInto(d->tInputName, "Mary Lee");
        // A year of two digits is refused and not filled up to four, so 72 never turns into a
        // guessed century.
        typeInto(d->tStartDate, "6/15/72");
        clickOn(d->cOK);
        // Noted while the dialog is open, since both facts are gone after the second OK. The focus
        // has to return to the box with the wrong text.
        stayedOpen = d->isVisible() && d->focusWidget() == d->tStartDate;
        typeInto(d->tStartDate, "6/15/1972");
        clickOn(d->cOK);
    });
    clickOn(f.window->cSpouse);
    QVERIFY(stayedOpen);
    QCOMPARE(f.messages.shown.size(), qsizetype(1));
    QCOMPARE(f.messages.shown[0].text, QStringLiteral("The date format is mm/dd/yyyy."));
    QCOMPARE(f.messages.shown[0].title, QStringLiteral("Date Input"));
    QCOMPARE(f.stored(11), FieldValue("Mary Lee"));
    QCOMPARE(f.stored(16), FieldValue("1972-06-15"));
}

void DialogsTest::spouseEditLoadsPeriod_data()
{
    QTest::addColumn<FieldValue>("start");
    QTest::addColumn<FieldValue>("end");
    QTest::addColumn<QString>("startBox");
    QTest::addColumn<QString>("endBox");
    const FieldValue null;
    QTest::newRow("both") << FieldValue("1950-03-07") << FieldValue("1970-12-31") << "03/07/1950"
                          << "12/31/1970";
    // The period reaches the dialog as one text, so a missing start must not let the end date slip
    // into the first box.
    QTest::newRow("end only") << null << FieldValue("1970-12-31") << ""
                              << "12/31/1970";
    QTest::newRow("start only") << FieldValue("1950-03-07") << null << "03/07/1950"
                                << "";
    QTest::newRow("no period") << null << null << ""
                               << "";
}

// The third spouse selected: its name and period go through PendingName and PendingPeriod.
void DialogsTest::spouseEditLoadsPeriod()
{
    QFETCH(FieldValue, start);
    QFETCH(FieldValue, end);
    QFETCH(QString, startBox);
    QFETCH(QString, endBox);
    EntryFixture f;
    // Spouses fill the fields from 11 on, and each has two period fields from 16 on. The third
    // spouse is therefore at 13, with the period at 16 + 2 * 2 = 20 and 21.
    f.file.addRow(
        {{0, "John Smith"}, {11, "Ann Lee"}, {12, "Eve Lee"}, {13, "Mary Lee"}, {20, start}, {21, end}});
    f.open();
    f.window->listSpouse->setCurrentRow(2);
    f.window->listDate->setCurrentRow(2);
    QStringList seen;
    OnNextModal spouse([&](QDialog* dialog) {
        auto* d = as<frmSpouseInput>(dialog);
        // PendingName and PendingPeriod are read while the dialog is open: it has already taken
        // their contents and emptied them, so nothing is left for the next dialog.
        seen << d->windowTitle() << d->tInputName->text() << d->tStartDate->text() << d->tEndDate->text()
             << PendingName << PendingPeriod;
        d->close();
    });
    clickOn(f.window->cHEdit);
    QCOMPARE(seen, (QStringList{"Edit John Smith's Spouses", "Mary Lee", startBox, endBox, "", ""}));
    QCOMPARE(PendingAction, QStringLiteral("SpouseEdit"));
    QCOMPARE(f.stored(13), FieldValue("Mary Lee"));
}

void DialogsTest::pickerFillsTheCallersBox_data()
{
    QTest::addColumn<QString>("button"); // on the main window
    QTest::addColumn<QString>("select"); // on the dialog
    QTest::addColumn<QString>("filled"); // the box that takes the name
    QTest::addColumn<QString>("finish"); // how the picker closes: "ok", "double-click", "cancel", "close box"
    QTest::newRow("name entry, OK") << "cSibling"
                                    << "cIndividual"
                                    << "tInputName"
                                    << "ok";
    QTest::newRow("name entry, double-click") << "cChild"
                                              << "cIndividual"
                                              << "tInputName"
                                              << "double-click";
    QTest::newRow("father") << "cParents"
                            << "cSelect1"
                            << "tFather"
                            << "ok";
    QTest::newRow("mother") << "cParents"
                            << "cSelect2"
                            << "tMother"
                            << "double-click";
    QTest::newRow("spouse") << "cSpouse"
                            << "cIndividual"
                            << "tInputName"
                            << "ok";
    QTest::newRow("spouse, cancel") << "cSpouse"
                                    << "cIndividual"
                                    << ""
                                    << "cancel";
    QTest::newRow("mother, close box") << "cParents"
                                       << "cSelect2"
                                       << ""
                                       << "close box";
}

// Notes every text box before and after the pick, so a name landing in the wrong box shows up as
// well as one that never arrives. The lower dialog is closed at the end without OK, as only its
// boxes matter here.
void DialogsTest::pickerFillsTheCallersBox()
{
    QFETCH(QString, button);
    QFETCH(QString, select);
    QFETCH(QString, filled);
    QFETCH(QString, finish);
    EntryFixture f;
    // Two people share the name Ann Lee, on either side of John Smith, so a list that sorted or
    // merged names would not match the expected order.
    f.file.addNamed("Ann Lee");
    const long long john = f.file.addNamed("John Smith");
    f.file.addNamed("Ann Lee");
    f.file.addNamed("Mary Lee");
    f.open();
    // Makes the second person the current record. After the pick the test checks that it still is,
    // so neither listing people nor picking one may move the record the main window is on.
    QVERIFY(FindIndividual("John Smith"));
    f.window->ShowRecord();

    QMap<QString, QString> before, after;
    QStringList listed;
    QString slotWhileOpen;
    OnNextModal dialogBelow([&](QDialog* dialog) {
        for (QLineEdit* box : dialog->findChildren<QLineEdit*>())
            before[box->objectName()] = box->text();
        OnNextModal picker([&](QDialog* list) {
            const QAbstractItemModel* model = pickerList(list)->model();
            for (int r = 0; r < model->rowCount(); ++r)
                listed << model->index(r, 0).data().toString();
            QVERIFY(!pickerList(list)->selectionModel()->hasSelection());
            // ParentSlot tells a pick for the father from one for the mother. It is set only while
            // the picker is open, and it is empty for the other dialogs.
            slotWhileOpen = ParentSlot;
            // Row 3 is Mary Lee. She is selected in the cancelled runs too, where the selection
            // must not reach the box.
            pick(list, 3);
            if (finish == "ok") {
                clickOn(as<frmListIndividual>(list)->cOK);
            } else if (finish == "double-click") {
                doubleClick(pickerList(list), pickerList(list)->model()->index(3, 0));
            } else if (finish == "cancel") {
                clickOn(as<frmListIndividual>(list)->cCancel);
            } else {
                list->close();
            }
        });
        clickOn(dialog->findChild<QPushButton*>(select));
        QVERIFY(picker.ran());
        QVERIFY(dialog->isVisible());
        for (QLineEdit* box : dialog->findChildren<QLineEdit*>())
            after[box->objectName()] = box->text();
        dialog->close();
    });
    clickOn(f.window->findChild<QPushButton*>(button));

    QCOMPARE(listed, (QStringList{"Ann Lee", "John Smith", "Ann Lee", "Mary Lee"}));
    QCOMPARE(slotWhileOpen, QString::fromLatin1(select == "cSelect1" ? "Father" : select == "cSelect2" ? "Mother" : ""));
    // Covers all the boxes of the dialog. Where the pick is cancelled, the name in filled is empty
    // and matches none, so each box must keep its earlier text.
    for (auto box = before.cbegin(); box != before.cend(); ++box)
        QCOMPARE(after[box.key()], box.key() == filled ? QStringLiteral("Mary Lee") : box.value());
    QCOMPARE(f.currentRowid(), john);
    QCOMPARE(ParentSlot, QString());
}

// Neither OK nor a double-click may close the picker while no name is chosen.
void DialogsTest::pickerWithoutSelectionStaysOpen()
{
    EntryFixture f;
    f.file.addNamed("John Smith");
    f.open();
    bool stayedOpen = false;
    int rows = 0;
    OnNextModal input([&](QDialog* dialog) {
        OnNextModal picker([&](QDialog* list) {
            rows = pickerList(list)->model()->rowCount();
            clickOn(as<frmListIndividual>(list)->cOK);
            // Below the only entry: a double-click on no name.
            QAbstractItemView* view = pickerList(list);
            // The point is 5 pixels above the lower edge of the list, far below its single row.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              QPoint(5, view->viewport()->height() - 5));
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                               QPoint(5, view->viewport()->height() - 5));
            stayedOpen = list->isVisible();
        });
        clickOn(as<frmInput>(dialog)->cIndividual);
        // The box still holds its prefill, so the refused attempts wrote no empty name into it.
        QCOMPARE(as<frmInput>(dialog)->tInputName->text(), QStringLiteral(" Smith"));
    });
    clickOn(f.window->cSibling);
    QVERIFY(stayedOpen);
    QCOMPARE(rows, 1);
}

// A name wider than the list ends in an ellipsis inside it, with the whole name as its tooltip.
void DialogsTest::pickerLongName()
{
    const QString name = QStringLiteral("Bartholomew Fitzwilliam-Montgomery of the Upper Valley Smith");
    EntryFixture f;
    f.file.addNamed(name);
    f.open();
    QString tip;
    int itemWidth = 0, viewWidth = 0;
    bool scrollBar = true;
    OnNextModal input([&](QDialog* dialog) {
        OnNextModal picker([&](QDialog* list) {
            QAbstractItemView* view = pickerList(list);
            // Row and viewport sizes are reliable only when the window has been laid out and
            // shown.
            QVERIFY2(QTest::qWaitForWindowExposed(list, GenerousWait), "the picker was never shown");
            const QRect item = view->visualRect(view->model()->index(0, 0));
            itemWidth = item.width();
            viewWidth = view->viewport()->width();
            // A hidden scroll bar with a maximum above 0 would still let the list slide sideways,
            // so both are looked at.
            scrollBar =
                view->horizontalScrollBar()->isVisible() || view->horizontalScrollBar()->maximum() > 0;
            // The help event goes straight to the viewport, which spares the wait for a resting
            // mouse. The item's centre is given in the viewport's coordinates and again in the
            // screen's.
            QHelpEvent help(QEvent::ToolTip, item.center(), view->viewport()->mapToGlobal(item.center()));
            QCoreApplication::sendEvent(view->viewport(), &help);
            tip = QToolTip::text();
            QToolTip::hideText();
        });
        clickOn(as<frmInput>(dialog)->cIndividual);
    });
    clickOn(f.window->cSibling);
    // Proves that the name really is too wide in the dialog's font. If it fitted, the checks below
    // would pass without any shortening.
    QVERIFY(QFontMetrics(programFont(8.25)).horizontalAdvance(name) > viewWidth);
    QVERIFY(itemWidth <= viewWidth);
    QVERIFY(!scrollBar);
    QCOMPARE(tip, name);
}

// A cancelled pick for the father leaves nothing behind that sends the next pick astray.
void DialogsTest::pickerAfterCancelledParentPick()
{
    EntryFixture f;
    f.file.addNamed("John Smith");
    f.open();
    OnNextModal parents([](QDialog* dialog) {
        OnNextModal cancel([](QDialog* list) { clickOn(as<frmListIndividual>(list)->cCancel); });
        // The click opens the picker for the father, and its handler cancels it at once. The
        // parents dialog is then cancelled as well, so both are left without a result.
        clickOn(as<frmInputParent>(dialog)->cSelect1);
        clickOn(as<frmInputParent>(dialog)->Command3);
    });
    clickOn(f.window->cParents);
    QVERIFY(parents.ran());

    QString picked;
    OnNextModal input([&](QDialog* dialog) {
        OnNextModal pickIt([](QDialog* list) {
            pick(list, 0);
            clickOn(as<frmListIndividual>(list)->cOK);
        });
        // The second pick is for a child, through a dialog with a single name box. A slot left
        // over from the father's pick would keep the name from arriving there.
        clickOn(as<frmInput>(dialog)->cIndividual);
        picked = as<frmInput>(dialog)->tInputName->text();
    });
    clickOn(f.window->cChild);
    QCOMPARE(picked, QStringLiteral("John Smith"));
}

// A family of thousands with missing rowids, as deletions leave it: type-ahead finds a name by its first
// letters, End goes to the last name of the file, and the list counts exactly the names in the file.
void DialogsTest::pickerLargeFamilyByKeyboard()
{
    EntryFixture f;
    f.file.exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                       "INSERT INTO Individual (rowid, Name) SELECT i, printf('Person %05d', i) FROM n"));
    // Of 6000 rows, 1200 have a number divisible by 5 and 2501 lie between 2000 and 4500, with 501
    // in both groups. That removes 3200 and leaves 2800, so with the two people added below the
    // list must reach 2802. Row numbers and list positions no longer agree, neither in small steps
    // nor across the large gap.
    f.file.exec(QStringLiteral("DELETE FROM Individual WHERE rowid % 5 = 0 OR rowid BETWEEN 2000 AND 4500"));
    f.file.addNamed(QStringLiteral("Kate Smith"));
    f.file.addNamed(QStringLiteral("Zed Last"));
    f.open();
    QString found, last;
    int rows = 0;
    bool lastShown = false;
    OnNextModal input([&](QDialog* dialog) {
        OnNextModal picker([&](QDialog* list) {
            QAbstractItemView* view = pickerList(list);
            QVERIFY2(WaitUntilActive(list, GenerousWait), "the picker never became active");
            // The letters are typed in lower case, so the search has to ignore case. Kate Smith is
            // next to last, behind thousands of other names, so finding her means reaching far
            // down the list.
            QTest::keyClicks(view, QStringLiteral("kat"));
            found = view->currentIndex().data().toString();
            QTest::keyClick(view, Qt::Key_End);
            last = view->currentIndex().data().toString();
            lastShown = view->viewport()->rect().contains(view->visualRect(view->currentIndex()));
            // The number of rows may settle only after the picker has opened, so the comparison is
            // repeated until it holds or the time runs out.
            QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), int(f.file.count()), GenerousWait);
            rows = view->model()->rowCount();
            // Goes to the end once more, now that the count is final, so OK takes the last name of
            // the complete list.
            QTest::keyClick(view, Qt::Key_End);
            clickOn(as<frmListIndividual>(list)->cOK);
        });
        clickOn(as<frmInput>(dialog)->cIndividual);
        // Checks that the chosen row leads to the right person in spite of the gaps in the row
        // numbers.
        QCOMPARE(as<frmInput>(dialog)->tInputName->text(), QStringLiteral("Zed Last"));
    });
    clickOn(f.window->cSibling);
    QVERIFY(input.ran());
    QCOMPARE(found, QStringLiteral("Kate Smith"));
    QCOMPARE(last, QStringLiteral("Zed Last"));
    QVERIFY(lastShown);
    QCOMPARE(rows, int(f.file.count()));
}

// Creates a QApplication, which widgets need, and runs the slots in the order of their
// declaration. A slot ending in _data supplies the rows for the test of the same name.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
