/*
 * Keeps the GedcomKept rows in step when individuals are deleted or renamed. Each editing function
 * first asks HasKeptTable and returns when the table is absent, since preparing a statement on a
 * missing table would fail. None opens a transaction of its own.
 */
#include "gedcomkept.h"

#include "recordset.h"
#include "storage.h"

#include <SQLiteCpp/SQLiteCpp.h>

bool HasKeptTable(Database& db)
{
    return storage([&] {
        SQLite::Statement table(db.sql(),
                                "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'GedcomKept'");
        return table.executeStep();
    });
}

void ForgetKept(Database& db, std::optional<long long> rowid)
{
    if (!HasKeptTable(db)) return;
    storage([&] {
        // This also takes the rows whose Individual is Null, which no comparison with = would
        // match.
        if (!rowid) return db.sql().exec("DELETE FROM GedcomKept");
        SQLite::Statement forget(db.sql(), "DELETE FROM GedcomKept WHERE Individual = ?");
        forget.bind(1, static_cast<int64_t>(*rowid));
        return forget.exec();
    });
}

void RenameKeptPartner(Database& db, const std::string& from, const std::string& to,
                       const std::vector<long long>* onlyIn)
{
    // A null onlyIn renames in every row, an empty one in none.
    if ((onlyIn && onlyIn->empty()) || !HasKeptTable(db)) return;
    storage([&] {
        std::string sql = "UPDATE GedcomKept SET Partner = ?2 WHERE Partner = ?1";
        if (onlyIn) {
            sql += " AND Individual IN (";
            // Each plain ? is numbered on from ?2, so two rowids become parameters 3 and 4, hence
            // the i + 3 when binding.
            for (std::size_t i = 0; i < onlyIn->size(); ++i)
                sql += (i ? ",?" : "?");
            sql += ")";
        }
        SQLite::Statement rename(db.sql(), sql);
        rename.bind(1, from);
        rename.bind(2, to);
        if (onlyIn) {
            for (std::size_t i = 0; i < onlyIn->size(); ++i)
                rename.bind(static_cast<int>(i) + 3, static_cast<int64_t>((*onlyIn)[i]));
        }
        return rename.exec();
    });
}

void RenameInKeptRemark(Database& db, long long rowid, const std::function<QString(const QString&)>& rewrite)
{
    if (!HasKeptTable(db)) return;
    storage([&] {
        SQLite::Statement select(db.sql(),
                                 "SELECT rowid, Remark, Added FROM GedcomKept WHERE Individual = ? AND "
                                 "(Remark IS NOT NULL OR Added IS NOT NULL)");
        select.bind(1, static_cast<int64_t>(rowid));
        SQLite::Statement update(db.sql(), "UPDATE GedcomKept SET Remark = ?, Added = ? WHERE rowid = ?");
        while (select.executeStep()) {
            // Columns 1 and 2 of the select are also parameters 1 and 2 of the update; a Null
            // stays Null and never reaches rewrite.
            for (int column = 1; column <= 2; ++column) {
                if (select.isColumnNull(column))
                    update.bind(column);
                else
                    update.bind(
                        column,
                        rewrite(QString::fromStdString(select.getColumn(column).getString())).toStdString());
            }
            update.bind(3, select.getColumn(0).getInt64());
            update.exec();
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            update.reset();
        }
        return 0;
    });
}
