#include "familycheckmend.h"

#include "relations.h"
#include "rename.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <map>
#include <memory>

namespace
{

// Writes one record's relation slots, reading each record afresh so that several steps on one
// record add up.
class SlotWriter
{
public:
    explicit SlotWriter(Database& db) : m_db(db), m_columns(ColumnNames(db)) {}

    // The change made, or the empty text when the step did not fit.
    QString apply(const MendStep& step)
    {
        switch (step.kind) {
        case MendStep::Kind::SetParents:
            if (value(step.target, FatherPosition) || value(step.target, MotherPosition)) return {};
            write(step.target, {{FatherPosition, step.name}, {MotherPosition, step.other}});
            return QStringLiteral("%1: parents %2 and %3").arg(nameOf(step.target), step.name, step.other);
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
        int slot = range.base;
        for (; slot <= range.last; ++slot) {
            const FieldValue held = value(step.target, slot);
            if (!held) break;
            if (*held == step.name) return {};
        }
        if (slot > range.last) return {};
        std::vector<std::pair<int, FieldValue>> fields{{slot, step.name}};
        if (relation == Relation::Spouses) {
            const int i = slot - range.base;
            fields.push_back({periodStartPosition(i), step.start});
            fields.push_back({periodEndPosition(i), step.end});
        }
        write(step.target, fields);
        return QStringLiteral("%1: %2 %3 added").arg(nameOf(step.target), what, step.name);
    }

    SQLite::Statement& statement(const QString& sql)
    {
        std::unique_ptr<SQLite::Statement>& s = m_statements[sql];
        if (!s) s = std::make_unique<SQLite::Statement>(m_db.sql(), sql.toStdString());
        s->reset();
        s->clearBindings();
        return *s;
    }

    FieldValue value(long long rowid, int position)
    {
        SQLite::Statement& select = statement(
            QStringLiteral("SELECT %1 FROM Individual WHERE rowid = ?").arg(quoted(m_columns[position])));
        select.bind(1, static_cast<int64_t>(rowid));
        if (!select.executeStep() || select.isColumnNull(0)) return std::nullopt;
        return QString::fromStdString(select.getColumn(0).getString());
    }

    QString nameOf(long long rowid)
    {
        SQLite::Statement& select = statement(QStringLiteral("SELECT Name FROM Individual WHERE rowid = ?"));
        select.bind(1, static_cast<int64_t>(rowid));
        return select.executeStep() ? QString::fromStdString(select.getColumn(0).getString()) : QString();
    }

    void write(long long rowid, const std::vector<std::pair<int, FieldValue>>& fields)
    {
        QStringList sets;
        for (const auto& field : fields)
            sets << quoted(m_columns[field.first]) + QStringLiteral(" = ?");
        SQLite::Statement& update =
            statement(QStringLiteral("UPDATE Individual SET %1 WHERE rowid = ?").arg(sets.join(u',')));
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
    std::map<QString, std::unique_ptr<SQLite::Statement>> m_statements;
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
