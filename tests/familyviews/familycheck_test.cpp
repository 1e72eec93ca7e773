// The family check window and the rename dialog, driven through the Family menu.
#include "entryfixture.h"
#include "family.h"
#include "familycheckwindow.h"
#include "familymenu.h"
#include "fileoracle.h"
#include "renamedialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QHeaderView>

namespace
{

// Positions of fields in a record, as the fixture's file takes them. Spouse, Child and Sibling are
// the first slots of their kind; a second spouse goes in Spouse + 1.
constexpr int Sex = 1, Father = 7, Mother = 8, Spouse = 11, Child = 27, Sibling = 43;

// Opens the family with the Family menu connected, the first record shown.
void openWith(EntryFixture& f, const std::vector<std::vector<std::pair<int, FieldValue>>>& rows)
{
    // Records are numbered from 1 in the order given here, which is how the tests read them back:
    // f.file.field(2, Spouse) is the spouse of the second row. The rows go in before the window
    // opens the file.
    for (const auto& row : rows)
        f.file.addRow(row);
    AddFamilyMenu(*f.window);
    f.open();
}

// The texts of the window's lines, each group's title followed by its findings.
QStringList shownLines(frmFamilyCheck* d)
{
    QStringList lines;
    // The model is one flat list of headings and findings, told apart by finding(), which gives
    // null for a heading. Column 0 holds the text and column 1 says whether the finding can be
    // mended, or why not.
    FindingsModel* m = d->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        const QString text = m->data(m->index(r, 0), Qt::DisplayRole).toString();
        if (m->finding(m->index(r, 0)))
            lines << QStringLiteral("  ") + text + QStringLiteral(" | ") +
                         m->data(m->index(r, 1), Qt::DisplayRole).toString();
        else
            lines << text;
    }
    return lines;
}

// The row of the group's finding: each group's findings follow its heading.
QModelIndex findingRow(frmFamilyCheck* d, int group, int finding)
{
    // Both numbers count from 0. With headings in rows 0 and 4, group 0 finding 1 gives row 2, and
    // group 1 finding 0 gives row 5. A group that does not exist gives an invalid index, but the
    // finding number is not checked against the size of its group, so callers must ask for one
    // that is there.
    FindingsModel* m = d->model();
    for (int r = 0, headings = 0; r < m->rowCount(); ++r) {
        if (m->finding(m->index(r, 0))) continue;
        if (headings++ == group) return m->index(r + 1 + finding, 0);
    }
    return {};
}

// Runs the script inside the modal window, which trigger() opens, so the handler has to be in
// place first. Qt Test's macros return from the function they stand in: a failed check in a script
// ends the script, not the test that passed it. The last line fails the test if no dialog came up
// at all.
void checkFamily(EntryFixture& f, const std::function<void(frmFamilyCheck*)>& script)
{
    OnNextModal window([&](QDialog* dialog) {
        auto* d = as<frmFamilyCheck>(dialog);
        QVERIFY(d);
        script(d);
    });
    menuItem(*f.window, "mnuFamilyCheck")->trigger();
    QVERIFY(window.ran());
}

// Same pattern as checkFamily, for the rename dialog; it acts on the record that the main window
// shows.
void rename(EntryFixture& f, const std::function<void(frmRename*)>& script)
{
    OnNextModal dialog([&](QDialog* d) {
        QVERIFY(as<frmRename>(d));
        script(as<frmRename>(d));
    });
    menuItem(*f.window, "mnuRename")->trigger();
    QVERIFY(dialog.ran());
}

// Related to no one in these families. Placed first, it is the record shown at the start, so a
// test can tell when the window has moved to another one.
const std::vector<std::pair<int, FieldValue>> Zed{{0, "Zed Ash"}};
// Walter, Ruth and Arthur together give three one-sided relations: Walter lists Ruth but she does
// not list him, and both list Arthur, whose record names no parents.
const std::vector<std::pair<int, FieldValue>> Walter{
    {0, "Walter Hill"}, {Sex, "Male"}, {Spouse, "Ruth Hill"}, {Child, "Arthur Hill"}};
