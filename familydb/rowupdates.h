#pragma once

// Inside the engine only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

class Database;
struct sqlite3_stmt;

// Updates of some columns of one row of table Individual at a time, with a statement prepared once for
// each set of columns: a writer that sets a few columns of each of a million rows prepares a few.
class RowUpdates
{
public:
    explicit RowUpdates(Database& db);
    ~RowUpdates();
    RowUpdates(const RowUpdates&) = delete;
    RowUpdates& operator=(const RowUpdates&) = delete;

    // Sets the columns (bits by position) of the row to the values, one for each column in position
    // order, nullopt for Null. The texts are not copied; the history reads only these columns.
    void write(long long rowid, std::uint64_t columns, const std::optional<std::string_view>* values);

private:
    struct Finalize {
        void operator()(sqlite3_stmt* s) const;
    };
    Database& m_db;
    std::unordered_map<std::uint64_t, std::unique_ptr<sqlite3_stmt, Finalize>> m_updates;
};
