// The history of a family file: each kind of change undone and redone, read back with SQL alone.
#include "backup.h"
#include "errors.h"
#include "familycheckmend.h"
#include "fixture.h"
#include "gedcomkept.h"
#include "history.h"
#include "rename.h"
#include "relations.h"
#include "tabledump.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <functional>

namespace
{

// Field positions counted from the name at 0; the rows given to addRow and the record set's
// SetValue use the same ones.
constexpr int Remark = 6, Father = 7, Mother = 8, Spouse = 11, Child = 27;

// Needs an open file. It is asked for at each call and not kept, because a test may close the file
// and open it again in between.
History& history()
{
    return *FamilyDb->history();
}

// A change made through the engine, as the windows make it, with the name its step gets.
struct ChangeCase {
    const char* label;
    std::function<void()> change;
    // The whole text of the step's name, compared letter for letter.
    QString stepName;
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.label;
}

// Writes to whichever record is current, so a test that has moved calls goTo first. Outside a
// transaction or gesture, each call that changes something makes a step of its own.
void editCurrent(int position, const FieldValue& value)
{
    IndividualSet->Edit();
    IndividualSet->SetValue(position, value);
    IndividualSet->Update();
}

class HistoryTest : public FamilyTest
{
protected:
    void SetUp() override
    {
        // Sam's record lists neither Ann as spouse nor Bob as child, which gives Mend all its two
        // changes. The rows go in before the file is opened, so they are no steps of the history.
        ann = file.addRow({{0, "Ann Lee"}, {Child, "Bob Lee"}, {Remark, "first"}, {Spouse, "Sam Lee"}});
        bob = file.addRow({{0, "Bob Lee"}, {Father, "Sam Lee"}, {Mother, "Ann Lee"}});
        file.addRow({{0, "Sam Lee"}});
        // A value of another type, as another program may write it: it must come back as it was.
        file.exec(QStringLiteral("UPDATE Individual SET Unused9 = 42, Unused10 = x'00ff' WHERE rowid = %1").arg(bob));
        open();
    }
    long long ann = 0;
    long long bob = 0;
};

class EveryChange : public HistoryTest, public testing::WithParamInterface<ChangeCase>
{
};

TEST_P(EveryChange, IsUndoneToTheByteAndRedone)
{
    const QStringList before = tableDump(file.path());
    GetParam().change();
    const QStringList after = tableDump(file.path());
    // Without a real change, the comparison after the undo would hold even if undo did nothing.
    ASSERT_NE(after, before);
    const std::optional<HistoryStep> step = history().nextUndo();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->name.toStdString(), GetParam().stepName.toStdString());

    const History::Outcome undone = history().undo(step->id);
    EXPECT_TRUE(undone.done);
    EXPECT_EQ(tableDump(file.path()), before);
    ASSERT_TRUE(history().nextRedo());
    EXPECT_EQ(history().nextRedo()->id, step->id);
    // Each case makes exactly one step, however many records or writes it takes, so nothing is
    // left to undo.
    EXPECT_FALSE(history().nextUndo());

    EXPECT_TRUE(history().redo(step->id).done);
    // Redo is held to the same measure as undo: the tables must equal the dump taken after the
    // change, not merely show the new value.
    EXPECT_EQ(tableDump(file.path()), after);
    EXPECT_FALSE(history().nextRedo());
}

