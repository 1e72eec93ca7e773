// The four Delete buttons.
#include "entryfixture.h"
#include "pending.h"
#include "relations.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

class RemovalTest : public QObject
{
    Q_OBJECT
private slots:
    void removal_data();
    void removal();
    void parents_data();
    void parents();
};

// Each row names the button, the starting list, the selection and the answer, then what must be
// left. The indexes left refer to the list before the removal, so {0, 2} means that entry 2 has
// moved up into place 1.
void RemovalTest::removal_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("count");    // entries stored
    QTest::addColumn<int>("selected"); // -1 for none
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("refusal"); // empty when the question is asked
    QTest::addColumn<QList<int>>("left"); // the entries left, by their index before the removal
    // With no entries there is no selection either, so this row also fixes which refusal wins: the
    // one about an empty list.
    QTest::newRow("siblings empty") << "cBDelete" << 0 << -1 << true << "There are no names to delete"
                                    << QList<int>{};
    QTest::newRow("siblings none selected")
        << "cBDelete" << 3 << -1 << true << "Select a name to delete" << QList<int>{0, 1, 2};
    // Siblings start at slot 43, so 15 of them reach slot 57, the last of the row. Removing the
    // last one has no successor to move up.
    QTest::newRow("last of 15 siblings")
        << "cBDelete" << 15 << 14 << true << "" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    QTest::newRow("child answered No") << "cCDelete" << 3 << 1 << false << "" << QList<int>{0, 1, 2};
    QTest::newRow("only child") << "cCDelete" << 1 << 0 << true << "" << QList<int>{};
    QTest::newRow("first child") << "cCDelete" << 3 << 0 << true << "" << QList<int>{1, 2};
    QTest::newRow("spouses empty") << "cHDelete" << 0 << -1 << true << "There are no names to delete"
                                   << QList<int>{};
    // The entry removed is "Name 1", who has a record of their own in this test, and spouse 2 must
    // bring the 1952 date along.
    QTest::newRow("middle spouse") << "cHDelete" << 3 << 1 << true << "" << QList<int>{0, 2};
    QTest::newRow("last of 5 spouses") << "cHDelete" << 5 << 4 << true << "" << QList<int>{0, 1, 2, 3};
    QTest::newRow("spouse answered No") << "cHDelete" << 3 << 2 << false << "" << QList<int>{0, 1, 2};
}

