#include "familycheckmend.h"

#include "gedcomkept.h"
#include "history.h"
#include "rowupdates.h"
#include "largercache.h"
#include "relations.h"
#include "rename.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>

namespace
{

// The positions a step reads: the parents, the name slots of the three relations and the periods.
constexpr std::array<SlotRange, 5> ReadRanges{{{FatherPosition, MotherPosition},
                                               SpouseSlots,
                                               {FirstPeriodPosition, LastPeriodPosition},
                                               ChildSlots,
                                               SiblingSlots}};

// Progress is told every so many steps, a small share of the work of writing them.
constexpr std::size_t StepsPerTick = 4096;

std::optional<std::string> utf8(const FieldValue& value)
{
    if (!value) return std::nullopt;
    return value->toStdString();
}

// The line that tells of a change made to the record of this name.
QString line(const MendStep& step, const QString& name)
{
    switch (step.kind) {
    case MendStep::Kind::SetParents:
        return QStringLiteral("%1: parents %2 and %3").arg(name, step.name, step.other);
    case MendStep::Kind::AddChild:
        return QStringLiteral("%1: child %2 added").arg(name, step.name);
    case MendStep::Kind::AddSpouse:
        return QStringLiteral("%1: spouse %2 added").arg(name, step.name);
    case MendStep::Kind::AddSibling:
        return QStringLiteral("%1: brother or sister %2 added").arg(name, step.name);
    case MendStep::Kind::DropRepeat:
        return QStringLiteral("%1: %2 listed once").arg(name, step.name);
    case MendStep::Kind::ReplaceName:
        break;
    }
    return {};
}

// Makes the steps record by record. A mend of a large family makes millions of steps: each record's
// lists are read once, every step on it is made on that copy, and the columns changed are written in
// one UPDATE. Taken in rowid order, the records reach the file's pages in order too.
class RowWriter
{
public:
    explicit RowWriter(Database& db)
        : m_columns(ColumnNames(db)), m_select(db.sql(), selectSql()), m_updates(db)
    {
    }

    // The steps, all on one record, in their order; each one's line, or the empty text when it did
    // not fit.
    void apply(long long rowid, const MendStep* const* steps, std::size_t count, QString* const* lines)
    {
        if (!read(rowid)) return;
        m_changed = 0;
        QString name;
        for (std::size_t i = 0; i < count; ++i) {
            if (!make(*steps[i])) continue;
            if (name.isNull()) name = QString::fromStdString(m_name);
            *lines[i] = line(*steps[i], name);
        }
        if (m_changed) write(rowid);
    }

private:
    std::string selectSql() const
    {
        QStringList columns{QStringLiteral("Name")};
        for (const SlotRange& range : ReadRanges) {
            for (int p = range.base; p <= range.last; ++p)
                columns << quoted(m_columns[p]);
        }
        return QStringLiteral("SELECT %1 FROM Individual WHERE rowid = ?")
            .arg(columns.join(u','))
            .toStdString();
    }

    bool read(long long rowid)
    {
        m_select.reset();
        m_select.bind(1, static_cast<int64_t>(rowid));
        if (!m_select.executeStep()) return false;
        m_name = m_select.getColumn(0).getString();
        int c = 1;
        for (const SlotRange& range : ReadRanges) {
            for (int p = range.base; p <= range.last; ++p, ++c) {
                std::optional<std::string>& field = m_row[static_cast<std::size_t>(p)];
                if (m_select.isColumnNull(c)) {
                    field.reset();
                } else {
                    const SQLite::Column column = m_select.getColumn(c);
                    field.emplace(column.getText(), static_cast<std::size_t>(column.getBytes()));
                }
            }
        }
        return true;
    }

    void set(int position, std::optional<std::string> value)
    {
        m_row[static_cast<std::size_t>(position)] = std::move(value);
        m_changed |= std::uint64_t(1) << position;
    }

