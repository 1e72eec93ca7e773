/*
 * Drives the record engine on a real family file and compares what it reports with what the file
 * holds. A test usually adds rows through the fixture's file, calls open(), which leaves
 * IndividualSet on the first record, then moves, edits or deletes and reads the rows back through
 * file. Writing takes Edit, SetValue and Update in that order, and a move in between drops the
 * edit. The later tests cover values written by other tools, every code point, and files that are
 * moved, read-only or damaged.
 */
#include "codepoints.h"
#include "errors.h"
#include "fixture.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <SQLiteCpp/SQLiteCpp.h>
#include <functional>
#include <unistd.h>

namespace
{

// The kind of failure, by its type; the empty text when the action succeeds.
std::string errorKindOf(const std::function<void()>& action)
{
    // The first handler that matches wins, so the general EngineError has to stay last. Below it,
    // an "other: " result carries the message, which makes an unexpected kind readable in the
    // failed comparison.
    try {
        action();
    } catch (const NoCurrentRecord&) {
        return "NoCurrentRecord";
    } catch (const RecordChanged& e) {
        return e.gone() ? "RecordGone" : "RecordChanged";
    } catch (const NoSuchField&) {
        return "NoSuchField";
    } catch (const NoPendingEdit&) {
        return "NoPendingEdit";
    } catch (const EngineError& e) {
        return std::string("other: ") + e.what();
    }
    return {};
}

} // namespace

TEST_F(FamilyTest, WithoutACurrentRecordEveryRecordOperationRaisesNoCurrentRecord)
{
    open();
    Recordset& rs = *IndividualSet;
    // No row was added, so opening leaves no current record. The lambdas keep a reference to the
    // recordset and run only in the loop below, where one that fails does not stop the others.
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"Edit", [&] { rs.Edit(); }},         {"Value", [&] { rs.Value(0); }},
        {"Delete", [&] { rs.Delete(); }},     {"Bookmark", [&] { rs.Bookmark(); }},
        {"MoveNext", [&] { rs.MoveNext(); }},
    };
    for (const auto& [name, action] : actions)
        EXPECT_EQ(errorKindOf(action), "NoCurrentRecord") << name;
}

TEST_F(FamilyTest, MovingWalksRowidOrderToEof)
{
    for (const char* name : {"Ann", "Bob", "Cy"})
        file.addNamed(q(name));
    open();
    QStringList seen;
    for (IndividualSet->MoveFirst(); !IndividualSet->Eof(); IndividualSet->MoveNext())
        seen << currentName();
    EXPECT_EQ(seen, QStringList({q("Ann"), q("Bob"), q("Cy")}));
    EXPECT_FALSE(IndividualSet->HasCurrentRecord());
    // Running off the end is not final: MoveFirst makes a record current again. Positions count
    // from 0, so one step on from Ann gives 1.
    IndividualSet->MoveFirst();
    IndividualSet->MoveNext();
    EXPECT_EQ(positionInFile(), 1);
}

TEST_F(FamilyTest, MoveNextAfterDeleteReachesTheFollowingRecord)
{
    for (const char* name : {"Ann", "Bob", "Cy"})
        file.addNamed(q(name));
    open();
    IndividualSet->MoveNext();
    // Deleting Bob leaves the set on no record but keeps its place, so the next move lands on Cy,
    // not on the record after Cy. With Cy, the last one, deleted as well, the same move ends at
    // Eof.
    IndividualSet->Delete();
    EXPECT_FALSE(IndividualSet->HasCurrentRecord());
    IndividualSet->MoveNext();
    EXPECT_EQ(currentName(), q("Cy"));
    IndividualSet->Delete();
    IndividualSet->MoveNext();
    EXPECT_TRUE(IndividualSet->Eof());
    IndividualSet->MoveFirst();
    EXPECT_EQ(currentName(), q("Ann"));
    EXPECT_EQ(file.count(), 1);
}

