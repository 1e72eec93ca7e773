/*
 * Turns a file into lines of text that can be compared, through SQLite's C interface. It first
 * collects the table names in name order, then walks each table in rowid order, so the order of
 * the lines does not hang on how the file is laid out. valueText renders each value in a form that
 * loses nothing.
 */
#include "tabledump.h"

#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

QString valueText(sqlite3_stmt* s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_NULL:
        return QStringLiteral("null");
    case SQLITE_INTEGER:
        return QStringLiteral("int:%1").arg(sqlite3_column_int64(s, i));
    // The bytes are shown as they lie in memory, since decimal digits could round two values to
    // the same text. On a little-endian machine 1.0 gives 000000000000f03f.
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(s, i);
        return QStringLiteral("real:") +
               QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(&d), sizeof d).toHex());
    }
    // Hex also keeps a "|" or a line break inside a text from looking like a separator: "a|b"
    // becomes 617c62.
    case SQLITE_TEXT:
        return QStringLiteral("text:") +
               QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                              sqlite3_column_bytes(s, i))
                                       .toHex());
    default:
        return QStringLiteral("blob:") +
               QString::fromLatin1(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)),
                                              sqlite3_column_bytes(s, i))
                                       .toHex());
    }
}

} // namespace

QStringList tableDump(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it has to be closed too.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path.toStdString());
    }
    QStringList lines;
    // The names are copied out before the rows are read, because the same statement pointer then
    // serves each table in turn.
    std::vector<std::string> tables;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                       "AND name NOT IN ('UndoStep', 'UndoChange') ORDER BY name",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    for (const std::string& table : tables) {
        const std::string sql = "SELECT rowid, * FROM \"" + table + "\" ORDER BY rowid";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList line{QString::fromStdString(table)};
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                line << valueText(s, i);
            lines << line.join(QLatin1Char('|'));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return lines;
}