const std::vector<std::pair<int, FieldValue>> Ruth{{0, "Ruth Hill"}, {Sex, "Female"}, {Child, "Arthur Hill"}};
const std::vector<std::pair<int, FieldValue>> Arthur{{0, "Arthur Hill"}};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table for the
// slot of the same name, which then runs once per row, here with a new fixture and file each time.
class FamilyCheckWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void listsFindingsByGroup();
    void lineShowsItsIndividual_data();
    void lineShowsItsIndividual();
    void keysMoveThroughTheLines_data();
    void keysMoveThroughTheLines();
    void mendAllWritesAndSaysWhatChanged();
    void mendOneFinding();
    void longFindingShownWhole();
    void findingsSavedAsText();
    void findingsCopiedTogether();
    void replacingANameAsksFirst_data();
    void replacingANameAsksFirst();
    void renameRefusesOrRenames_data();
    void renameRefusesOrRenames();
    void renameEscapeChangesNothing();
    void renameAsksOrListsWhatItLeft_data();
    void renameAsksOrListsWhatItLeft();
    void menuSavesTheFocusedBoxFirst_data();
    void menuSavesTheFocusedBoxFirst();
};

void FamilyCheckWindowTest::listsFindingsByGroup()
{
    EntryFixture f;
    openWith(f, {Zed, Walter, Ruth, Arthur, {{0, "Ann Lee"}}, {{0, "Ann Lee"}}});
    checkFamily(f, [](frmFamilyCheck* d) {
        // Three one-sided relations and one shared name make 4; the two records named Ann Lee
        // count as one finding but as two of the 6 records.
        QCOMPARE(d->labSummary->text(), QStringLiteral("4 findings in 6 records."));
        // Arthur's missing parents are found twice, with different mends. From Walter's side the
        // other parent is known, as his spouse Ruth lists Arthur too. Ruth's record names no
        // spouse, so from her side it is not.
        QCOMPARE(
            shownLines(d),
            (QStringList{
                "Relations listed on one side only (3)",
                "  Walter Hill lists Ruth Hill as a spouse; Ruth Hill does not list Walter Hill | can be "
                "mended",
                "  Walter Hill lists Arthur Hill as a child; Arthur Hill's record names no parents | can "
                "be mended",
                "  Ruth Hill lists Arthur Hill as a child; Arthur Hill's record names no parents | not "
                "mended: no spouse of Ruth Hill lists Arthur Hill as a child, so the other parent is not "
                "certain",
                "Records of the same name (1)",
                "  Ann Lee is the name of 2 records; only the first can be reached by name | not mended: "
                "only you can tell these records apart"}));
        // A heading is drawn in bold and names no one; the first finding below it is the current line.
        const QModelIndex heading = d->model()->index(0, 0);
        QVERIFY(!d->model()->finding(heading));
        QVERIFY(heading.data(Qt::FontRole).value<QFont>().bold());
        // An ordinary finding gives no font of its own, which leaves the view to draw it in its
        // default one.
        QVERIFY(!d->model()->index(1, 0).data(Qt::FontRole).isValid());
        QCOMPARE(d->listFindings->currentIndex().row(), 1);
        QCOMPARE(d->listFindings->header()->model()->headerData(1, Qt::Horizontal), QVariant("Mend"));
        QVERIFY(d->isModal());
        QVERIFY(d->isSizeGripEnabled());
        // Enabled without a click, because the current line is already a finding that can be
        // mended.
        QVERIFY(d->cMend->isEnabled());
        QVERIFY(d->cMendAll->isEnabled());
    });
}

void FamilyCheckWindowTest::lineShowsItsIndividual_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Enter") << true;
    QTest::newRow("double-click") << false;
}