    // Makes the step on the copy of the record; false when it does not fit.
    bool make(const MendStep& step)
    {
        // A blank name is no relative: it never goes into a slot.
        if (step.name.trimmed().isEmpty()) return false;
        if (step.kind == MendStep::Kind::DropRepeat) return dropRepeat(step);
        if (step.kind == MendStep::Kind::SetParents) {
            if (step.other.trimmed().isEmpty() || m_row[FatherPosition] || m_row[MotherPosition])
                return false;
            set(FatherPosition, utf8(step.name));
            set(MotherPosition, utf8(step.other));
            return true;
        }
        const SlotRange range = slotRange(relationOf(step.kind));
        const std::string name = step.name.toStdString();
        int slot = range.base;
        // A relation is read up to its first Null slot.
        for (; slot <= range.last && m_row[static_cast<std::size_t>(slot)]; ++slot) {
            if (*m_row[static_cast<std::size_t>(slot)] == name) return false;
        }
        if (slot > range.last) return false;
        // Names after the empty slot, which nothing shows, would come into the list with the name:
        // it may be among them, so such a list is left alone.
        for (int after = slot + 1; after <= range.last; ++after) {
            if (m_row[static_cast<std::size_t>(after)]) return false;
        }
        set(slot, name);
        if (step.kind == MendStep::Kind::AddSpouse) {
            set(periodStartPosition(slot - range.base), utf8(step.start));
            set(periodEndPosition(slot - range.base), utf8(step.end));
        }
        return true;
    }

    // Keeps the first entry of the name in its list, the later ones go and the list closes up; a
    // spouse's period goes with the spouse.
    bool dropRepeat(const MendStep& step)
    {
        const SlotRange range = slotRange(step.relation);
        const bool spouses = step.relation == Relation::Spouses;
        const std::string name = step.name.toStdString();
        struct Entry {
            std::optional<std::string> name, start, end;
        };
        std::vector<Entry> kept;
        bool seen = false, dropped = false;
        int listed = 0;
        for (int slot = range.base; slot <= range.last && m_row[static_cast<std::size_t>(slot)]; ++slot) {
            const int i = slot - range.base;
            ++listed;
            Entry e{m_row[static_cast<std::size_t>(slot)], {}, {}};
            if (spouses) {
                e.start = m_row[static_cast<std::size_t>(periodStartPosition(i))];
                e.end = m_row[static_cast<std::size_t>(periodEndPosition(i))];
            }
            if (*e.name == name && seen) {
                dropped = true;
                continue;
            }
            seen = seen || *e.name == name;
            kept.push_back(std::move(e));
        }
        if (!dropped) return false;
        // Only the slots read close up: names after an empty slot, which nothing shows, stay.
        for (int slot = range.base; slot < range.base + listed; ++slot) {
            const auto i = static_cast<std::size_t>(slot - range.base);
            const bool has = i < kept.size();
            set(slot, has ? kept[i].name : std::nullopt);
            if (spouses) {
                set(periodStartPosition(static_cast<int>(i)), has ? kept[i].start : std::nullopt);
                set(periodEndPosition(static_cast<int>(i)), has ? kept[i].end : std::nullopt);
            }
        }
        return true;
    }

    static Relation relationOf(MendStep::Kind kind)
    {
        if (kind == MendStep::Kind::AddChild) return Relation::Children;
        if (kind == MendStep::Kind::AddSpouse) return Relation::Spouses;
        return Relation::Siblings;
    }


    void write(long long rowid)
    {
        std::vector<std::optional<std::string_view>> values;
        for (int p = 0; p < LayoutFieldCount; ++p) {
            if (m_changed >> p & 1) values.push_back(m_row[static_cast<std::size_t>(p)]);
        }
        m_updates.write(rowid, m_changed, values.data());
    }

    QStringList m_columns;
    SQLite::Statement m_select;
    std::string m_name;
    std::array<std::optional<std::string>, LayoutFieldCount> m_row;
    std::uint64_t m_changed = 0; // a bit for each position written
    RowUpdates m_updates;
};
static_assert(LayoutFieldCount <= 64);

// The steps from..to, none a name replacement, record by record in rowid order; the steps on one
// record keep their order.
void applyRecords(RowWriter& writer, const std::vector<MendStep>& steps, std::size_t from, std::size_t to,
                  std::vector<QString>& lines, const std::function<void(std::size_t)>& done)
{
    std::vector<std::size_t> order(to - from);
    std::iota(order.begin(), order.end(), from);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return steps[a].target < steps[b].target; });
    std::vector<const MendStep*> own;
    std::vector<QString*> ownLines;
    std::size_t next = 0;
    for (std::size_t i = 0; i < order.size();) {
        const long long rowid = steps[order[i]].target;
        own.clear();
        ownLines.clear();
        for (; i < order.size() && steps[order[i]].target == rowid; ++i) {
            own.push_back(&steps[order[i]]);
            ownLines.push_back(&lines[order[i]]);
        }
        writer.apply(rowid, own.data(), own.size(), ownLines.data());
        if (i >= next) {
            done(from + i);
            next = i + StepsPerTick;
        }
    }
}