INSTANTIATE_TEST_SUITE_P(
    History, EveryChange,
    testing::Values(
        ChangeCase{"field", [] { editCurrent(Remark, QStringLiteral("second")); }, "Remarks of Ann Lee"},
        ChangeCase{"field_to_null", [] { editCurrent(Remark, std::nullopt); }, "Remarks of Ann Lee"},
        ChangeCase{"added", [] { CreateIndividual(QStringLiteral("Cy Lee")); }, "Adding Cy Lee"},
        ChangeCase{"deleted",
                   [] {
                       FindIndividual(QStringLiteral("Bob Lee"));
                       IndividualSet->Delete();
                   },
                   "Delete of Bob Lee"},
        ChangeCase{"new_database", [] { DeleteAllRecords(); }, QString::fromUtf8("Database \u203a New")},
        ChangeCase{"rename",
                   [] { RenameIndividual(*FamilyDb, IndividualSet->Bookmark(), QStringLiteral("Ann Ray")); },
                   "Rename of Ann Lee"},
        ChangeCase{"mend_all",
                   [] { ASSERT_TRUE(MendAll(*FamilyDb, QDate(2026, 6, 15), false)); },
                   "Mend all (2 changes)"},
        // A writer that tells which columns it sets: what a trigger of the file sets beside them is
        // recorded too.
        ChangeCase{"told_columns_and_a_trigger",
                   [] {
                       SQLite::Database& sql = FamilyDb->sql();
                       // The statement below sets Name, and the trigger then sets Remark in the
                       // same row. Undo has to bring back "first" there too, or the dumps differ.
                       sql.exec("CREATE TEMP TRIGGER stamp AFTER UPDATE OF Name ON Individual BEGIN "
                                "UPDATE Individual SET Remark = 'renamed' WHERE rowid = new.rowid; END");
                       {
                           Transaction write(*FamilyDb);
                           const UpdatedColumns only(*FamilyDb, 1);
                           sql.exec("UPDATE Individual SET Name = 'Ann Ray' WHERE Name = 'Ann Lee'");
                           write.commit();
                       }
                       // Dropped before the test goes on: still in place, the trigger could fire
                       // when undo writes the old name back, and spoil the remark again.
                       sql.exec("DROP TRIGGER stamp");
                   },
                   "Change of Ann Ray"},
        ChangeCase{"row_changed_twice_in_one_transaction",
                   [] {
                       // Ann's remark goes from "first" through "one" to "two", and undo must end
                       // at "first". Both edits, the new record and its remark are committed
                       // together, so they make one step, named after Ann's remark.
                       Transaction both(*FamilyDb);
                       editCurrent(Remark, QStringLiteral("one"));
                       editCurrent(Remark, QStringLiteral("two"));
                       CreateIndividual(QStringLiteral("Cy Lee"));
                       // Creating Cy has made that record current, so this remark is Cy's and not
                       // Ann's.
                       editCurrent(Remark, QStringLiteral("new"));
                       both.commit();
                   },
                   "Remarks of Ann Lee"}),
    [](const testing::TestParamInfo<ChangeCase>& param) { return std::string(param.param.label); });

TEST_F(HistoryTest, LinesKeptFromAnImportComeBackWithTheirIndividual)
{
    {
        // Lines an import kept, written outside the history.
        SQLite::Database direct(file.path().toStdString(), SQLite::OPEN_READWRITE);
        direct.exec(KeptSchema);
        direct.exec(QStringLiteral("INSERT INTO GedcomKept (Individual, Lines) VALUES (%1, '1 OCCU Miller')")
                        .arg(bob)
                        .toStdString());
    }
    const QStringList before = tableDump(file.path());
    goTo(bob);
    IndividualSet->Delete();
    // The lines must really be gone with Bob, otherwise the undo would have nothing of them to
    // bring back.
    ASSERT_EQ(SQLite::Database(file.path().toStdString()).execAndGet("SELECT count(*) FROM GedcomKept").getInt(), 0);
    EXPECT_TRUE(history().undo(history().nextUndo()->id).done);
    EXPECT_EQ(tableDump(file.path()), before);
}

TEST_F(HistoryTest, StepsUndoNewestFirstAndANewChangeEndsRedo)
{
    const QStringList start = tableDump(file.path());
    editCurrent(Remark, QStringLiteral("a"));
    const QStringList afterA = tableDump(file.path());
    editCurrent(Remark, QStringLiteral("b"));
    editCurrent(Remark, QStringLiteral("c"));
    // Newest first: "c" is steps[0], "b" is steps[1] and "a" is steps[2].
    std::vector<HistoryStep> steps = history().steps();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_GT(steps[0].id, steps[1].id) << "newest first";

    // Undoing back to the second step undoes the two newest, in one transaction.
    EXPECT_TRUE(history().undo(steps[1].id).done);
    EXPECT_EQ(tableDump(file.path()), afterA);
    // Names the record to edit again, so the test does not depend on which one is current after an
    // undo.
    goTo(ann);
    editCurrent(Remark, QStringLiteral("d"));
    EXPECT_FALSE(history().nextRedo()) << "a new change ends what could be redone";
    steps = history().steps();
    // "a" and "d" are left; "b" and "c", which were undone, went with the new change.
    ASSERT_EQ(steps.size(), 2u);
    // The last in the list is the oldest step, so this undoes "d" and "a" together and reaches the
    // start.
    EXPECT_TRUE(history().undo(steps.back().id).done);
    EXPECT_EQ(tableDump(file.path()), start);
}