void FamilyCheckWindowTest::lineShowsItsIndividual()
{
    QFETCH(bool, byKey);
    EntryFixture f;
    openWith(f, {Zed, Walter, Ruth, Arthur});
    QCOMPARE(f.window->tName->text(), QStringLiteral("Zed Ash"));
    checkFamily(f, [&](frmFamilyCheck* d) {
        // Row 2, "Walter Hill lists Arthur Hill as a child". It names two individuals, and the
        // window must go to the first of them, the one whose record makes the claim.
        const QModelIndex line = findingRow(d, 0, 1);
        d->listFindings->setCurrentIndex(line);
        if (byKey)
            QTest::keyClick(d->listFindings, Qt::Key_Return);
        else
            doubleClick(d->listFindings, line);
        // Showing the individual also closes the check window, so that the main window can be
        // used.
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(f.window->tName->text(), QStringLiteral("Walter Hill"));
    QCOMPARE(entries(f.window->listChild), QStringList{"Arthur Hill"});
}

void FamilyCheckWindowTest::keysMoveThroughTheLines_data()
{
    // Rows: 0 the one-sided heading, 1-3 its findings, 4 the same-name heading, 5 its finding.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("mendable");
    // The current line is row 1 when the window opens, so one Down gives row 2, Walter's claim
    // about Arthur, which can be mended.
    QTest::newRow("Down") << QList<int>{Qt::Key_Down} << 2 << true;
    // Headings can be the current line too. They only switch off the buttons that need a finding.
    QTest::newRow("Up to the heading") << QList<int>{Qt::Key_Up} << 0 << false;
    // Row 5 is the shared name Ann Lee: a finding, so it can be shown, but not one that can be
    // mended.
    QTest::newRow("End") << QList<int>{Qt::Key_End} << 5 << false;
    QTest::newRow("End, Up to the heading") << QList<int>{Qt::Key_End, Qt::Key_Up} << 4 << false;
    QTest::newRow("End, Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0 << false;
    // All six rows fit within a page, so paging goes to the end of the list and a second PageDown
    // has nowhere further to go.
    QTest::newRow("PageDown stops at the last") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << 5 << false;
    QTest::newRow("End, PageUp stops at the first") << QList<int>{Qt::Key_End, Qt::Key_PageUp} << 0 << false;
}

void FamilyCheckWindowTest::keysMoveThroughTheLines()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, row);
    QFETCH(bool, mendable);
    EntryFixture f;
    openWith(f, {Zed, Walter, Ruth, Arthur, {{0, "Ann Lee"}}, {{0, "Ann Lee"}}});
    checkFamily(f, [&](frmFamilyCheck* d) {
        // The row numbers in the table rest on this count: two headings and four findings.
        QCOMPARE(d->model()->rowCount(), 6);
        for (const int key : keys)
            QTest::keyClick(d->listFindings, Qt::Key(key));
        QCOMPARE(d->listFindings->currentIndex().row(), row);
        QCOMPARE(d->cMend->isEnabled(), mendable);
        const QModelIndex current = d->listFindings->currentIndex();
        // Showing needs only a finding, while mending needs one that can be mended: on row 5 cShow
        // is enabled and cMend is not.
        QCOMPARE(d->cShow->isEnabled(), d->model()->finding(current) != nullptr);
        // Enter on a heading names no one, and the window stays.
        QTest::keyClick(d->listFindings, Qt::Key_Return);
        QCOMPARE(d->isVisible(), d->model()->finding(current) == nullptr);
        // On a heading the window is still open after Enter and is closed here; on a finding Enter
        // has closed it already.
        if (d->isVisible()) d->reject();
    });
}

void FamilyCheckWindowTest::mendAllWritesAndSaysWhatChanged()
{
    EntryFixture f;
    // Ruth comes first so that hers is the record behind the check window. Mending adds Walter to
    // her spouses, which makes her the one on whom a stale display would be seen.
    openWith(f, {Ruth, Walter, Arthur});
    checkFamily(f, [&](frmFamilyCheck* d) {
        clickOn(d->cMendAll);
        QCOMPARE(d->labSummary->text(),
                 QStringLiteral("Nothing found: the 3 records agree with each other."));
        // Two changes settle three findings: writing both parents into Arthur's record answers
        // Walter's claim and Ruth's at once.
        QCOMPARE(d->tChanges->toPlainText(),
                 QStringLiteral("Mend all made 2 changes:\n"
                                "Ruth Hill: spouse Walter Hill added\n"
                                "Arthur Hill: parents Walter Hill and Ruth Hill"));
        // With no findings left there is nothing to mend, and the button says so.
        QVERIFY(!d->cMendAll->isEnabled());
        // The record shown behind the window is shown as the file now holds it.
        QCOMPARE(entries(f.window->listSpouse), QStringList{"Walter Hill"});
        QCOMPARE(entries(f.window->listChild), QStringList{"Arthur Hill"});
    });
    QCOMPARE(fileOracle(f.file.path()), QStringList());
}

void FamilyCheckWindowTest::mendOneFinding()
{
    EntryFixture f;
    openWith(f, {Zed, Walter, Ruth, Arthur});
    checkFamily(f, [&](frmFamilyCheck* d) {
        // Picks the second finding, not the one current at the start, so the test shows that cMend
        // acts on the chosen line.
        d->listFindings->setCurrentIndex(findingRow(d, 0, 1));
        clickOn(d->cMend);
        QCOMPARE(d->tChanges->toPlainText(),
                 QStringLiteral("Mended:\nArthur Hill: parents Walter Hill and Ruth Hill"));
        // The list is built again after a mend, so the line just settled must be gone while the
        // window is still open.
        QVERIFY(!shownLines(d).join(u'\n').contains("Walter Hill lists Arthur Hill as a child"));
    });
    // Record 4 is Arthur, the fourth row given. Walter's claim alone is enough to fill both
    // parents, as his spouse Ruth lists the child too.
    QCOMPARE(f.file.field(4, Father), FieldValue("Walter Hill"));
    QCOMPARE(f.file.field(4, Mother), FieldValue("Ruth Hill"));
}

// A name no record bears, named by forty records: its line is longer than any column, and the box below
// the list shows it whole with its mend.
void FamilyCheckWindowTest::longFindingShownWhole()
{
    EntryFixture f;
    std::vector<std::vector<std::pair<int, FieldValue>>> rows;
    QStringList namers;
    // All forty name the same missing person as a spouse. Findings of this kind are grouped by the
    // missing name, so they make one finding and not forty.
    for (int i = 0; i < 40; ++i) {
        rows.push_back({{0, QStringLiteral("Namer Number %1").arg(i)}, {Spouse, "Nobody Known"}});
        namers << QStringLiteral("Namer Number %1").arg(i);
    }
    openWith(f, rows);
    checkFamily(f, [&](frmFamilyCheck* d) {
        const QString whole = QStringLiteral("Nobody Known, named by ") + namers.join(QStringLiteral(", "));
        // No line is picked here: the first finding is current from the start, and the box is
        // already filled from it.
        QCOMPARE(d->tFinding->toPlainText(),
                 whole + QStringLiteral("\nnot mended: moving to the name offers to make its record"));
        // Without wrapping, the long line would run out of the box just as it does out of the
        // column.
        QVERIFY(d->tFinding->lineWrapMode() != QPlainTextEdit::NoWrap);
        // The summary uses the singular for a count of one.
        QCOMPARE(d->labSummary->text(), QStringLiteral("1 finding in 40 records."));
    });
}

// Expected by both the save and the copy test, which must give the same text. A tab parts a
// finding from its mend, findings are indented by two spaces, and the last line ends with a line
// break too. Arthur appears only as a name in Walter's record, hence the second group.
const QString SavedText = QStringLiteral(
    "Relations listed on one side only (1)\n"
    "  Walter Hill lists Ruth Hill as a spouse; Ruth Hill does not list Walter Hill\tcan be mended\n"
    "Names that no record bears (1)\n"
    "  Arthur Hill, named by Walter Hill\tnot mended: moving to the name offers to make its record\n");

void FamilyCheckWindowTest::findingsSavedAsText()
{
    EntryFixture f;
    // Ruth is given here with a name only, not as the Ruth above, so she makes no claim about
    // Arthur.
    openWith(f, {Walter, {{0, "Ruth Hill"}}});
    QTemporaryDir dir;
    // The fixture answers the question for a file name with this path, so no file dialog has to be
    // driven.
    f.saveFile.answer = dir.filePath("findings.txt");
    checkFamily(f, [&](frmFamilyCheck* d) { clickOn(d->cSaveText); });
    QCOMPARE(f.saveFile.asked, 1);
    QFile saved(*f.saveFile.answer);
    // Opened without the Text flag, so the bytes are compared as written, line breaks included.
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), SavedText);
    // A save that succeeds says nothing; only a failure gives a message.
    QCOMPARE(f.messages.shown.size(), qsizetype(0));

    // A folder that cannot take the file: said, and nothing else changes.
    f.saveFile.answer = dir.filePath("no such folder/findings.txt");
    checkFamily(f, [&](frmFamilyCheck* d) { clickOn(d->cSaveText); });
    QCOMPARE(f.messages.shown.size(), qsizetype(1));
    // Only the start is compared, because the rest of the message depends on the temporary folder.
    QVERIFY(f.messages.shown.front().text.startsWith("The findings could not be saved to"));
}

