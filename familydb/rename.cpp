#include "rename.h"

#include "gedcomkept.h"
#include "relations.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace
{

std::string text(const QString& s)
{
    return s.toStdString();
}

// Father, Mother and the name slots of every relation, as the file calls them.
QStringList relationColumns(Database& db)
{
    const QStringList all = ColumnNames(db);
    QStringList columns{quoted(all[FatherPosition]), quoted(all[MotherPosition])};
    for (const Relation relation : {Relation::Spouses, Relation::Children, Relation::Siblings}) {
        for (int slot = slotRange(relation).base; slot <= slotRange(relation).last; ++slot)
            columns << quoted(all[slot]);
    }
    return columns;
}

// Whether a record names ?1 as a parent or relative. A relation is read up to its first Null slot, as
// everywhere, so the test of a relation stops there too: most slots are Null, and a family of a million
// people is then tested in about two thirds of the time.
QString mentionTest(Database& db)
{
    const QStringList all = ColumnNames(db);
    QStringList tests{quoted(all[FatherPosition]) + QStringLiteral(" = ?1"),
                      quoted(all[MotherPosition]) + QStringLiteral(" = ?1")};
    for (const Relation relation : {Relation::Spouses, Relation::Children, Relation::Siblings}) {
        const SlotRange range = slotRange(relation);
        QString test = quoted(all[range.last]) + QStringLiteral(" = ?1");
        for (int slot = range.last - 1; slot >= range.base; --slot)
            test = QStringLiteral("(%1 IS NOT NULL AND (%1 = ?1 OR %2))").arg(quoted(all[slot]), test);
        tests << test;
    }
    return tests.join(QStringLiteral(" OR "));
}

std::optional<QString> nameOf(Database& db, long long rowid)
{
    SQLite::Statement select(db.sql(), "SELECT Name FROM Individual WHERE rowid = ?");
    select.bind(1, static_cast<int64_t>(rowid));
    if (!select.executeStep()) return std::nullopt;
    return QString::fromStdString(select.getColumn(0).getString());
}

// The first record of the name, as moving to the name reaches it.
std::optional<long long> firstBearer(Database& db, const QString& name)
{
    SQLite::Statement select(db.sql(), "SELECT rowid FROM Individual WHERE Name = ? ORDER BY rowid LIMIT 1");
    select.bind(1, text(name));
    if (!select.executeStep()) return std::nullopt;
    return select.getColumn(0).getInt64();
}

long long bearers(Database& db, const QString& name)
{
    SQLite::Statement count(db.sql(), "SELECT count(*) FROM Individual WHERE Name = ?");
    count.bind(1, text(name));
    count.executeStep();
    return count.getColumn(0).getInt64();
}

// The records that the record lists as relatives, each reached as moving to its name would.
std::vector<long long> relativesOf(Database& db, long long rowid)
{
    SQLite::Statement select(db.sql(), QStringLiteral("SELECT %1 FROM Individual WHERE rowid = ?")
                                           .arg(relationColumns(db).join(u','))
                                           .toStdString());
    select.bind(1, static_cast<int64_t>(rowid));
    std::vector<long long> relatives;
    if (!select.executeStep()) return relatives;
    for (int i = 0; i < select.getColumnCount(); ++i) {
        if (select.isColumnNull(i)) continue;
        if (const auto bearer = firstBearer(db, QString::fromStdString(select.getColumn(i).getString())))
            relatives.push_back(*bearer);
    }
    return relatives;
}

} // namespace

QStringList ColumnNames(Database& db)
{
    return storage([&] {
        SQLite::Statement all(db.sql(), "SELECT * FROM Individual LIMIT 0");
        QStringList names;
        for (int i = 0; i < all.getColumnCount(); ++i)
            names << QString::fromUtf8(all.getColumnName(i));
        return names;
    });
}

RenameRefusal CheckRename(Database& db, long long rowid, const QString& newName)
{
    const QString name = newName.trimmed();
    if (name.isEmpty()) return RenameRefusal::Empty;
    return storage([&] {
        SQLite::Statement other(db.sql(), "SELECT 1 FROM Individual WHERE Name = ? AND rowid <> ? LIMIT 1");
        other.bind(1, text(name));
        other.bind(2, static_cast<int64_t>(rowid));
        return other.executeStep() ? RenameRefusal::Taken : RenameRefusal::None;
    });
}

int ReplaceName(Database& db, const QString& from, const QString& to, const std::vector<long long>* onlyIn,
                const std::function<void(int)>& progress)
{
    if (onlyIn && onlyIn->empty()) return 0;
    // The whole family is one scan; in parts of rowids, so that a large family can show how far it is.
    constexpr long long Part = 1 << 17;
    return storage([&] {
        const QStringList columns = relationColumns(db);
        QStringList sets;
        for (const QString& c : columns)
            sets << QStringLiteral("%1 = CASE %1 WHEN ?1 THEN ?2 ELSE %1 END").arg(c);
        QString sql = QStringLiteral("UPDATE Individual SET %1 WHERE (%2)")
                          .arg(sets.join(QStringLiteral(", ")), mentionTest(db));
        if (onlyIn)
            sql +=
                QStringLiteral(" AND rowid IN (%1)")
                    .arg(QStringList(static_cast<qsizetype>(onlyIn->size()), QStringLiteral("?")).join(u','));
        else
            sql += QStringLiteral(" AND rowid BETWEEN ?3 AND ?4");
        SQLite::Statement update(db.sql(), sql.toStdString());
        update.bind(1, text(from));
        update.bind(2, text(to));
        if (onlyIn) {
            for (std::size_t i = 0; i < onlyIn->size(); ++i)
                update.bind(static_cast<int>(i) + 3, static_cast<int64_t>((*onlyIn)[i]));
            return update.exec();
        }
        SQLite::Statement bounds(db.sql(), "SELECT min(rowid), max(rowid) FROM Individual");
        bounds.executeStep();
        const long long lowest = bounds.getColumn(0).getInt64();
        const long long highest = bounds.getColumn(1).getInt64();
        int changed = 0;
        for (long long first = lowest; first <= highest; first += Part) {
            update.bind(3, static_cast<int64_t>(first));
            update.bind(4, static_cast<int64_t>(std::min(highest, first + Part - 1)));
            changed += update.exec();
            update.reset();
            if (progress)
                progress(static_cast<int>((std::min(highest, first + Part) - lowest) * 1000 /
                                          std::max(1LL, highest - lowest + 1)));
            if (first > highest - Part) break;
        }
        return changed;
    });
}

void RenameIndividual(Database& db, long long rowid, const QString& newName,
                      const std::function<void(int)>& progress)
{
    const QString name = newName.trimmed();
    storage([&] {
        const std::optional<QString> old = nameOf(db, rowid);
        if (!old || *old == name) return 0;
        Transaction transaction(db);
        const bool shared = bearers(db, *old) > 1;
        SQLite::Statement rename(db.sql(), "UPDATE Individual SET Name = ? WHERE rowid = ?");
        rename.bind(1, text(name));
        rename.bind(2, static_cast<int64_t>(rowid));
        rename.exec();
        if (shared) {
            const std::vector<long long> relatives = relativesOf(db, rowid);
            ReplaceName(db, *old, name, &relatives);
            RenameKeptPartner(db, text(*old), text(name), &relatives);
        } else {
            ReplaceName(db, *old, name, nullptr, progress);
            RenameKeptPartner(db, text(*old), text(name), nullptr);
        }
        db.NameStep(QStringLiteral("Rename of %1").arg(*old));
        transaction.commit();
        return 0;
    });
}