// Every step, a name replacement where it stands: it changes the whole family, so the steps before
// it are all made first.
QStringList applyAll(
    Database& db, const std::vector<MendStep>& steps,
    const std::function<void(std::size_t)>& done = [](std::size_t) {})
{
    RowWriter writer(db);
    std::vector<QString> lines(steps.size());
    for (std::size_t from = 0; from < steps.size();) {
        std::size_t to = from;
        while (to < steps.size() && steps[to].kind != MendStep::Kind::ReplaceName)
            ++to;
        applyRecords(writer, steps, from, to, lines, done);
        if (to < steps.size() && ReplaceName(db, steps[to].name, steps[to].other, nullptr) > 0) {
            RenameKeptPartner(db, steps[to].name.toStdString(), steps[to].other.toStdString(), nullptr);
            lines[to] =
                QStringLiteral("\"%1\" replaced by \"%2\" everywhere").arg(steps[to].name, steps[to].other);
        }
        from = to + 1;
    }
    QStringList changes;
    for (QString& line : lines) {
        if (!line.isEmpty()) changes << std::move(line);
    }
    return changes;
}

// Thrown by the progress of Mend all when it is cancelled; the transaction is then rolled back.
struct Cancelled {
};

// The name of a mend's step in the history: "Mend all (6 changes)".
QString changeCount(const QString& command, qsizetype changes)
{
    return QStringLiteral("%1 (%2 %3)")
        .arg(command, QString::number(changes), changes == 1 ? QStringLiteral("change") : QStringLiteral("changes"));
}

// Writes the rows on a thread of its own while the check finds again on what it holds, on threads of
// its own: the rows written are told to `written` on this thread, which may throw to stop both.
void writeAndFind(Database& db, FamilyCheck& check, const FamilyCheck::RowWrites& writes, QDate today,
                  const std::function<void(std::size_t)>& written)
{
    // The larger cache only for the writing: a check reads the whole family once, and would only
    // fill it. Rows written in rowid order gain little from more than a few thousand pages, while
    // the check and the record kept for undo take their share of the memory beside them.
    const LargerCache cache(db, 16384);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t rows = 0;
    bool writing = true, finding = true;
    const auto tell = [&](auto change) {
        {
            const std::lock_guard lock(mutex);
            change();
        }
        changed.notify_one();
    };
    std::atomic<bool> stop{false};
    std::exception_ptr writeFailed, findFailed;
    std::jthread writer([&] {
        try {
            check.write(db, writes, [&](std::size_t done) { tell([&] { rows = done; }); }, stop);
        } catch (...) {
            writeFailed = std::current_exception();
        }
        tell([&] { writing = false; });
    });
    std::jthread finder([&] {
        try {
            check.findAgain(today, [&](int) {
                if (stop) throw Cancelled();
            });
        } catch (...) {
            findFailed = std::current_exception();
        }
        tell([&] { finding = false; });
    });
    try {
        std::unique_lock lock(mutex);
        std::size_t told = 0;
        while (writing || finding) {
            changed.wait(lock, [&] { return rows != told || (!writing && !finding); });
            if (rows == told) continue;
            told = rows;
            lock.unlock();
            written(told);
            lock.lock();
        }
    } catch (...) {
        stop = true;
        writer.join();
        finder.join();
        throw;
    }
    writer.join();
    finder.join();
    if (writeFailed) std::rethrow_exception(writeFailed);
    if (findFailed) std::rethrow_exception(findFailed);
}

} // namespace

QStringList ApplyMends(Database& db, const std::vector<MendStep>& steps)
{
    return storage([&] {
        Transaction transaction(db);
        QStringList changes = applyAll(db, steps);
        db.NameStep(changeCount(QStringLiteral("Mend"), changes.size()));
        transaction.commit();
        return changes;
    });
}