TEST_F(HistoryTest, LastsWhenTheFileIsClosedAndOpenedAgain)
{
    const QStringList before = tableDump(file.path());
    editCurrent(Remark, QStringLiteral("kept"));
    // The history has to come from the file itself now, as the one in use before is closed.
    CloseDB();
    open();
    const std::optional<HistoryStep> step = history().nextUndo();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->name, "Remarks of Ann Lee");
    EXPECT_TRUE(history().undo(step->id).done);
    EXPECT_EQ(tableDump(file.path()), before);
}

TEST_F(HistoryTest, RecordsAnotherProgramChangedAreNamedAndLeftAlone)
{
    // Gives each record a value of its own before the step under test, so that undoing the step
    // leads to "ours" and "ours too" and not to the values of the setup.
    editCurrent(Remark, QStringLiteral("ours"));
    goTo(bob);
    editCurrent(Remark, QStringLiteral("ours too"));
    goTo(ann);
    {
        // Joins the two edits below, of two different records, into one step.
        HistoryGesture one;
        editCurrent(Remark, QStringLiteral("both"));
        goTo(bob);
        editCurrent(Remark, QStringLiteral("both"));
    }
    // Another program changes Ann's remark after the step.
    file.exec(QStringLiteral("UPDATE Individual SET Remark = 'theirs' WHERE rowid = %1").arg(ann));
    const QStringList changedByOther = tableDump(file.path());
    const HistoryStep step = *history().nextUndo();

    // One record changed from outside holds back the whole step: Bob's remark is not undone
    // either, although nobody else touched it.
    const History::Outcome refused = history().undo(step.id);
    EXPECT_FALSE(refused.done);
    ASSERT_EQ(refused.changed.size(), 1u);
    EXPECT_EQ(refused.changed[0].name, "Ann Lee");
    EXPECT_EQ(tableDump(file.path()), changedByOther) << "nothing is undone blindly";
    // A refused step is not used up and stays the next to undo.
    EXPECT_EQ(history().nextUndo()->id, step.id);

    // With true, the records that still stand as the step left them are undone and the others
    // skipped: Ann keeps "theirs", Bob goes back to "ours too".
    const History::Outcome rest = history().undo(step.id, true);
    EXPECT_TRUE(rest.done);
    EXPECT_EQ(file.field(ann, Remark), "theirs");
    EXPECT_EQ(file.field(bob, Remark), "ours too");
}

TEST_F(HistoryTest, ARowAnotherProgramTookBackIsNotDeletedAgain)
{
    CreateIndividual(QStringLiteral("Cy Lee"));
    // The new record is current after its creation, so this is Cy's rowid. It is kept because the
    // undo takes the record away.
    const long long cy = IndividualSet->Bookmark();
    const HistoryStep added = *history().nextUndo();
    ASSERT_TRUE(history().undo(added.id).done);
    // Another program puts a record under the freed rowid: redoing the insert must not overwrite it.
    file.exec(QStringLiteral("INSERT INTO Individual (rowid, Name) VALUES (%1, 'Dee Lee')").arg(cy));
    const History::Outcome redo = history().redo(added.id);
    EXPECT_FALSE(redo.done);
    ASSERT_EQ(redo.changed.size(), 1u);
    // The outcome names the record that is in the way now, not the one the step would have added.
    EXPECT_EQ(redo.changed[0].name, "Dee Lee");
    EXPECT_EQ(file.field(cy, 0), "Dee Lee");
}

