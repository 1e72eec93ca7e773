#pragma once

#include <QHash>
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

// A cursor over every row of table Individual in rowid order, with at most one current record and at
// most one pending edit -- the behaviour the family operations rely on. Every Update is one
// SQLite transaction (or part of the one that Database::BeginTrans opened) and is durable when it returns.
class Recordset
{
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    void MoveFirst();
    void MoveNext();
    // Named Eof because EOF is a macro of the C library.
    bool Eof() const noexcept { return m_eof; }
    // The record's place in rowid order, counted from 0; -1 exactly when there is no current record.
    long long AbsolutePosition() const;
    // AbsolutePosition() != -1 without counting rows.
    bool HasCurrentRecord() const noexcept { return m_current.has_value(); }
    long long RecordCount() const;

    // The first record, in rowid order, whose Name equals the text exactly; the text is bound as a value.
    void FindFirst(const QString& name);
    bool NoMatch() const noexcept { return m_noMatch; }

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate() noexcept;
    bool EditPending() const noexcept { return m_mode != Mode::None; }
    void Delete();

    BookmarkValue Bookmark() const;
    void SetBookmark(BookmarkValue bookmark);
    BookmarkValue LastModified() const;

    int FieldCount() const noexcept { return static_cast<int>(m_columns.size()); }
    // The current record, or the pending edit's buffer while one is open.
    FieldValue Value(int position) const;
    FieldValue Value(const QString& name) const;
    // Needs a pending edit. A text that passes the date test is stored in a date field as its ISO date.
    void SetValue(int position, const FieldValue& value);
    void SetValue(const QString& name, const FieldValue& value);
    int Position(const QString& name) const;

    void Close() noexcept;
    bool IsOpen() const noexcept { return m_open; }

private:
    friend class Database;
    enum class Mode { None, Edit, AddNew };

    Recordset(Database& db, QStringList columns, std::unique_ptr<SQLite::Statement> selectRow);
    void setCurrent(std::optional<BookmarkValue> rowid);
    void moveTo(std::optional<BookmarkValue> rowid);
    void loadCurrent();
    // The fields of the statement's row, from column `first` on, become the current record's.
    void readRow(SQLite::Statement& statement, int first);
    void requireOpen() const;
    void requireCurrent() const;
    bool isDateField(int position) const;

    Database& m_db;
    QStringList m_columns;
    QStringList m_quotedColumns;     // as they go into statements
    QHash<QString, int> m_positions; // lower-case name -> position
    std::vector<bool> m_dateField;
    std::unique_ptr<SQLite::Statement> m_selectRow;
    std::unique_ptr<SQLite::Statement> m_selectFirst;
    std::unique_ptr<SQLite::Statement> m_selectNext;
    std::unique_ptr<SQLite::Statement> m_find;
    // Prepared inserts by the set of fields written, so bulk work such as an import parses each once.
    std::map<std::vector<bool>, std::unique_ptr<SQLite::Statement>> m_inserts;
    QString m_columnList;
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
    static std::unique_ptr<Database> OpenDatabase(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::unique_ptr<Recordset> OpenRecordset(const QString& table);
    void Execute(const char* statement);
    // Several writes as one transaction, for bulk work such as an import.
    void BeginTrans();
    void CommitTrans();
    void Rollback() noexcept;

    void Close() noexcept;
    bool IsOpen() const noexcept { return m_sql != nullptr; }
    // True when the file could be opened for reading only, as its permissions or a read-only medium
    // allow: every write will be refused.
    bool ReadOnly() const noexcept;
    bool inTransaction() const noexcept { return m_inTransaction; }
    SQLite::Database& sql();

private:
    Database() = default;
    std::unique_ptr<SQLite::Database> m_sql;
    bool m_inTransaction = false;
};