void RemovalTest::removal()
{
    QFETCH(QString, button);
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(bool, yes);
    QFETCH(QString, refusal);
    QFETCH(QList<int>, left);
    // A button name other than the first two counts as Spouses, so a new kind of button needs its
    // own case here.
    const Relation relation = button == "cBDelete"   ? Relation::Siblings
                              : button == "cCDelete" ? Relation::Children
                                                     : Relation::Spouses;
    const SlotRange range = slotRange(relation);
    const bool spouses = relation == Relation::Spouses;
    EntryFixture f;
    f.file.addNamed("John Smith");
    // A second record, named like entry 1 and listing John as a sibling in slot 43. Removing a
    // name from John's record must leave it untouched.
    const long long child = f.file.addRow({{0, "Name 1"}, {43, "John Smith"}});
    f.open();
    // Spouse i married on March 7 of 1950 + i, so a moved period shows whose it is.
    const auto name = [](int i) { return QStringLiteral("Name %1").arg(i); };
    const auto start = [](int i) { return QStringLiteral("%1-03-07").arg(1950 + i); };
    std::vector<std::pair<int, FieldValue>> fields;
    for (int i = 0; i < count; ++i) {
        fields.push_back({range.base + i, name(i)});
        if (spouses) fields.push_back({periodStartPosition(i), start(i)});
    }
    // Comes after open because store writes to the current record, and it shows the record again
    // so that the lists hold the new entries.
    f.store(fields);
    QListWidget* list = spouses                          ? f.window->listSpouse
                        : relation == Relation::Children ? f.window->listChild
                                                         : f.window->listSibling;
    // With -1 neither list is touched, which leaves the state that a freshly shown record has.
    if (selected >= 0) {
        list->setCurrentRow(selected);
        f.window->listDate->setCurrentRow(selected);
    }
    f.messages.answers = {yes};
    // Taken before the click, to be compared with the same row afterwards.
    const std::vector<FieldValue> childBefore = f.file.row(child);
    // A non-empty text, so that the later check for an empty one proves that the button cleared
    // it.
    PendingAction = QStringLiteral("left over");

    clickOn(f.window->findChild<QPushButton*>(button));

    QCOMPARE(f.messages.shown.size(), qsizetype(1));
    // An empty refusal means that the question must appear, whether it is then answered Yes or No.
    // Either way exactly one message is expected.
    if (refusal.isEmpty()) {
        QCOMPARE(f.messages.shown[0].kind, QStringLiteral("question"));
        QCOMPARE(f.messages.shown[0].text, "Are you sure to delete " + name(selected) + "?");
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Confirmation of Name Deletion"));
    } else {
        QCOMPARE(f.messages.shown[0].kind, QStringLiteral("information"));
        QCOMPARE(f.messages.shown[0].text, refusal);
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Deletion of Name"));
    }
    QStringList names, periods;
    // Builds the expected texts from the old indexes: for {0, 2} the periods are those of 1950 and
    // 1952, so a date that stayed with the wrong spouse shows up.
    for (int i : left) {
        names << name(i);
        periods << QStringLiteral("03/07/%1              ").arg(1950 + i);
    }
    QCOMPARE(entries(list), names);
    if (spouses) QCOMPARE(entries(f.window->listDate), periods);
    // Walks the whole capacity, not just the entries left, so the slots freed at the end must be
    // Null. For {0, 2}, slot 0 holds Name 0, slot 1 holds Name 2 and the rest are empty.
    for (int k = 0; k < range.capacity(); ++k) {
        QCOMPARE(f.stored(range.base + k), k < left.size() ? FieldValue(names[k]) : FieldValue());
        if (spouses)
            QCOMPARE(f.stored(periodStartPosition(k)),
                     k < left.size() ? FieldValue(start(left[k])) : FieldValue());
    }
    // Holds for refusals and for the answer No as well, not only after a removal.
    QCOMPARE(PendingAction, QString());
    QVERIFY(f.file.row(child) == childBefore);
    // The checks below apply only where an entry was really removed, as the other cases keep their
    // selection.
    if (!yes || !refusal.isEmpty()) return;

    // Nothing is chosen after a removal, so a second Delete takes no name the user did not pick.
    QVERIFY(list->selectedItems().isEmpty());
    QVERIFY(f.window->listDate->selectedItems().isEmpty());
    // Yes is ready again, so a second question would be accepted and the final list check would
    // then show a lost name.
    f.messages.answers = {true};
    clickOn(f.window->findChild<QPushButton*>(button));
    QCOMPARE(f.messages.shown.size(), qsizetype(2));
    // Removing the only child empties the list and brings the first text; with entries left but
    // none selected, the second is expected.
    QCOMPARE(f.messages.shown[1].text, left.isEmpty() ? QStringLiteral("There are no names to delete")
                                                      : QStringLiteral("Select a name to delete"));
    QCOMPARE(entries(list), names);
}

void RemovalTest::parents_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("yes");
    // The answer is Yes here although no question is expected, so the refusal cannot be mistaken
    // for a No.
    QTest::newRow("none listed") << false << true;
    QTest::newRow("answered No") << true << false;
    QTest::newRow("answered Yes") << true << true;
}

void RemovalTest::parents()
{
    QFETCH(bool, listed);
    QFETCH(bool, yes);
    EntryFixture f;
    if (listed)
        f.file.addRow({{0, "John Smith"}, {7, "Tom Smith"}, {8, "Eve Smith"}});
    else
        f.file.addNamed("John Smith");
    f.open();
    f.messages.answers = {yes};
    clickOn(f.window->cPDelete);

    QCOMPARE(f.messages.shown.size(), qsizetype(1));
    // A reference into the list of messages, valid here because nothing below adds to or clears
    // that list.
    const ShownMessage& shown = f.messages.shown[0];
    if (!listed) {
        QCOMPARE(shown.text, QStringLiteral("There are no names to delete"));
        QCOMPARE(shown.title, QStringLiteral("Deletion of Name"));
        // With no parents listed, the refusal is the whole outcome, so the checks on the question
        // and the slots are skipped.
        return;
    }
    QCOMPARE(shown.kind, QStringLiteral("question"));
    QCOMPARE(shown.text, QStringLiteral("Are you sure to delete John Smith's parents"));
    QCOMPARE(shown.title, QStringLiteral("Confirmation of Deletion"));
    // One click removes both parents without a selection, so either both names stay or both go.
    const QStringList expected = yes ? QStringList() : QStringList{"Tom Smith", "Eve Smith"};
    QCOMPARE(entries(f.window->listParent), expected);
    QCOMPARE(f.stored(FatherPosition), yes ? FieldValue() : FieldValue("Tom Smith"));
    QCOMPARE(f.stored(MotherPosition), yes ? FieldValue() : FieldValue("Eve Smith"));
    // Clearing the view and showing the record again rebuilds the list from the record, which
    // proves that the list seen before was not just a change on screen.
    f.window->ClearRecordView();
    f.window->ShowRecord();
    QCOMPARE(entries(f.window->listParent), expected);
}

QTEST_MAIN(RemovalTest)
#include "removal_test.moc"