TEST_F(FamilyTest, NullAndTheEmptyTextStayApart)
{
    // Field 3 is BornPlace and holds an empty text; field 5 is DeadPlace and holds Null. The edit
    // below swaps the two, so each direction of the change is written once.
    const long long ann = file.addRow({{0, q("Ann")}, {3, q("")}, {5, std::nullopt}});
    open();
    EXPECT_EQ(IndividualSet->Value(q("BornPlace")), FieldValue(q("")));
    EXPECT_EQ(IndividualSet->Value(q("DeadPlace")), FieldValue());
    IndividualSet->Edit();
    IndividualSet->SetValue(q("BornPlace"), std::nullopt);
    IndividualSet->SetValue(q("DeadPlace"), q(""));
    IndividualSet->SetValue(q("Remark"), q("  "));
    IndividualSet->Update();
    EXPECT_EQ(file.field(ann, 3), FieldValue());
    EXPECT_EQ(file.field(ann, 5), FieldValue(q("")));
    EXPECT_EQ(file.field(ann, 6), FieldValue(q("  "))) << "texts are stored untrimmed";
    // The set shows the new value right after Update, without a move or a reopening.
    EXPECT_EQ(IndividualSet->Value(5), FieldValue(q("")));
}

TEST_F(FamilyTest, AnUpdateIsInTheFileWhenItReturns)
{
    const long long ann = file.addNamed(q("Ann"));
    open();
    IndividualSet->Edit();
    IndividualSet->SetDate(BirthDayField, QDate(1950, 3, 7));
    IndividualSet->SetValue(12, q("Second spouse"));
    IndividualSet->Update();
    // Another connection sees it at once: it was committed, not held in a transaction.
    EXPECT_EQ(file.field(ann, 2), FieldValue(q("1950-03-07")));
    EXPECT_EQ(file.field(ann, 12), FieldValue(q("Second spouse")));
    // Closing and opening again rules out that the value is served from what the set kept in
    // memory.
    CloseDB();
    open();
    EXPECT_EQ(IndividualSet->Value(q("BirthDay")), FieldValue(q("1950-03-07")));
}

TEST_F(FamilyTest, PendingEditsStartOverAndAreDroppedByAMove)
{
    const long long ann = file.addRow({{0, q("Ann")}, {1, q("Female")}});
    file.addNamed(q("Bob"));
    open();
    IndividualSet->Edit();
    IndividualSet->SetValue(q("Sex"), q("typed but refused"));
    // A second Edit without an Update throws away what was set since the first, so Value gives the
    // file's text again.
    IndividualSet->Edit();
    EXPECT_EQ(IndividualSet->Value(q("Sex")), FieldValue(q("Female"))) << "Edit again starts over";
    IndividualSet->SetValue(q("Sex"), q("abandoned"));
    // Moving on with an edit pending raises nothing and writes nothing; the text is simply lost.
    IndividualSet->MoveNext();
    EXPECT_EQ(file.field(ann, 1), FieldValue(q("Female")));
    // Nothing is pending any more: neither a write nor an Update has an edit to go to.
    EXPECT_EQ(errorKindOf([] { IndividualSet->Update(); }), "NoPendingEdit");
    EXPECT_EQ(errorKindOf([] { IndividualSet->SetValue(1, q("x")); }), "NoPendingEdit");
}

TEST_F(FamilyTest, BookmarksReturnToARecord)
{
    file.addNamed(q("Ann"));
    const long long bob = file.addNamed(q("Bob"));
    open();
    IndividualSet->MoveNext();
    const BookmarkValue mark = IndividualSet->Bookmark();
    // A bookmark is the record's rowid, which is why it can be compared with what addNamed
    // returned.
    EXPECT_EQ(mark, bob);
    IndividualSet->MoveFirst();
    IndividualSet->SetBookmark(mark);
    EXPECT_EQ(currentName(), q("Bob"));
    IndividualSet->Delete();
    // Going to a deleted record raises RecordChanged with gone() true, which errorKindOf reports
    // as "RecordGone".
    EXPECT_EQ(errorKindOf([&] { IndividualSet->SetBookmark(mark); }), "RecordGone");
}

TEST_F(FamilyTest, FieldsByNameAndByPositionAreTheSame)
{
    file.addRow({{0, q("Ann")}, {7, q("Dad")}, {8, q("Mum")}, {57, q("Last sibling")}});
    open();
    EXPECT_EQ(IndividualSet->Value(q("Father")), IndividualSet->Value(7));
    EXPECT_EQ(IndividualSet->Value(q("mother")), FieldValue(q("Mum"))) << "field names ignore case";
    EXPECT_EQ(IndividualSet->Value(57), FieldValue(q("Last sibling")));
    // Positions run from 0 to LayoutFieldCount - 1, so the count itself is the first one out of
    // range.
    EXPECT_EQ(errorKindOf([] { IndividualSet->Value(LayoutFieldCount); }), "NoSuchField");
    EXPECT_EQ(errorKindOf([] { IndividualSet->Value(q("Nickname")); }), "NoSuchField");
}

