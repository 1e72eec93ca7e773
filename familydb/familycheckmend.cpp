#include "familycheckmend.h"

#include "relations.h"
#include "rename.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>
#include <map>
#include <memory>

namespace
{

// Writes one record's relation slots, reading each record afresh so that several steps on one
// record add up. A mend of a large family makes millions of steps: each reads the record's list in one
// statement, and the statements are made once.
class SlotWriter
{
public:
    explicit SlotWriter(Database& db)
        : m_db(db), m_columns(ColumnNames(db)),
          m_name(db.sql(), "SELECT Name FROM Individual WHERE rowid = ?")
    {
    }

    // The change made, or the empty text when the step did not fit.
    QString apply(const MendStep& step)
    {
        switch (step.kind) {
        case MendStep::Kind::SetParents: {
            const std::vector<FieldValue> parents = values(step.target, FatherPosition, MotherPosition);
            if (parents[0] || parents[1]) return {};
            write(step.target, {{FatherPosition, step.name}, {MotherPosition, step.other}});
            return QStringLiteral("%1: parents %2 and %3").arg(nameOf(step.target), step.name, step.other);
        }
        case MendStep::Kind::AddChild:
            return append(step, Relation::Children, QStringLiteral("child"));
        case MendStep::Kind::AddSpouse:
            return append(step, Relation::Spouses, QStringLiteral("spouse"));
        case MendStep::Kind::AddSibling:
            return append(step, Relation::Siblings, QStringLiteral("brother or sister"));
        case MendStep::Kind::ReplaceName:
            if (ReplaceName(m_db, step.name, step.other, nullptr) == 0) return {};
            return QStringLiteral("\"%1\" replaced by \"%2\" everywhere").arg(step.name, step.other);
        }
        return {};
    }

private:
    QString append(const MendStep& step, Relation relation, const QString& what)
    {
        const SlotRange range = slotRange(relation);
        const std::vector<FieldValue> held = values(step.target, range.base, range.last);
        std::size_t free = 0;
        for (; free < held.size() && held[free]; ++free) {
            if (*held[free] == step.name) return {};
        }
        if (free == held.size()) return {};
        const int slot = range.base + static_cast<int>(free);
        std::vector<std::pair<int, FieldValue>> fields{{slot, step.name}};
        if (relation == Relation::Spouses) {
            fields.push_back({periodStartPosition(static_cast<int>(free)), step.start});
            fields.push_back({periodEndPosition(static_cast<int>(free)), step.end});
        }
        write(step.target, fields);
        return QStringLiteral("%1: %2 %3 added").arg(nameOf(step.target), what, step.name);
    }

    // The statement kept under the key, made from the SQL the first time.
    SQLite::Statement& statement(std::map<int, std::unique_ptr<SQLite::Statement>>& kept, int key,
                                 const std::function<QString()>& sql)
    {
        std::unique_ptr<SQLite::Statement>& s = kept[key];
        if (!s) s = std::make_unique<SQLite::Statement>(m_db.sql(), sql().toStdString());
        s->reset();
        s->clearBindings();
        return *s;
    }

    // The fields at the positions first to last of the record.
    std::vector<FieldValue> values(long long rowid, int first, int last)
    {
        SQLite::Statement& select = statement(m_selects, first, [&] {
            QStringList columns;
            for (int p = first; p <= last; ++p)
                columns << quoted(m_columns[p]);
            return QStringLiteral("SELECT %1 FROM Individual WHERE rowid = ?").arg(columns.join(u','));
        });
        select.bind(1, static_cast<int64_t>(rowid));
        std::vector<FieldValue> fields(static_cast<std::size_t>(last - first + 1));
        if (!select.executeStep()) return fields;
        for (int i = 0; i < select.getColumnCount(); ++i) {
            if (!select.isColumnNull(i))
                fields[static_cast<std::size_t>(i)] = QString::fromStdString(select.getColumn(i).getString());
        }
        return fields;
    }

    QString nameOf(long long rowid)
    {
        m_name.reset();
        m_name.bind(1, static_cast<int64_t>(rowid));
        return m_name.executeStep() ? QString::fromStdString(m_name.getColumn(0).getString()) : QString();
    }

    // The fields written together always begin at the same position, so it names the statement.
    void write(long long rowid, const std::vector<std::pair<int, FieldValue>>& fields)
    {
        SQLite::Statement& update = statement(m_updates, fields.front().first, [&] {
            QStringList sets;
            for (const auto& field : fields)
                sets << quoted(m_columns[field.first]) + QStringLiteral(" = ?");
            return QStringLiteral("UPDATE Individual SET %1 WHERE rowid = ?").arg(sets.join(u','));
        });
        int k = 1;
        for (const auto& field : fields) {
            if (field.second)
                update.bind(k++, field.second->toStdString());
            else
                update.bind(k++);
        }
        update.bind(k, static_cast<int64_t>(rowid));
        update.exec();
    }

    Database& m_db;
    QStringList m_columns;
    SQLite::Statement m_name;
    std::map<int, std::unique_ptr<SQLite::Statement>> m_selects;
    std::map<int, std::unique_ptr<SQLite::Statement>> m_updates;
};

QStringList applyAll(Database& db, const std::vector<MendStep>& steps)
{
    SlotWriter writer(db);
    QStringList changes;
    for (const MendStep& step : steps) {
        const QString change = writer.apply(step);
        if (!change.isEmpty()) changes << change;
    }
    return changes;
}

} // namespace

QStringList ApplyMends(Database& db, const std::vector<MendStep>& steps)
{
    return storage([&] {
        Transaction transaction(db);
        QStringList changes = applyAll(db, steps);
        transaction.commit();
        return changes;
    });
}

QStringList MendAll(Database& db, QDate today, bool replaceNames)
{
    // Every round only adds what is missing, within the limits, so the rounds come to an end; the
    // bound is a guard.
    constexpr int MaxRounds = 16;
    return storage([&] {
        Transaction transaction(db);
        QStringList changes;
        for (int round = 0; round < MaxRounds; ++round) {
            const QStringList made =
                applyAll(db, FamilyCheck(db, today).allMendSteps(replaceNames && round == 0));
            if (made.isEmpty()) break;
            changes << made;
        }
        transaction.commit();
        return changes;
    });
}
