#pragma once

#include "recordset.h"

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Every row of table Individual in rowid order through one statement, for bulk work that reads a whole
// file (an export): no cursor, no pending edit, and only the fields asked for. Fields are addressed by
// ordinal position as a Recordset's are. Throws StorageError.
class IndividualRows
{
public:
    // The fields of the given positions, the layout the recordset's over the same file, read in the
    // caller's transaction.
    IndividualRows(Database& db, const Recordset& layout, const std::vector<int>& positions);
    ~IndividualRows();
    IndividualRows(const IndividualRows&) = delete;
    IndividualRows& operator=(const IndividualRows&) = delete;

    // The next row, the first at the start; false past the last.
    bool next();
    BookmarkValue bookmark() const;
    // The k-th of the fields asked for, counted from 0.
    FieldValue value(int k) const;
    // The same as SQLite holds it, in UTF-8, valid until the next row; nothing for Null.
    std::optional<QByteArrayView> text(int k) const;

private:
    struct Finalize {
        void operator()(sqlite3_stmt* s) const;
    };
    // Read straight through SQLite: a whole file's columns, each through a column object of its own,
    // cost a good part of an export.
    std::unique_ptr<sqlite3_stmt, Finalize> m_select;
    sqlite3* m_db;
    std::optional<BookmarkValue> m_last;
};

// The lowest and the highest rowid of table Individual (0 and 0 when it is empty), read from the two ends
// of the table: SQLite reads min() and max() together from every row.
std::pair<long long, long long> RowidRange(Database& db);
