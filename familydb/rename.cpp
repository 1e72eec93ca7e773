#include "rename.h"

#include "gedcomkept.h"
#include "individualrows.h"
#include "relations.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <map>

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
        // Built from the last slot inwards, so each earlier slot guards all later ones. Slots a,
        // b, c give (a IS NOT NULL AND (a = ?1 OR (b IS NOT NULL AND (b = ?1 OR c = ?1)))).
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

long long bearers(Database& db, const QString& name)
{
    SQLite::Statement count(db.sql(), "SELECT count(*) FROM Individual WHERE Name = ?");
    count.bind(1, text(name));
    count.executeStep();
    return count.getColumn(0).getInt64();
}

// Whether a name is only blanks: a slot holding one names no one.
bool blank(const QString& name)
{
    return QStringView(name).trimmed().isEmpty();
}

// What the relation columns hold, in the order of relationColumns: Father, Mother, then the spouse,
// child and sibling slots.
Kin kinOfColumn(int column)
{
    if (column < ParentCapacity) return Kin::Parent;
    const int position = column - ParentCapacity;
    if (position < SpouseSlots.capacity()) return Kin::Spouse;
    if (position < SpouseSlots.capacity() + ChildSlots.capacity()) return Kin::Child;
    return Kin::Sibling;
}

// Whether the column is read: a relation is read up to its first Null slot; Father and Mother each on
// its own.
std::vector<bool> readColumns(const std::vector<FieldValue>& values)
{
    std::vector<bool> read(values.size());
    bool open = true;
    for (std::size_t c = 0; c < values.size(); ++c) {
        const int column = static_cast<int>(c);
        if (column < ParentCapacity || kinOfColumn(column) != kinOfColumn(column - 1)) open = true;
        open = open && values[c].has_value();
        read[c] = open;
    }
    return read;
}

// One record as a rename reads it: its name, relation columns and remark.
struct Mentioning {
    long long rowid = 0;
    QString name;
    std::vector<FieldValue> relations;
    FieldValue remark;

    // How often the record names `name` as this kin, in slots and in the import's remark lines.
    int mentions(const QString& other, Kin kin) const
    {
        const std::vector<bool> read = readColumns(relations);
        int count = 0;
        for (std::size_t c = 0; c < relations.size(); ++c)
            count += read[c] && kinOfColumn(static_cast<int>(c)) == kin && relations[c] == other;
        if (remark) count += ImportLineMentions(*remark, other, kin);
        return count;
    }
};

QString mentioningColumns(Database& db)
{
    return QStringLiteral("rowid, Name, %1, %2")
        .arg(relationColumns(db).join(u','), quoted(QStringLiteral("Remark")));
}

Mentioning readMentioning(SQLite::Statement& select)
{
    Mentioning m;
    m.rowid = select.getColumn(0).getInt64();
    m.name = QString::fromStdString(select.getColumn(1).getString());
    const int last = select.getColumnCount() - 1;
    for (int i = 2; i < last; ++i)
        m.relations.push_back(select.isColumnNull(i)
                                  ? FieldValue()
                                  : FieldValue(QString::fromStdString(select.getColumn(i).getString())));
    if (!select.isColumnNull(last)) m.remark = QString::fromStdString(select.getColumn(last).getString());
    return m;
}

// What `kin` is to the holder, seen from the other side: the holder's parent lists it as a child.
Kin reverse(Kin kin)
{
    switch (kin) {
    case Kin::Parent:
        return Kin::Child;
    case Kin::Child:
        return Kin::Parent;
    case Kin::Spouse:
    case Kin::Sibling:
        break;
    }
    return kin;
}

