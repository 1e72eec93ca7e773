#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class Database;
namespace SQLite
{
class Statement;
} // namespace SQLite

// The names of the family in file (rowid) order, read by position a page at a time, so that a list of
// a million names costs no more to open than a list of ten. Opening reads only the first and the last
// rowid, so until the rows are counted, the count is the span of rowids, which is an upper bound. The
// first step of counting (countSome) counts the rows; when the file has as many rows as rowids, no
// rowid is missing and counting is done. Otherwise the later steps mark where the rows sit in file
// order, and past the last mark a position is read as if no rowid were missing there.
class NameRows
{
public:
    // Reads the first and the last rowid only.
    explicit NameRows(Database& db);
    ~NameRows();
    NameRows(const NameRows&) = delete;
    NameRows& operator=(const NameRows&) = delete;

    long long count() const { return m_count; }
    bool counted() const { return m_counted; }
    // Counts on by about `rows` rows; true once every position is exact.
    bool countSome(long long rows);
    // Whether the positions counted so far are the rowids' places without a gap (so nothing read
    // before needs reading again).
    bool gapless() const;

    // The names at positions [position, position + n), fewer at the end of the file.
    std::vector<QString> read(long long position, int n) const;
    // The first position from `from` on (then from the start again, when wrapping) whose name starts
    // with the prefix, letter case aside.
    std::optional<long long> findPrefix(const QString& prefix, long long from, bool wrap) const;

private:
    struct Mark {
        long long position;
        long long rowid;
    };
    // Where a position is read from: the rows from this rowid on, less the first `skip` of them.
    struct Place {
        long long rowid;
        long long skip;
        bool estimated;
    };
    // The first position taken as if no rowid were missing; count() when none is.
    long long estimatedFrom() const;
    Place place(long long position) const;
    // Whether no rowid is missing between the mark before `after` and the next one (or the end, once
    // counted): positions and rowids then go in step.
    bool gaplessBefore(std::vector<Mark>::const_iterator after) const;
    // The inverse of place(): the position read() shows the record at.
    long long positionOf(long long rowid) const;

    Database& m_db;
    std::vector<Mark> m_marks;
    // The last rowid when opened, and the number of rows once counted.
    long long m_last = 0;
    std::optional<long long> m_total;
    long long m_count = 0;
    bool m_counted = false;
    mutable std::unique_ptr<SQLite::Statement> m_page;
};

// Up to `limit` names of the family that start with the prefix, letter case aside as the picker's
// search leaves it, each once and in code-point order: completions for a typed name, read through the
// name index, so they take as long at a million names as at ten.
QStringList NameCompletions(Database& db, const QString& prefix, int limit);