TEST_F(HistoryTest, AGestureIsOneStepAndOneInsideItIsAnother)
{
    {
        // Creating Cy and naming Cy as Ann's spouse become one step that covers two individuals.
        HistoryGesture addSpouse;
        CreateIndividual(QStringLiteral("Cy Lee"));
        goTo(ann);
        editCurrent(Spouse, QStringLiteral("Cy Lee"));
        {
            // A gesture inside another does not join it: its write becomes a step of its own,
            // between those of the outer one.
            HistoryGesture dialog;
            goTo(bob);
            editCurrent(Remark, QStringLiteral("inner"));
        }
        // After the inner step, the outer gesture's next write cannot join its older step.
        goTo(ann);
        editCurrent(Remark, QStringLiteral("outer"));
    }
    const std::vector<HistoryStep> steps = history().steps();
    // Newest first, so steps[2] is the outer gesture's first step, steps[1] the inner one, and
    // steps[0] the write made after the inner one ended.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[2].name, "Spouses of Ann Lee") << "the update names the step over the insert";
    EXPECT_EQ(steps[2].individuals, 2);
    EXPECT_EQ(steps[1].name, "Remarks of Bob Lee");
    EXPECT_EQ(steps[0].name, "Remarks of Ann Lee");
}

TEST_F(HistoryTest, TheOldestStepsGoBeyondTheBoundButNeverTheNewest)
{
    // The first bound is a number of steps, the second a size in bytes; here only the number is
    // lowered.
    history().setBounds(3, HistoryByteLimit);
    for (int i = 0; i < 5; ++i)
        editCurrent(Remark, QStringLiteral("write %1").arg(i));
    std::vector<HistoryStep> steps = history().steps();
    ASSERT_EQ(steps.size(), 3u);
    // The five writes got numbers in a row, so with the newest at n the three kept are n - 2 to n,
    // the writes 2, 3 and 4.
    EXPECT_EQ(steps.back().id, steps.front().id - 2);
    // A step beyond the bound is not undone, even when asked for by its number.
    const History::Outcome outcome = history().undo(steps.back().id - 1);
    EXPECT_TRUE(outcome.done);
    // The number asked for belongs to "write 1", the step before the oldest one kept. Undo stops
    // after taking back "write 2", and that leaves the remark at "write 1".
    EXPECT_EQ(file.field(ann, Remark), "write 1");
    EXPECT_FALSE(history().nextUndo());
    // Redoing up to the newest step brings back the three undone ones in one call.
    EXPECT_TRUE(history().redo(steps.front().id).done);
    EXPECT_EQ(file.field(ann, Remark), "write 4");
    for (int i = 0; i < 40; ++i)
        editCurrent(Remark, QStringLiteral("more %1").arg(i));
    EXPECT_EQ(history().steps().size(), 3u);
    // Steps past the bound may stay in the file for a while though steps() no longer lists them,
    // so this asks for fewer than 20 rows after more than 40 writes and not for exactly three.
    EXPECT_LT(SQLite::Database(file.path().toStdString()).execAndGet("SELECT count(*) FROM UndoStep").getInt(), 20)
        << "the steps beyond the bound leave the file";

    // With room for one byte any step is too big, which leaves the newest as the one exception.
    history().setBounds(3, 1);
    editCurrent(Remark, QStringLiteral("bigger than the bound"));
    steps = history().steps();
    ASSERT_EQ(steps.size(), 1u) << "the newest step stays whatever its size";
    SQLite::Database direct(file.path().toStdString());
    // The two tables hold one row together: the step that is left, with no changes remaining from
    // those dropped.
    EXPECT_EQ(direct.execAndGet("SELECT count(*) FROM UndoStep").getInt() +
                  direct.execAndGet("SELECT count(*) FROM UndoChange").getInt(),
              1)
        << "the changes went with their steps";
    EXPECT_TRUE(history().undo(steps[0].id).done);
    EXPECT_EQ(file.field(ann, Remark), "more 39");
}

TEST_F(HistoryTest, AWriteThatChangesNothingMakesNoStep)
{
    // Writes the value the remark already has. No lines were kept from an import either, so
    // ForgetKept finds nothing to remove.
    editCurrent(Remark, QStringLiteral("first"));
    ForgetKept(*FamilyDb);
    EXPECT_TRUE(history().steps().empty());
}