// Writes the mentions of the kinds given into the record: the slots read, the import's remark lines,
// and what an import kept of it.
void renameIn(Database& db, const Mentioning& m, const QString& from, const QString& to, unsigned kinds)
{
    const QStringList columns = relationColumns(db);
    const std::vector<bool> read = readColumns(m.relations);
    QStringList sets;
    std::vector<QString> values;
    for (std::size_t c = 0; c < m.relations.size(); ++c) {
        if (!read[c] || m.relations[c] != from || !(kinds & kinBit(kinOfColumn(static_cast<int>(c)))))
            continue;
        sets << columns[static_cast<qsizetype>(c)] + QStringLiteral(" = ?");
        values.push_back(to);
    }
    if (m.remark) {
        const QString remark = RenameInImportLines(*m.remark, from, to, kinds);
        if (remark != *m.remark) {
            sets << quoted(QStringLiteral("Remark")) + QStringLiteral(" = ?");
            values.push_back(remark);
            RenameInKeptRemark(
                db, m.rowid, [&](const QString& kept) { return RenameInImportLines(kept, from, to, kinds); });
        }
    }
    if (sets.isEmpty()) return;
    SQLite::Statement update(
        db.sql(),
        QStringLiteral("UPDATE Individual SET %1 WHERE rowid = ?").arg(sets.join(u',')).toStdString());
    int i = 1;
    for (const QString& value : values)
        update.bind(i++, text(value));
    update.bind(i, static_cast<int64_t>(m.rowid));
    update.exec();
}

// The records that meet the condition on ?1, the name, in rowid order.
std::vector<Mentioning> recordsWhere(Database& db, const QString& condition, const QString& name)
{
    SQLite::Statement select(db.sql(), QStringLiteral("SELECT %1 FROM Individual WHERE %2 ORDER BY rowid")
                                           .arg(mentioningColumns(db), condition)
                                           .toStdString());
    select.bind(1, text(name));
    std::vector<Mentioning> found;
    while (select.executeStep())
        found.push_back(readMentioning(select));
    return found;
}

// A name borne by several records: each mention of it is changed only where it certainly means the
// renamed one.
void renameShared(Database& db, long long rowid, const QString& from, const QString& to,
                  RenameOutcome& outcome)
{
    const std::vector<Mentioning> namesakes = recordsWhere(db, QStringLiteral("Name = ?1"), from);
    std::map<QString, bool> sharedHolder;
    const QString namesIt =
        QStringLiteral("(%1) OR instr(%2, ?1) > 0").arg(mentionTest(db), quoted(QStringLiteral("Remark")));
    for (const Mentioning& holder : recordsWhere(db, namesIt, from)) {
        unsigned certain = 0;
        for (const Kin kin : {Kin::Parent, Kin::Spouse, Kin::Child, Kin::Sibling}) {
            const int count = holder.mentions(from, kin);
            if (count == 0) continue;
            bool byThis = false;
            int listers = 0;
            for (const Mentioning& namesake : namesakes) {
                if (namesake.mentions(holder.name, reverse(kin)) == 0) continue;
                ++listers;
                byThis = byThis || namesake.rowid == rowid;
            }
            // A namesake that lists the holder while this record does not: the mention is that one's.
            if (listers > 0 && !byThis) continue;
            auto shared = sharedHolder.find(holder.name);
            if (shared == sharedHolder.end())
                shared = sharedHolder.emplace(holder.name, bearers(db, holder.name) > 1).first;
            LeftMention::Why why = LeftMention::Why::NoneLists;
            if (shared->second)
                why = LeftMention::Why::HolderShared;
            else if (listers > 1)
                why = LeftMention::Why::SeveralList;
            else if (count > 1)
                why = LeftMention::Why::NamedTwice;
            else if (listers == 1) {
                certain |= kinBit(kin);
                continue;
            }
            if (outcome.left.size() < RenameOutcome::LeftListed)
                outcome.left.push_back({holder.rowid, holder.name, kin, why});
            ++outcome.leftCount;
        }
        if (!certain) continue;
        renameIn(db, holder, from, to, certain);
        if (certain & kinBit(Kin::Spouse)) {
            const std::vector<long long> only{holder.rowid};
            RenameKeptPartner(db, text(from), text(to), &only);
        }
    }
}