// The check before a write compares the file's row with the record as it was read; a value another
// tool stored in a form of its own must read the same both times, or the record could never be written.
TEST_F(FamilyTest, ValuesStoredByOtherToolsDoNotMakeTheRecordLookChanged)
{
    // SQL expressions put into the statement as they stand: two texts whose bytes are not valid
    // UTF-8, a blob, an integer, a real number and a text of blanks only.
    for (const char* stored : {"CAST(X'4A6F73E9' AS TEXT)", "CAST(X'C080EDA080F4908080E282' AS TEXT)",
                               "X'00FF41'", "42", "1.5e300", "'  '"}) {
        SCOPED_TRACE(stored);
        const long long ann = file.addNamed(q("Ann"));
        file.exec(QStringLiteral("UPDATE Individual SET Remark = %1 WHERE rowid = %2").arg(QString::fromLatin1(stored)).arg(ann));
        open();
        IndividualSet->Edit();
        // The edit touches another field than Remark, so the odd value matters only in the
        // comparison that Update makes before it writes.
        IndividualSet->SetValue(q("BornPlace"), q("Leeds"));
        EXPECT_EQ(errorKindOf([] { IndividualSet->Update(); }), "");
        EXPECT_EQ(file.field(ann, 3), FieldValue(q("Leeds")));
        CloseDB();
        // The next pass needs its own row to be the first record when it opens the file.
        file.exec(QStringLiteral("DELETE FROM Individual"));
    }
}

// Every code point at several places in every field, as the program itself stored them: each record
// reads as unchanged before a write, and a record holding U+00C3 with more after it can be saved.
TEST_F(FamilyTest, EveryCodePointInEveryFieldReadsAsStored)
{
    const std::vector<QString> texts = EveryCodePoint(32);
    std::vector<long long> rowids;
    {
        SQLite::Database db(file.path().toStdString(), SQLite::OPEN_READWRITE);
        // One transaction around all the inserts spares a commit for each row.
        SQLite::Transaction all(db);
        SQLite::Statement insert(db, QStringLiteral("INSERT INTO Individual VALUES (?%1)")
                                         .arg(QStringLiteral(", ?").repeated(LayoutFieldCount - 1))
                                         .toStdString());
        // Each record takes the next LayoutFieldCount texts, one for each field. The modulo fills
        // up the last record from the start of the list when the texts run out.
        for (size_t at = 0; at < texts.size(); at += LayoutFieldCount) {
            for (int k = 0; k < LayoutFieldCount; ++k)
                insert.bind(k + 1, texts[(at + static_cast<size_t>(k)) % texts.size()].toStdString());
            insert.exec();
            // A statement has to be reset before new values can be bound to it.
            insert.reset();
            rowids.push_back(db.getLastInsertRowid());
        }
        // Without the commit the transaction would roll back at the end of the block. The block
        // also closes this connection before the family is opened.
        all.commit();
    }
    open();
    for (const long long rowid : rowids) {
        goTo(rowid);
        // Recheck compares the current record with the file's row without writing. The first
        // mismatch ends the test, and the message gives the start of the name as hex bytes, since
        // the characters themselves may not print.
        ASSERT_EQ(errorKindOf([] { IndividualSet->Recheck(); }), "")
            << "record " << rowid << ": " << currentName().left(4).toUtf8().toHex(' ').toStdString();
    }

    const QString joao = q("JO\xC3\x83O DA SILVA SANTOS");
    // The literal is split because a hex escape takes in every hex digit that follows, and the E
    // of the name would be read as part of it.
    const QString maria = q("MARIA GUIMAR\xC3\x83" "ES DE SOUZA");
    const long long saved = file.addRow({{0, joao}, {11, maria}});
    goTo(saved);
    IndividualSet->Edit();
    IndividualSet->SetValue(q("BornPlace"), q("S\xC3\xA3o Paulo"));
    EXPECT_EQ(errorKindOf([] { IndividualSet->Update(); }), "");
    EXPECT_EQ(file.field(saved, 3), FieldValue(q("S\xC3\xA3o Paulo")));
}