std::optional<MendOutcome> MendAll(Database& db, QDate today, bool replaceNames, const MendProgress& progress,
                                   std::unique_ptr<FamilyCheck> checked, qsizetype listed)
{
    // Every round only adds what is missing, within the limits, so the rounds come to an end; the
    // bound is a guard.
    constexpr int MaxRounds = 16;
    const auto tell = [&](MendStage stage, int round, int permille) {
        if (progress && !progress(stage, round + 1, permille)) throw Cancelled();
    };
    try {
        return storage([&] {
            Transaction transaction(db);
            MendOutcome outcome;
            const auto note = [&](QString line) {
                if (listed < 0 || outcome.changes.size() < listed) outcome.changes << std::move(line);
                ++outcome.total;
            };
            std::unique_ptr<FamilyCheck> check;
            if (checked && checked->current(db)) check = std::move(checked);
            checked.reset();
            // The check found again on what it holds while the rows were written.
            bool refound = false;
            // The findings on the family as it is now. The check finds again on what it holds while the
            // rows are written, which spares reading the whole family; only when there is none, after
            // names were replaced or at the start, is the family read here.
            const auto findNow = [&](int round) {
                tell(MendStage::Checking, round, 0);
                if (!check)
                    check = std::make_unique<FamilyCheck>(
                        db, today, [&](int permille) { tell(MendStage::Checking, round, permille); });
                if (std::exchange(refound, false)) tell(MendStage::Checking, round, 1000);
            };
            int round = 0;
            for (; round < MaxRounds; ++round) {
                findNow(round);
                if (replaceNames && round == 0) {
                    // Names replaced change the whole family: what the check read is let go, and the
                    // next round reads the family anew.
                    const std::vector<MendStep> steps = check->allMendSteps(true);
                    if (!steps.empty() && steps.front().kind == MendStep::Kind::ReplaceName) {
                        check.reset();
                        ReleaseFreedMemory();
                        tell(MendStage::Writing, round, 0);
                        const QStringList made = applyAll(db, steps, [&](std::size_t done) {
                            tell(MendStage::Writing, round, static_cast<int>(done * 1000 / steps.size()));
                        });
                        tell(MendStage::Writing, round, 1000);
                        for (const QString& line : made)
                            note(line);
                        if (made.isEmpty()) break;
                        continue;
                    }
                }
                std::vector<FamilyCheck::Change> changes = check->allChanges();
                tell(MendStage::Writing, round, 0);
                std::vector<bool> made;
                const FamilyCheck::RowWrites writes = check->take(db, changes, made);
                // Only parents set make new mends: the children of a couple can then list each other.
                // (A repeat dropped leaves a place in a list that a later Mend all finds.)
                bool any = false, more = false;
                for (std::size_t i = 0; i < changes.size(); ++i) {
                    if (!made[i]) continue;
                    any = true;
                    more = more || changes[i].kind == MendStep::Kind::SetParents;
                    if (listed >= 0 && outcome.changes.size() >= listed) {
                        ++outcome.total;
                        continue;
                    }
                    note(line(check->stepOf(changes[i]), check->recordName(changes[i].record)));
                }
                // The rows to write are all that is needed of the changes now. Each row is written
                // once in a round, so the record kept for undo goes to the file as it fills.
                changes = {};
                made = {};
                if (History* history = db.history()) history->handOver();
                writeAndFind(db, *check, writes, today, [&](std::size_t rows) {
                    tell(MendStage::Writing, round,
                         static_cast<int>(rows * 1000 / std::max<std::size_t>(1, writes.rows.size())));
                });
                refound = true;
                tell(MendStage::Writing, round, 1000);
                if (!any || !more) break;
            }
            // What the family holds now, found as a fresh check would: the window shows it.
            findNow(round + 1);
            db.NameStep(changeCount(QStringLiteral("Mend all"), outcome.total));
            transaction.commit();
            check->restamp(db);
            outcome.check = std::move(check);
            ReleaseFreedMemory();
            return std::optional<MendOutcome>(std::move(outcome));
        });
    } catch (const Cancelled&) {
        return std::nullopt;
    }
}