// A name borne by the renamed record alone: every mention means it.
void renameEverywhere(Database& db, const QString& from, const QString& to,
                      const std::function<void(int)>& progress)
{
    ReplaceName(db, from, to, nullptr, progress);
    RenameKeptPartner(db, text(from), text(to), nullptr);
    // The remarks once more for the import's lines: few records hold any.
    SQLite::Statement select(db.sql(),
                             QStringLiteral("SELECT rowid, %1 FROM Individual WHERE instr(%1, ?) > 0")
                                 .arg(quoted(QStringLiteral("Remark")))
                                 .toStdString());
    select.bind(1, text(from));
    std::vector<Mentioning> remarks;
    while (select.executeStep())
        remarks.push_back({select.getColumn(0).getInt64(),
                           {},
                           {},
                           QString::fromStdString(select.getColumn(1).getString())});
    for (const Mentioning& m : remarks)
        renameIn(db, m, from, to, AllKin);
}

} // namespace

QStringList ColumnNames(Database& db)
{
    return storage([&] {
        // The column names are known once the statement is prepared, so it is never stepped.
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
        // The record's own rowid is left out, so keeping its present name is not refused as Taken.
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
    constexpr long long RowidsPerPart = 1 << 17;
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
        const auto [lowest, highest] = RowidRange(db);
        int changed = 0;
        for (long long first = lowest; first <= highest; first += RowidsPerPart) {
            update.bind(3, static_cast<int64_t>(first));
            update.bind(4, static_cast<int64_t>(std::min(highest, first + RowidsPerPart - 1)));
            changed += update.exec();
            update.reset();
            if (progress)
                progress(static_cast<int>((std::min(highest, first + RowidsPerPart) - lowest) * 1000 /
                                          std::max(1LL, highest - lowest + 1)));
            if (first > highest - RowidsPerPart) break;
        }
        return changed;
    });
}

QStringList RecordsNaming(Database& db, const QString& name, int limit)
{
    if (blank(name)) return {};
    return storage([&] {
        SQLite::Statement select(
            db.sql(), QStringLiteral("SELECT Name FROM Individual WHERE %1 ORDER BY rowid LIMIT ?2")
                          .arg(mentionTest(db))
                          .toStdString());
        select.bind(1, text(name));
        select.bind(2, limit);
        QStringList names;
        while (select.executeStep())
            names << QString::fromStdString(select.getColumn(0).getString());
        return names;
    });
}

QString DescribeLeft(const LeftMention& left, const QString& oldName)
{
    static const char* const as[] = {"as a parent", "as a spouse", "as a child", "as a brother or sister"};
    const QString mention = QStringLiteral("%1 names %2 %3")
                                .arg(left.holder, oldName, QLatin1String(as[static_cast<int>(left.kin)]));
    switch (left.why) {
    case LeftMention::Why::NoneLists:
        return QStringLiteral("%1; no individual named %2 lists %3.").arg(mention, oldName, left.holder);
    case LeftMention::Why::SeveralList:
        return QStringLiteral("%1; more than one individual named %2 lists %3.")
            .arg(mention, oldName, left.holder);
    case LeftMention::Why::NamedTwice:
        return QStringLiteral("%1 more than once.").arg(mention);
    case LeftMention::Why::HolderShared:
        break;
    }
    return QStringLiteral("%1; another individual is named %2 too.").arg(mention, left.holder);
}

RenameOutcome RenameIndividual(Database& db, long long rowid, const QString& newName,
                               const std::function<void(int)>& progress)
{
    const QString name = newName.trimmed();
    RenameOutcome outcome;
    storage([&] {
        Transaction transaction(db);
        const std::optional<QString> old = nameOf(db, rowid);
        if (!old || *old == name) return 0;
        // Read before the record takes its new name, so that it still counts among the bearers.
        if (!blank(*old)) {
            if (bearers(db, *old) > 1)
                renameShared(db, rowid, *old, name, outcome);
            else
                renameEverywhere(db, *old, name, progress);
        }
        SQLite::Statement rename(db.sql(), "UPDATE Individual SET Name = ? WHERE rowid = ?");
        rename.bind(1, text(name));
        rename.bind(2, static_cast<int64_t>(rowid));
        rename.exec();
        db.NameStep(QStringLiteral("Rename of %1").arg(*old));
        transaction.commit();
        return 0;
    });
    return outcome;
}