// A file renamed or deleted under the open family is refused as such, not as a read-only file.
TEST_F(FamilyTest, AFileMovedOrDeletedWhileOpenSaysSo)
{
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "moved");
        file.addNamed(q("Ann"));
        open();
        const QString moved = file.path() + q(".moved");
        // The engine still has the file open when its name goes away, so it is left to Update to
        // notice.
        ASSERT_TRUE(deleted ? QFile::remove(file.path()) : QFile::rename(file.path(), moved));
        IndividualSet->Edit();
        IndividualSet->SetValue(q("BornPlace"), q("York"));
        try {
            IndividualSet->Update();
            // ADD_FAILURE goes on where FAIL would return, so the file is still put back for the
            // next pass.
            ADD_FAILURE() << "the write was reported as done";
        } catch (const StorageError& e) {
            EXPECT_TRUE(
                e.description().startsWith(q("The family file was moved or deleted after it was opened")))
                << e.description().toStdString();
        }
        // The family is closed before a file is put back under the old name: the moved one itself,
        // or a fresh copy of the empty family after a deletion.
        CloseDB();
        if (!deleted)
            ASSERT_TRUE(QFile::rename(moved, file.path()));
        else
            ASSERT_TRUE(QFile::copy(emptyFamilyFile(), file.path()));
        // A copy takes over the permissions of its source, so the owner's right to write is set
        // before the DELETE needs it.
        QFile::setPermissions(file.path(), QFile::ReadOwner | QFile::WriteOwner);
        file.exec(q("DELETE FROM Individual"));
    }
}

TEST_F(FamilyTest, AReadOnlyFileRefusesWritesAndKeepsItsContents)
{
    const long long ann = file.addRow({{0, q("Ann")}, {3, q("Leeds")}});
    // Root may write any file it can read, but not an immutable one.
    const bool root = ::geteuid() == 0;
    // Only root gets as far as running chattr. A result other than 0, which includes a chattr that
    // cannot be started, skips the test.
    if (root && QProcess::execute(q("chattr"), {q("+i"), file.path()}) != 0)
        GTEST_SKIP() << "cannot make the file read-only for root here";
    QFile::setPermissions(file.path(), QFile::ReadOwner);
    // Runs on every way out of the test, also when FAIL returns early; an immutable file could not
    // be deleted afterwards.
    const auto undo = qScopeGuard([&] {
        if (root) QProcess::execute(q("chattr"), {q("-i"), file.path()});
    });
    open();
    IndividualSet->Edit();
    IndividualSet->SetValue(q("BornPlace"), q("York"));
    try {
        IndividualSet->Update();
        FAIL() << "the write was reported as done";
    } catch (const StorageError& e) {
        EXPECT_TRUE(e.description().contains(q("read-only"))) << e.description().toStdString();
    }
    // The refused text does not linger in the set: Value is back to Leeds, not York.
    EXPECT_EQ(IndividualSet->Value(q("BornPlace")), FieldValue(q("Leeds"))) << "shows what the file holds";
    EXPECT_EQ(file.field(ann, 3), FieldValue(q("Leeds")));
}

TEST_F(FamilyTest, ADamagedPageIsAStorageErrorNotACrash)
{
    // 2000 rows with a remark of 200 characters each come to over 400,000 bytes, enough to spread
    // the table over many pages, so that the damage below falls on its data.
    file.exec(q("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                "INSERT INTO Individual (Name, Remark) SELECT 'Person ' || i, printf('%.200c', 'r') FROM n"));
    {
        // The block closes the file, and so flushes the damage to it, before the engine opens it.
        QFile f(file.path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        // Scribble over the second half of the file, leaving the header and the first pages intact.
        for (qint64 at = size / 2; at < size; at += 4096) {
            f.seek(at + 100);
            f.write(QByteArray(64, '\xA5'));
        }
    }
    if (!OpenDB(file.path())) return; // refusing the file outright is also sound
    int code = 0;
    try {
        // Reading every field of every record makes the walk reach the damaged half. If it got to
        // the end without an error, code would stay 0 and the last check would fail.
        for (IndividualSet->MoveFirst(); !IndividualSet->Eof(); IndividualSet->MoveNext())
            for (int i = 0; i < IndividualSet->FieldCount(); ++i)
                IndividualSet->Value(i);
    } catch (const StorageError& e) {
        // SQLite's extended codes keep the primary code in the low byte: 779, for a corrupt index,
        // is 3 * 256 + 11 and gives 11 here.
        code = e.sqliteCode() & 0xff;
        EXPECT_TRUE(e.description().contains(q("damaged"))) << e.description().toStdString();
    }
    EXPECT_EQ(code, 11) << "SQLITE_CORRUPT";
}
