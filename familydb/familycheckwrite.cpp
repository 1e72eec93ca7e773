/*
 * Turns changes chosen for a family check into rows to write, writes them, and lets the check
 * search again without reading the file anew. take applies the changes, record by record, to the
 * check's own lists and returns the altered columns as a RowWrites; write sends those rows to the
 * database, looking name ids up in m_names. All rows share one run of values, where a value is a
 * name id, NullValue or a tagged index into the shared texts. take empties the findings, and
 * findAgain ranks the names anew and fills them again.
 */
#include "familycheck.h"
#include "familycheckparts.h"

#include "history.h"
#include "rename.h"
#include "rowupdates.h"
#include "storage.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>

using namespace checkparts;

namespace
{

constexpr std::uint64_t bit(int position)
{
    // The one is widened before the shift, so positions above 31 keep their bit; the position must
    // stay below 64.
    return std::uint64_t(1) << position;
}

// Blank as a name box sees it: nothing but white space.
bool blankText(std::string_view t)
{
    // Plain ASCII is settled byte by byte without a conversion. The first byte of 0x80 or more
    // hands the whole text to Qt, which also knows Unicode spaces, so a lone no-break space counts
    // as blank. An empty text is blank too.
    for (const char c : t) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())).trimmed().isEmpty();
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') return false;
    }
    return true;
}

} // namespace