void FamilyCheckWindowTest::findingsCopiedTogether()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("the offscreen platform has no clipboard; run under scripts/with-x11");
    EntryFixture f;
    openWith(f, {Walter, {{0, "Ruth Hill"}}});
    checkFamily(f, [&](frmFamilyCheck* d) { clickOn(d->cCopy); });
    // The clipboard belongs to the whole application, so it can still be read after the window has
    // closed.
    QCOMPARE(QGuiApplication::clipboard()->text(), SavedText);
}

void FamilyCheckWindowTest::replacingANameAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("father");
    // The column holds what Ann's father field must contain afterwards: the spelling of the record
    // on Yes, with its two spaces, and the old mention on No.
    QTest::newRow("yes") << true << "William John  Brennan";
    QTest::newRow("no") << false << "william john brennan";
}

void FamilyCheckWindowTest::replacingANameAsksFirst()
{
    QFETCH(bool, answer);
    QFETCH(QString, father);
    EntryFixture f;
    // The two names differ in case and in the number of spaces. The spelling that a record bears
    // is the one kept, and the one that only Ann's record mentions is replaced.
    openWith(f, {{{0, "William John  Brennan"}},
                 {{0, "Ann Brennan"}, {Father, "william john brennan"}, {Mother, "Eve"}}});
    checkFamily(f, [&](frmFamilyCheck* d) {
        // The first finding of the second group; the text is checked before the mend, so a change
        // in the order of the groups fails here and not further on.
        const QModelIndex alike = findingRow(d, 1, 0);
        QCOMPARE(d->model()->data(alike, Qt::DisplayRole).toString(),
                 QStringLiteral("\"William John  Brennan\", \"william john brennan\": the same person"));
        d->listFindings->setCurrentIndex(alike);
        // Set before the click, because the question comes up while the click is being handled.
        f.messages.answers = {answer};
        clickOn(d->cMend);
    });
    // Exactly one question whichever way it is answered: a No is not followed by a further
    // message.
    QCOMPARE(f.messages.shown.size(), qsizetype(1));
    QCOMPARE(f.messages.shown[0].text,
             QStringLiteral(
                 "Replace \"william john brennan\" by \"William John  Brennan\" everywhere it appears?"));
    QCOMPARE(f.file.field(2, Father), FieldValue(father));
}

