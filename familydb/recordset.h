#pragma once

#include "recordlayout.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace SQLite
{
class Database;
class Statement;
} // namespace SQLite

// One field's value: std::nullopt is Null, which is never the same as the empty text.
using FieldValue = std::optional<QString>;
// A bookmark names one record for as long as the file is open: its rowid.
using BookmarkValue = long long;

class Database;
class History;

// A cursor over every row of table Individual in rowid order, with at most one current record and at
// most one pending edit. Every Update and Delete is one SQLite transaction (or part of the Transaction
// scope open around it) and is durable when it returns.
class Recordset
{
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // The first record becomes current; on an empty set there is none, which is no failure.
    void MoveFirst();
    // The next record in rowid order; after Delete, the one that followed the deleted record.
    void MoveNext();
    // True once MoveNext went past the last record. Named Eof because EOF is a macro of the C library.
    bool Eof() const noexcept { return m_eof; }
    // The position test: false exactly when the record's position would be -1, that is when there is
    // no current record (none yet, the set is empty, moved past the end, or the record was deleted).
    bool HasCurrentRecord() const noexcept { return m_current.has_value(); }
    // The number of records in the file.
    long long RecordCount() const;

    // The first record, in rowid order, whose Name equals the text exactly; the text is bound as a value.
    // When it finds one, that record becomes current; otherwise NoMatch() is true and the current
    // record stays.
    void FindFirst(const QString& name);
    bool NoMatch() const noexcept { return m_noMatch; }

    // The pending edit: AddNew starts a new record with every field Null, Edit a copy of the current
    // record (starting over when one is pending); SetValue changes it, Update writes it, CancelUpdate
    // drops it, and so does moving to another record. After Update of an Edit the record stays current.
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate() noexcept;
    // Removes the current record, which leaves none current.
    void Delete();
    // Throws RecordChanged when the file no longer holds the current record as it was read. Update and
    // Delete make the same check inside their own transaction before they write.
    void Recheck();

    // The current record's bookmark; SetBookmark makes the record of a bookmark current again.
    BookmarkValue Bookmark() const;
    void SetBookmark(BookmarkValue bookmark);
    // The bookmark of the record last added or changed through this recordset.
    BookmarkValue LastModified() const;

    // The number of fields of table Individual: at least LayoutFieldCount.
    int FieldCount() const noexcept { return static_cast<int>(m_columns.size()); }
    // The current record, or the pending edit's buffer while one is open.
    FieldValue Value(int position) const;
    FieldValue Value(const QString& name) const;
    FieldValue Value(const NamedField& field) const { return Value(QLatin1String(field.name)); }
    // Needs a pending edit. The value is stored as given; a date goes into a date field through SetDate,
    // which stores its ISO text.
    void SetValue(int position, const FieldValue& value);
    void SetValue(const QString& name, const FieldValue& value);
    void SetValue(const NamedField& field, const FieldValue& value)
    {
        SetValue(QLatin1String(field.name), value);
    }
    // A date, or Null for none.
    void SetDate(int position, std::optional<QDate> date);
    void SetDate(const NamedField& field, std::optional<QDate> date)
    {
        SetDate(Position(QLatin1String(field.name)), date);
    }
    // The ordinal position of a field, its name compared without regard to case.
    int Position(const QString& name) const;
    // The name of the field at a position, as the table defines it.
    QString FieldName(int position) const;

    // Releases the recordset; afterwards every operation fails with ClosedObject.
    void Close() noexcept;
    bool IsOpen() const noexcept { return m_open; }

private:
    friend class Database;
    enum class Mode { None, Edit, AddNew };