// The changes of one record are made on a copy of its lists, as the check read them, and the columns
// they change are given as one row to write. The check's lists are what the file holds up to the first
// empty slot of each, so a change fits the file exactly when it fits them.
FamilyCheck::RowWrites FamilyCheck::take(Database& db, const std::vector<Change>& changes,
                                         std::vector<bool>& made)
{
    // The findings are not needed for the writing, and a large family's are a hundred megabytes.
    auto kept = std::make_unique<Kept>();
    for (const Finding& f : m_findings) {
        // Copies the f.c entries of m_refs that start at f.b. This has to happen before m_refs is
        // emptied below, since a finding holds only positions in it.
        const auto refs = [&] {
            return std::vector<std::uint32_t>(m_refs.begin() + f.b, m_refs.begin() + f.b + f.c);
        };
        if (f.kind == FindingKind::NamesAlike)
            kept->alike.push_back(refs());
        else if (f.kind == FindingKind::SoundsAlike)
            kept->sounds.emplace_back(f.a, refs());
    }
    m_kept = std::move(kept);
    m_findings = {};
    m_refs = {};
    ReleaseFreedMemory();
    made.assign(changes.size(), false);
    // Indexes are sorted, not the changes, so that made keeps the caller's order. Changes to
    // records 7, 3, 7 give the order 1, 0, 2: each record's changes stand together and, the sort
    // being stable, in the order they were given.
    std::vector<std::uint32_t> order(changes.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t x, std::uint32_t y) { return changes[x].record < changes[y].record; });

    struct Wed {
        NameId name;
        std::uint32_t start, end;
        int from; // the slot it was read from; -1 when added
    };
    NameId father = NoName, mother = NoName;
    std::vector<Wed> wed;
    std::vector<NameId> kids, sibs;
    // One bit for each layout position that has to be written. It stays zero while every change of
    // the record is refused.
    std::uint64_t columns = 0;
    bool moved = false; // spouses moved up, with their periods as the file holds them

    const auto blankName = [&](NameId n) { return n == NoName || blankText(m_names.text(n)); };
    // A list with names after its first empty slot is left alone: the check never read them, so the
    // name may be listed already, and a second name added would overwrite one of them.
    const auto addTo = [&](std::vector<NameId>& list, NameId n, SlotRange range, bool hidden) {
        // The new name goes into the slot after the last one read: with three names listed it is
        // range.base + 3, and that one column is marked.
        if (hidden || std::find(list.begin(), list.end(), n) != list.end()) return false;
        if (static_cast<int>(list.size()) >= range.capacity()) return false;
        columns |= bit(range.base + static_cast<int>(list.size()));
        list.push_back(n);
        return true;
    };
    // Keeps the first entry of the name, the later ones go and the list closes up over the slots read.
    const auto dropFrom = [&](auto& list, NameId n, SlotRange range, auto nameOf) {
        const std::size_t listed = list.size();
        bool seen = false;
        // seen is captured by reference, so it holds even if remove_if copies the predicate.
        // Dropping A from A, B, A, C leaves A, B, C and marks all four slots, the last of which is
        // then written as Null.
        const auto at = std::remove_if(list.begin(), list.end(), [&](const auto& e) {
            if (nameOf(e) != n) return false;
            return std::exchange(seen, true);
        });
        if (at == list.end()) return false;
        list.erase(at, list.end());
        for (std::size_t k = 0; k < listed; ++k)
            columns |= bit(range.base + static_cast<int>(k));
        return true;
    };
    // Applies one change to the working lists and tells whether it was made. A refused change
    // leaves lists and columns as they were, and a later change of the same record sees what the
    // earlier ones did.
    const auto make = [&](const Change& c, const Record& r) {
        if (blankName(c.name)) return false;
        switch (c.kind) {
        case MendStep::Kind::SetParents:
            // Parents are set as a pair, and only where the record has no father yet.
            if (blankName(c.other) || father != NoName) return false;
            father = c.name;
            mother = c.other;
            columns |= bit(FatherPosition) | bit(MotherPosition);
            return true;
        case MendStep::Kind::AddChild:
            return addTo(kids, c.name, ChildSlots, r.hidden & ChildrenHidden);
        case MendStep::Kind::AddSibling:
            return addTo(sibs, c.name, SiblingSlots, r.hidden & SiblingsHidden);
        case MendStep::Kind::AddSpouse: {
            const auto k = static_cast<int>(wed.size());
            if (std::any_of(wed.begin(), wed.end(), [&](const Wed& w) { return w.name == c.name; }) ||
                k >= SpouseCapacity || (r.hidden & SpousesHidden))
                return false;
            // The spouse and both ends of the period share the slot number k, so three columns are
            // marked together. The -1 tells the writing below to take the dates from the change
            // and not from the file.
            wed.push_back({c.name, c.start, c.end, -1});
            columns |= bit(SpouseSlots.base + k) | bit(periodStartPosition(k)) | bit(periodEndPosition(k));
            return true;
        }
        case MendStep::Kind::DropRepeat:
            if (c.relation == Relation::Children)
                return dropFrom(kids, c.name, ChildSlots, [](NameId n) { return n; });
            if (c.relation == Relation::Siblings)
                return dropFrom(sibs, c.name, SiblingSlots, [](NameId n) { return n; });
            {
                // The length is taken before the drop, because the slots freed at the end need
                // their periods cleared as well. Periods belong to a slot, so they must move up
                // with the names or they would end up beside another spouse.
                const std::size_t listed = wed.size();
                if (!dropFrom(wed, c.name, SpouseSlots, [](const Wed& w) { return w.name; })) return false;
                for (std::size_t k = 0; k < listed; ++k)
                    columns |= bit(periodStartPosition(static_cast<int>(k))) |
                               bit(periodEndPosition(static_cast<int>(k)));
                moved = true;
                return true;
            }
        // A name replacement is not made here, so its entry in made stays false.
        case MendStep::Kind::ReplaceName:
            break;
        }
        return false;
    };

    RowWrites writes;
    const QStringList names = ColumnNames(db);
    QStringList periodColumns;
    for (int p = FirstPeriodPosition; p <= LastPeriodPosition; ++p)
        periodColumns << quoted(names[p]);
    std::unique_ptr<SQLite::Statement> periods;
    constexpr int Periods = 2 * SpouseCapacity;
    // The periods as stored, for spouses moved up.
    std::array<std::uint32_t, Periods> stored{};
    // Stores the text in the shared pool and returns its index with the StoredText tag; no text
    // gives NullValue.
    const auto keep = [&](std::optional<std::string> text) {
        if (!text) return RowWrites::NullValue;
        writes.texts.push_back(std::move(*text));
        return RowWrites::StoredText | static_cast<std::uint32_t>(writes.texts.size() - 1);
    };
    // The reverse of keep. The view points into writes.texts, so it must be used before another
    // text is added.
    const auto textOf = [&](std::uint32_t value) -> std::optional<std::string_view> {
        if (value == RowWrites::NullValue) return std::nullopt;
        return std::string_view(writes.texts[value & ~RowWrites::StoredText]);
    };
    // The loop has no step of its own: the inner loop over one record's changes moves i on to the
    // next record.
    for (std::size_t i = 0; i < order.size();) {
        const std::uint32_t record = changes[order[i]].record;
        Record& r = m_records[record];
        father = r.father;
        mother = r.mother;
        wed.clear();
        for (int k = 0; k < r.spouses; ++k)
            wed.push_back({spouses(r)[k].name, spouses(r)[k].start, spouses(r)[k].end, k});
        kids.assign(children(r), children(r) + r.children);
        sibs.assign(siblings(r), siblings(r) + r.siblings);
        columns = 0;
        moved = false;
        for (; i < order.size() && changes[order[i]].record == record; ++i)
            made[order[i]] = make(changes[order[i]], r);
        if (!columns) continue;

        // The check holds periods as numbers, so a spouse who moves up takes the stored text along
        // instead, and a text that is no date survives the move. The statement is prepared on
        // first need and reused, and SQLite wants it reset before it is bound again.
        if (moved) {
            if (!periods)
                periods = std::make_unique<SQLite::Statement>(
                    db.sql(), QStringLiteral("SELECT %1 FROM Individual WHERE rowid = ?")
                                  .arg(periodColumns.join(u','))
                                  .toStdString());
            periods->reset();
            periods->bind(1, static_cast<int64_t>(r.rowid));
            if (!periods->executeStep()) throw StorageError(SQLITE_NOTFOUND, QStringLiteral("a record went"));
            for (int k = 0; k < Periods; ++k)
                stored[static_cast<std::size_t>(k)] =
                    keep(periods->isColumnNull(k) ? std::nullopt
                                                  : std::optional<std::string>(periods->getColumn(k).getString()));
        }
        // The row notes where its values begin, so it must be added before any of them. Their
        // number is not stored: write counts the bits of columns.
        writes.rows.push_back({r.rowid, columns, static_cast<std::uint32_t>(writes.values.size())});
        const auto listed = [&](const std::vector<NameId>& list, int k) {
            return k < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(k)] : RowWrites::NullValue;
        };
        // The periods written for each spouse, as a fresh reading would read them.
        std::array<std::uint32_t, Periods> dates{};
        // Values are added in ascending position, one for each set bit, which is how write pairs
        // them with the columns again.
        for (int p = 0; p < LayoutFieldCount; ++p) {
            if (!(columns & bit(p))) continue;
            if (p == FatherPosition || p == MotherPosition) {
                writes.values.push_back(p == FatherPosition ? father : mother);
            } else if (p >= SpouseSlots.base && p <= SpouseSlots.last) {
                const int k = p - SpouseSlots.base;
                writes.values.push_back(k < static_cast<int>(wed.size()) ? wed[static_cast<std::size_t>(k)].name
                                                                         : RowWrites::NullValue);
            } else if (p >= FirstPeriodPosition && p <= LastPeriodPosition) {
                // Starts and ends alternate, so offset 5 is the end (5 % 2 = 1) of spouse 2 (5 /
                // 2), counted from zero.
                const int k = (p - FirstPeriodPosition) / 2;
                const bool start = (p - FirstPeriodPosition) % 2 == 0;
                std::uint32_t value = RowWrites::NullValue;
                if (k < static_cast<int>(wed.size())) {
                    const Wed& w = wed[static_cast<std::size_t>(k)];
                    // A spouse read from the file has a period column marked only after a move, so
                    // stored is filled by now. With A, B, A, C and the second A dropped, C sits in
                    // slot 2 but came from slot 3, and its start is stored[6].
                    if (w.from >= 0)
                        value = stored[static_cast<std::size_t>(2 * w.from + (start ? 0 : 1))];
                    else if (const FieldValue iso = isoOrNull(start ? w.start : w.end))
                        value = keep(iso->toStdString());
                }
                dates[static_cast<std::size_t>(p - FirstPeriodPosition)] = dateOf(textOf(value));
                writes.values.push_back(value);
            } else if (p >= ChildSlots.base && p <= ChildSlots.last) {
                writes.values.push_back(listed(kids, p - ChildSlots.base));
            } else {
                writes.values.push_back(listed(sibs, p - SiblingSlots.base));
            }
        }

        // The check now holds the record as a fresh reading of the file would.
        r.father = father;
        r.mother = mother;
        // When only the parents changed, the lists in m_relatives still hold.
        if (!(columns & ~(bit(FatherPosition) | bit(MotherPosition)))) continue;
        // The new lists go to the end of m_relatives, so no other record's beginning shifts. The
        // order is spouses with their two dates, then children, then siblings, and rankNames reads
        // the last two as one run.
        r.relativesBegin = static_cast<std::uint32_t>(m_relatives.size());
        for (std::size_t k = 0; k < wed.size(); ++k) {
            const Wed& w = wed[k];
            // A slot whose period was written takes the date of the text just stored; any other
            // keeps the date the check already had.
            const bool rewritten = columns & bit(periodStartPosition(static_cast<int>(k)));
            m_relatives.insert(m_relatives.end(),
                               {w.name, rewritten ? dates[2 * k] : w.start, rewritten ? dates[2 * k + 1] : w.end});
        }
        m_relatives.insert(m_relatives.end(), kids.begin(), kids.end());
        m_relatives.insert(m_relatives.end(), sibs.begin(), sibs.end());
        r.spouses = static_cast<std::uint8_t>(wed.size());
        r.children = static_cast<std::uint8_t>(kids.size());
        r.siblings = static_cast<std::uint8_t>(sibs.size());
    }
    return writes;
}