TEST_F(HistoryTest, AFailedWriteLeavesNoStep)
{
    editCurrent(Remark, QStringLiteral("kept"));
    const std::vector<HistoryStep> before = history().steps();
    // Another program holds the write lock: the change fails, and so does its step.
    SQLite::Database other(file.path().toStdString(), SQLite::OPEN_READWRITE);
    // Takes the write lock at once, before this connection has written anything, so the edit below
    // cannot get it.
    other.exec("BEGIN IMMEDIATE");
    EXPECT_THROW(editCurrent(Remark, QStringLiteral("lost")), StorageError);
    // Frees the lock again; the later edit would fail like the first if it were still held.
    other.exec("ROLLBACK");
    EXPECT_EQ(history().steps().size(), before.size());
    // The next write starts a step of its own and both undo.
    editCurrent(Remark, QStringLiteral("after"));
    EXPECT_EQ(history().steps().size(), before.size() + 1);
    // The last in the list is the step of "kept", so this undoes "after" and "kept" and arrives at
    // the remark of the setup.
    EXPECT_TRUE(history().undo(history().steps().back().id).done);
    EXPECT_EQ(file.field(ann, Remark), "first");
}

// A backup is the family as last committed: what another program has written but not committed is not
// in it, and what it committed is, also when its commits still sit in a write-ahead log.
TEST_F(HistoryTest, ABackupHoldsTheFamilyAsCommitted)
{
    // Opens the backup as a database by itself, so a copy that is damaged or incomplete fails
    // here. Gives Ann's remark, or an empty text when the backup has no such record.
    const auto remarkIn = [&](const QString& backup) {
        SQLite::Database copy(backup.toStdString(), SQLite::OPEN_READONLY);
        EXPECT_EQ(copy.execAndGet("PRAGMA integrity_check").getString(), "ok");
        SQLite::Statement remark(copy, "SELECT Remark FROM Individual WHERE rowid = ?");
        remark.bind(1, static_cast<int64_t>(ann));
        return remark.executeStep() ? remark.getColumn(0).getString() : std::string();
    };
    SQLite::Database other(file.path().toStdString(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN IMMEDIATE");
    other.exec("UPDATE Individual SET Remark = 'not committed'");
    // Taken while the other connection's transaction is still open. The commit comes only
    // afterwards, so the new remark must not be in this backup.
    const QString pending = WriteBackup(*FamilyDb);
    other.exec("COMMIT");
    EXPECT_EQ(remarkIn(pending), "first");

    // From here on a commit goes to the log beside the file first. A backup that copied the main
    // file alone could miss the remark written next.
    other.exec("PRAGMA journal_mode = WAL");
    other.exec("UPDATE Individual SET Remark = 'in the log'");
    const QString logged = WriteBackup(*FamilyDb);
    EXPECT_EQ(remarkIn(logged), "in the log");
}

} // namespace

namespace
{

// A Mend all large enough that its record for undo goes to the file in parts while it writes: every
// one of 100,000 records lists the next as a brother or sister, one-sided.
TEST_F(FamilyTest, AMendAllKeptInPartsIsUndoneToTheByteAndRedone)
{
    // Makes P0 to P99999, each naming the following one. P99999 names P100000, who has no record,
    // so 99,999 relations have a second record in which to be mended.
    file.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
                             "INSERT INTO Individual (Name, Sibling1) SELECT 'P' || i, 'P' || (i + 1) FROM n"));
    open();
    const QStringList before = tableDump(file.path());
    const std::optional<MendOutcome> mended = MendAll(*FamilyDb, QDate(2026, 6, 15), false, {}, nullptr, 0);
    ASSERT_TRUE(mended);
    EXPECT_EQ(mended->total, 99999);
    const QStringList after = tableDump(file.path());
    SQLite::Database direct(file.path().toStdString(), SQLite::OPEN_READONLY);
    // Shows that the case under test has come about: at least one part of the step's record was
    // written to UndoChange.
    EXPECT_GE(direct.execAndGet("SELECT count(*) FROM UndoChange").getInt(), 1);
    const std::optional<HistoryStep> step = history().nextUndo();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->name.toStdString(), "Mend all (99999 changes)");
    // P1 to P99999 each gain the one before them. P0 is named by nobody and does not change, hence
    // one fewer than there are records.
    EXPECT_EQ(step->individuals, 99999);
    // The parts must be put together again for this; the dump covers all the records, so a part
    // that was lost or applied wrongly would show.
    EXPECT_TRUE(history().undo(step->id).done);
    EXPECT_EQ(tableDump(file.path()), before);
    EXPECT_TRUE(history().redo(step->id).done);
    EXPECT_EQ(tableDump(file.path()), after);
}

} // namespace