    Recordset(Database& db, QStringList columns, std::unique_ptr<SQLite::Statement> selectRow);
    void setCurrent(std::optional<BookmarkValue> rowid);
    void moveTo(std::optional<BookmarkValue> rowid);
    // Steps m_selectRow to the first row from rowid `from` on and gives its rowid, the statement left on
    // that row for reading; none, the statement reset, past the last.
    std::optional<BookmarkValue> stepFrom(BookmarkValue from);
    void loadCurrent();
    // The check of Recheck, inside the caller's transaction when it has one.
    void verifyCurrent();
    // The current record is gone from the file: no current record, and MoveNext goes on from it.
    [[noreturn]] void currentGone();
    // The fields of the statement's row, from column `first` on, become the current record's.
    void readRow(SQLite::Statement& statement, int first);
    std::vector<int> changedFields() const;
    QStringList quotedNames(const std::vector<int>& fields) const;
    void bindFields(SQLite::Statement& statement, const std::vector<int>& fields) const;
    using StatementsByFields = std::map<std::vector<bool>, std::unique_ptr<SQLite::Statement>>;
    // The statement for the pending edit's set of changed fields, made by makeText from their quoted
    // names on first use, its parameters bound to their values.
    template <class MakeText>
    SQLite::Statement& prepared(StatementsByFields& statements, const std::vector<int>& changed,
                                MakeText makeText);
    // The pending edit written as a new row or into the current one; each gives the row's bookmark.
    BookmarkValue insertRecord(const std::vector<int>& changed);
    BookmarkValue updateRecord(const std::vector<int>& changed);
    void requireOpen() const;
    void requireCurrent() const;
    // The position of the field of that name, without regard to case; -1 when there is none.
    int findPosition(QStringView name) const noexcept;

    Database& m_db;
    QStringList m_columns;
    int m_namePosition = 0;
    // The rowid and every field of the first row from a rowid on: reading a record by its bookmark and
    // the first record take this one statement, prepared when the file opens.
    std::unique_ptr<SQLite::Statement> m_selectRow;
    std::unique_ptr<SQLite::Statement> m_selectNext;
    std::unique_ptr<SQLite::Statement> m_find;
    // Prepared inserts and updates by the set of fields written.
    StatementsByFields m_inserts;
    StatementsByFields m_updates;
    bool m_open = true;
    std::optional<BookmarkValue> m_current;
    std::vector<FieldValue> m_row;
    // After Delete there is no current record, but MoveNext goes on from where the deleted one stood.
    std::optional<BookmarkValue> m_deletedAt;
    bool m_eof = false;
    bool m_noMatch = false;
    Mode m_mode = Mode::None;
    std::vector<FieldValue> m_buffer;
    std::vector<bool> m_dirty;
    std::optional<BookmarkValue> m_lastModified;
};

// An open family file. Opening never creates a file; it checks that the file is an SQLite database
// whose table Individual has the family layout.
class Database
{
public:
    // Who uses the connection: any thread at any time, or one thread at a time as the caller sees to,
    // which spares SQLite a lock around each of its calls.
    enum class Threads { Any, OneAtATime };
    // Writable where the file allows it, or for reading only whatever it allows. A file whose permission
    // bits let no one write it opens for reading only either way, also for root.
    enum class Access { AsTheFileAllows, ReadOnly };
    static std::unique_ptr<Database> OpenDatabase(const QString& path, Threads threads = Threads::Any,
                                                  Access access = Access::AsTheFileAllows);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A recordset over table Individual, its first record current; fails with NotAFamilyFile when the
    // table is missing or lacks the family layout.
    std::unique_ptr<Recordset> OpenRecordset();
    // One statement without parameters, for the bulk work that has no recordset operation.
    void Execute(const char* statement);

    // Releases the file; afterwards every operation fails with ClosedObject.
    void Close() noexcept;
    bool IsOpen() const noexcept { return m_sql != nullptr; }
    // True when the file was opened for reading only, as asked or as its permissions or a read-only
    // medium allow: every write will be refused.
    bool ReadOnly() const noexcept;
    // The SQLite connection, for statements of the family operations that no recordset operation has.
    SQLite::Database& sql();
    // From now on every write transaction is recorded as a step of the file's history, so it can be
    // undone; the history is kept in the file. Needs an open file; gives the one history.
    History& KeepHistory();
    // None unless KeepHistory was called.
    History* history() noexcept { return m_history.get(); }
    // The name of the step the current or next write makes, where the history is kept.
    void NameStep(const QString& name);

private:
    friend class Transaction;
    Database() = default;
    bool inTransaction() const noexcept { return m_inTransaction; }
    // Only through a Transaction scope. A write begins IMMEDIATE, taking the file's write lock at once.
    void begin(bool write);
    void commit();
    void rollback() noexcept;
    void run(std::unique_ptr<SQLite::Statement>& statement, const char* text);
    std::unique_ptr<SQLite::Database> m_sql;
    std::unique_ptr<History> m_history;
    std::unique_ptr<SQLite::Statement> m_beginWrite;
    std::unique_ptr<SQLite::Statement> m_beginRead;
    std::unique_ptr<SQLite::Statement> m_commit;
    bool m_inTransaction = false;
};