// The stop flag is looked at between rows, so a row is never left half written, but the rows
// before the stop have been sent. done hears of every 2048th row and not of a shorter remainder,
// so the caller has to report the end itself.
void FamilyCheck::write(Database& db, const RowWrites& writes, const std::function<void(std::size_t)>& done,
                        const std::atomic<bool>& stop) const
{
    RowUpdates updates(db);
    History* history = db.history();
    // The views point into m_names and writes.texts, neither of which changes during the loop. The
    // vector is reused from row to row.
    std::vector<std::optional<std::string_view>> values;
    for (std::size_t i = 0; i < writes.rows.size() && !stop; ++i) {
        const RowWrites::Row& row = writes.rows[i];
        values.clear();
        for (int k = 0; k < std::popcount(row.columns); ++k) {
            const std::uint32_t value = writes.values[row.first + static_cast<std::uint32_t>(k)];
            if (value == RowWrites::NullValue)
                values.emplace_back();
            else if (value & RowWrites::StoredText)
                values.emplace_back(writes.texts[value & ~RowWrites::StoredText]);
            else
                values.emplace_back(m_names.text(value));
        }
        updates.write(row.rowid, row.columns, values.data());
        // History is handed over after rows 256, 512 and so on.
        if ((i & 255) == 255 && history) history->handOverFull();
        if ((i & 2047) == 2047) done(i + 1);
    }
}

