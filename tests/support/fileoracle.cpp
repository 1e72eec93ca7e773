/*
 * Opens the file read-only and makes two passes: SQLite's own integrity check, then one walk over
 * the records in rowid order that tests each rule by itself. Breaches are gathered as lines rather
 * than thrown, so one record can add several.
 */
#include "fileoracle.h"

#include "recordlayout.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace
{

struct Range {
    const char* relation;
    SlotRange range;
};
constexpr Range Ranges[] = {{"spouse", SpouseSlots}, {"child", ChildSlots}, {"sibling", SiblingSlots}};

} // namespace

QStringList fileOracle(const QString& path)
{
    SQLite::Database db(path.toUtf8().constData(), SQLite::OPEN_READONLY);
    QStringList faults;
    SQLite::Statement check(db, "PRAGMA integrity_check");
    while (check.executeStep()) {
        // A sound file answers with the single row "ok"; otherwise each row tells of a problem.
        if (check.getColumn(0).getString() != "ok")
            faults << QStringLiteral("integrity: ") + QString::fromStdString(check.getColumn(0).getString());
    }
    SQLite::Statement rows(db, "SELECT rowid, * FROM Individual ORDER BY rowid");
    while (rows.executeStep()) {
        const QString at = QStringLiteral("row %1: ").arg(rows.getColumn(0).getInt64());
        // The rowid comes first in the result, so position p is read from column p + 1.
        const auto isNull = [&](int position) { return rows.isColumnNull(position + 1); };
        const auto text = [&](int position) {
            return QString::fromStdString(rows.getColumn(position + 1).getString());
        };
        if (isNull(NameField.position)) faults << at + QStringLiteral("no Name");
        if (isNull(FatherPosition) != isNull(MotherPosition))
            faults << at + QStringLiteral("only one of Father and Mother");
        for (const int p : {FatherPosition, MotherPosition}) {
            if (!isNull(p) && text(p).trimmed().isEmpty()) faults << at + QStringLiteral("blank parent");
        }
        for (const Range& r : Ranges) {
            bool ended = false;
            // After the first Null slot each filled one is reported: with names in the first,
            // third and fourth slots, the third and fourth give a line each.
            for (int slot = r.range.base; slot <= r.range.last; ++slot) {
                if (isNull(slot)) {
                    ended = true;
                    continue;
                }
                if (ended) faults << at + QStringLiteral("%1 slot %2 after a gap").arg(QLatin1String(r.relation)).arg(slot);
                if (text(slot).trimmed().isEmpty())
                    faults << at + QStringLiteral("blank %1 slot %2").arg(QLatin1String(r.relation)).arg(slot);
            }
        }
        // Only dates without a spouse are a breach; a spouse without dates is not.
        for (int i = 0; i < SpouseSlots.capacity(); ++i) {
            if (isNull(SpouseSlots.base + i) &&
                (!isNull(periodStartPosition(i)) || !isNull(periodEndPosition(i))))
                faults << at + QStringLiteral("period beside no spouse %1").arg(i);
        }
    }
    return faults;
}