void FamilyCheckWindowTest::renameRefusesOrRenames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("name");
    // An empty message column means that the rename is accepted; otherwise it is the refusal
    // expected. The name column is what the record must bear in the end, so a refusal keeps Walter
    // Hill.
    QTest::newRow("empty") << "   "
                           << "An individual's name cannot be empty."
                           << "Walter Hill";
    QTest::newRow("borne by another") << "Ruth Hill"
                                      << "Another individual is already named Ruth Hill. Names tell "
                                         "individuals apart, so choose another name."
                                      << "Walter Hill";
    // The spaces around the name are dropped before it is stored; those between its words stay.
    QTest::newRow("new name, trimmed") << "  Walter James Hill "
                                       << ""
                                       << "Walter James Hill";
}

void FamilyCheckWindowTest::renameRefusesOrRenames()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, name);
    EntryFixture f;
    // Ruth's record names Walter as her spouse, so an accepted rename has to change her record as
    // well as his.
    openWith(f, {Walter, {{0, "Ruth Hill"}, {Spouse, "Walter Hill"}}});
    rename(f, [&](frmRename* d) {
        QCOMPARE(d->tNewName->text(), QStringLiteral("Walter Hill"));
        typeInto(d->tNewName, typed);
        QTest::keyClick(d->tNewName, Qt::Key_Return);
        // A refusal leaves the dialog open for another try; an accepted name closes it.
        QCOMPARE(d->isVisible(), !message.isEmpty());
    });
    QCOMPARE(f.messages.shown.size(), qsizetype(message.isEmpty() ? 0 : 1));
    if (!message.isEmpty()) QCOMPARE(f.messages.shown[0].text, message);
    QCOMPARE(f.window->tName->text(), name);
    QCOMPARE(f.file.field(1, 0), FieldValue(name));
    // The mention must always equal the name of record 1: both change on a rename, and neither on
    // a refusal.
    QCOMPARE(f.file.field(2, Spouse), FieldValue(name));
    QCOMPARE(fileOracle(f.file.path()), QStringList());
    // The record shown is the one the file holds, so the next field write goes through.
    QApplication::setActiveWindow(f.window.get());
    f.type(f.window->tBornPlace, "York");
    f.tabOut();
    // Field 3 is the birthplace. A window still holding the old name or old contents of the record
    // could have this write turned down, which the unchanged message count below rules out.
    QCOMPARE(f.file.field(1, 3), FieldValue("York"));
    QCOMPARE(f.messages.shown.size(), qsizetype(message.isEmpty() ? 0 : 1));
}