void FamilyCheck::findAgain(QDate today, const std::function<void(int)>& progress, unsigned threads)
{
    m_findings = {};
    m_refs = {};
    // The changes may have altered which names are met first, so the ranks are counted again
    // before the search.
    rankNames();
    find(today, progress, 0, threads);
}

// Gives each name its place in the order of first mention. If the first record is A with parents B
// and C and the second is B with child A, the ranks are A 0, B 1, C 2.
void FamilyCheck::rankNames()
{
    constexpr std::uint32_t Unranked = UINT32_MAX;
    m_rank.assign(m_names.size(), Unranked);
    std::uint32_t next = 0;
    const auto meet = [&](NameId n) {
        if (m_rank[n] == Unranked) m_rank[n] = next++;
    };
    // In the order in which the reading interns the names of a record.
    for (const Record& r : m_records) {
        meet(r.name);
        if (r.father != NoName) {
            meet(r.father);
            meet(r.mother);
        }
        for (int s = 0; s < r.spouses; ++s)
            meet(spouses(r)[s].name);
        // Siblings follow the children directly in memory, so one loop covers both.
        const NameId* kin = children(r);
        for (int k = 0; k < r.children + r.siblings; ++k)
            meet(kin[k]);
    }
    // A name no longer named anywhere comes after the others, as a fresh reading would not have it.
    for (std::uint32_t& r : m_rank) {
        if (r == Unranked) r = next++;
    }
}
