#pragma once

#include <QString>
#include <sqlite3.h>

// What the recording and the applying of changesets share of SQLite's changeset format.
namespace changesetformat
{

// The value types of the format.
enum : char { Undefined = 0, Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

// A text value as a QString; any other value, or none, as the empty text.
inline QString textOf(sqlite3_value* value)
{
    if (!value || sqlite3_value_type(value) != SQLITE_TEXT) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

// Table names compare as SQLite compares them, ignoring case.
inline bool isIndividualTable(const char* table)
{
    return sqlite3_stricmp(table, "Individual") == 0;
}

} // namespace changesetformat
