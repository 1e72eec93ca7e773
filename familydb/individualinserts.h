#pragma once

#include "recordset.h"

#include <QString>
#include <SQLiteCpp/Statement.h>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Adds rows to table Individual for bulk work (an import), inside the caller's transaction, each as
// AddNew and Update would write it: the fields set are written as given and the others left to the
// table (Null, or a default the table gives). A date field is given its stored form, IsoDate's text.
// Throws StorageError.
class IndividualInserts
{
public:
    // The layout is the recordset's, over the same file.
    IndividualInserts(Database& db, const Recordset& layout);
    ~IndividualInserts();
    IndividualInserts(const IndividualInserts&) = delete;
    IndividualInserts& operator=(const IndividualInserts&) = delete;

    // A field of the row being made, by ordinal position below LayoutFieldCount.
    void set(int position, const FieldValue& value);
    void set(int position, const QString& text);
    // Writes the row being made and gives its bookmark; the next row starts with no field set.
    BookmarkValue insert();

private:
    // A statement with the positions whose parameter holds a text from the row before.
    struct Prepared {
        Prepared(SQLite::Database& db, const std::string& sql) : statement(db, sql) {}
        SQLite::Statement statement;
        std::uint64_t texts = 0;
    };
    Prepared& statement(std::uint64_t fields);

    Database& m_db;
    std::vector<QString> m_names; // quoted
    std::uint64_t m_set = 0;      // one bit for each position set
    std::uint64_t m_null = 0;     // the positions among them set to Null
    // The fields written as Null when they are not set. Where no field has a default value or is
    // generated that is every field, and one statement then serves every row, as fast as a statement
    // for each set of fields would.
    std::uint64_t m_alwaysWritten = 0;
    // The UTF-8 of each field set, held until the row is written. Each string is kept from row to row,
    // so that its memory is allocated only once.
    std::vector<std::string> m_texts;
    std::unordered_map<std::uint64_t, Prepared> m_statements;
};