void FamilyCheckWindowTest::renameEscapeChangesNothing()
{
    EntryFixture f;
    openWith(f, {Walter});
    rename(f, [&](frmRename* d) {
        typeInto(d->tNewName, "Someone Else");
        // The new name is typed but not confirmed, so this shows that typing alone writes nothing.
        QTest::keyClick(d->tNewName, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(f.file.field(1, 0), FieldValue("Walter Hill"));
}

void FamilyCheckWindowTest::renameAsksOrListsWhatItLeft_data()
{
    QTest::addColumn<bool>("shared"); // a second Walter Hill, and Cy who names Walter but neither lists
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("shown"); // kind: text | detail
    QTest::addColumn<QString>("name");
    // One text for both answers. The name is borne by no record, yet Ruth's record mentions it, so
    // after the rename that mention would point to Walter.
    const QString asked = QStringLiteral(
        "question:No individual is named Other Wife, but one record names Other Wife as a relative: Ruth "
        "Hill. After the rename, these mentions mean this individual. Rename anyway?");
    QTest::newRow("held as a relative, No")
        << false << "Other Wife" << false << QStringList{asked} << "Walter Hill";
    QTest::newRow("held as a relative, Yes")
        << false << "Other Wife" << true << QStringList{asked} << "Other Wife";
    // No question is asked in this case, so the answer given is not used. The rename goes through,
    // and the message afterwards tells what was left alone.
    QTest::newRow("old name shared")
        << true << "Walter James Hill" << false
        << QStringList{"plain:Renamed Walter Hill to Walter James Hill. Another individual is named Walter "
                       "Hill "
                       "too, so one mention that could mean either was left as it is; change them by hand "
                       "where they mean Walter James Hill. The details list them. | Cy Hill names Walter "
                       "Hill "
                       "as a brother or sister; no individual named Walter Hill lists Cy Hill."}
        << "Walter James Hill";
}

void FamilyCheckWindowTest::renameAsksOrListsWhatItLeft()
{
    QFETCH(bool, shared);
    QFETCH(QString, typed);
    QFETCH(bool, answer);
    QFETCH(QStringList, shown);
    QFETCH(QString, name);
    EntryFixture f;
    // Record 1 is Walter and record 2 is Ruth, who names him in her first spouse slot and Other
    // Wife in her second. In the shared case record 3 is another Walter Hill and record 4 is Cy,
    // whose mention could mean either of them.
    std::vector<std::vector<std::pair<int, FieldValue>>> rows{
        Walter, {{0, "Ruth Hill"}, {Spouse, "Walter Hill"}, {Spouse + 1, "Other Wife"}}};
    if (shared) {
        rows.push_back({{0, "Walter Hill"}});
        rows.push_back({{0, "Cy Hill"}, {Sibling, "Walter Hill"}});
    }
    openWith(f, rows);
    f.messages.answers = {answer};
    rename(f, [&](frmRename* d) {
        typeInto(d->tNewName, typed);
        QTest::keyClick(d->tNewName, Qt::Key_Return);
        // Answering No returns to the rename dialog, which is still open; Escape closes it so that
        // the test can go on.
        if (d->isVisible()) QTest::keyClick(d->tNewName, Qt::Key_Escape);
    });
    QStringList said;
    // Folds each message into one string, "kind: text | detail" without the space after the colon,
    // so that a single comparison covers their number, order, kind and wording.
    for (const ShownMessage& m : f.messages.shown)
        said << m.kind + QLatin1Char(':') + m.text +
                    (m.detail.isEmpty() ? QString() : QStringLiteral(" | ") + m.detail);
    QCOMPARE(said, shown);
    QCOMPARE(f.file.field(1, 0), FieldValue(name));
    // Ruth's mention follows the rename even in the shared case: the first Walter lists her as his
    // spouse and the second lists no one, so it is clear who is meant.
    QCOMPARE(f.file.field(2, Spouse), FieldValue(name));
    // The mention of the new name was there before and stays as it was, whether the rename goes
    // through or not.
    QCOMPARE(f.file.field(2, Spouse + 1), FieldValue("Other Wife"));
    if (shared) {
        // The other Walter Hill keeps his name, and Cy's mention stays too, since neither Walter
        // lists Cy and nothing tells which one is meant.
        QCOMPARE(f.file.field(3, 0), FieldValue("Walter Hill"));
        QCOMPARE(f.file.field(4, Sibling), FieldValue("Walter Hill"));
    }
}

void FamilyCheckWindowTest::menuSavesTheFocusedBoxFirst_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("opens");
    // Each command runs once with a date that can be saved and once with text that cannot, as both
    // have to save the box before they open.
    QTest::newRow("check") << int(Qt::Key_K) << "01/02/2030" << true;
    QTest::newRow("rename") << int(Qt::Key_R) << "01/02/2030" << true;
    QTest::newRow("check, date refused") << int(Qt::Key_K) << "not a date" << false;
    QTest::newRow("rename, date refused") << int(Qt::Key_R) << "not a date" << false;
}

// The shortcut typed in a date box: the box is saved before the window opens, and a date it refuses
// stops the command after the one message.
void FamilyCheckWindowTest::menuSavesTheFocusedBoxFirst()
{
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(bool, opens);
    EntryFixture f;
    openWith(f, {Walter});
    // Without an active window no widget has the focus, and the shortcut below would have nowhere
    // to go.
    QApplication::setActiveWindow(f.window.get());
    f.type(f.window->tBornDate, typed);
    FieldValue birthWhenOpened;
    QStringList shown;
    OnNextModal modal([&](QDialog* d) {
        // Read while the dialog is open: a value read after it closed would not show that the save
        // came first.
        birthWhenOpened = f.file.field(1, 2);
        if (auto* check = as<frmFamilyCheck>(d)) shown = shownLines(check);
        d->reject();
    });
    // Sent to the date box itself, with the text typed and the box not yet left. A test that
    // tabbed out first would save the date by the ordinary way and prove nothing about the menu.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(modal.ran(), opens);
    QCOMPARE(f.messages.shown.size(), qsizetype(opens ? 0 : 1));
    // After a refusal no dialog has opened, so the handler never ran and there is nothing further
    // to compare.
    if (!opens) return;
    // 01/02/2030 is read month first, as the second of January.
    QCOMPARE(birthWhenOpened, FieldValue("2030-01-02"));
    // Only the check window fills the list of lines. The new date is among its findings, so the
    // check worked on the file after the save. The line depends on the day of the run being
    // earlier than 2030-01-02.
    if (key == Qt::Key_K)
        QVERIFY(shown.contains("  Walter Hill was born on 01/02/2030, a day still to come | not mended: only "
                               "you can tell which date is wrong"));
}

QTEST_MAIN(FamilyCheckWindowTest)
#include "familycheck_test.moc"
