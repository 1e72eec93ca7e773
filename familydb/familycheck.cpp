#include "familycheck.h"
#include "familycheckparts.h"

#include "processors.h"
#include "relations.h"
#include "storage.h"

#include <algorithm>
#include <exception>
#include <future>
#include <thread>
#include <unordered_map>
#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace checkparts;

namespace
{

// Ten months on, as yyyymmdd: a day past the month's end still compares as the days before it.
std::uint32_t tenMonthsAfter(std::uint32_t date)
{
    const std::uint32_t month = date / 100 % 100 + 10;
    return date + (month > 12 ? Years - 200 : 1000);
}

} // namespace

FindingGroup groupOf(FindingKind kind)
{
    if (kind <= FindingKind::SiblingsUnlisted) return FindingGroup::OneSided;
    switch (kind) {
    case FindingKind::NameWithoutRecord:
        return FindingGroup::NoRecord;
    case FindingKind::NamesAlike:
        return FindingGroup::Alike;
    case FindingKind::SameName:
        return FindingGroup::SameName;
    case FindingKind::SoundsAlike:
        return FindingGroup::SoundsAlike;
    case FindingKind::OlderThan120:
        return FindingGroup::Gaps;
    case FindingKind::NamesItself:
    case FindingKind::ParentsOfEachOther:
    case FindingKind::ListedTwice:
        return FindingGroup::OneSided;
    default:
        return FindingGroup::Dates;
    }
}

void ReleaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

FamilyCheck::FamilyCheck(Database& db, QDate today, const std::function<void(int)>& progress,
                         unsigned threads)
{
#ifdef __GLIBC__
    // The allocator serves a block from its heap once a block as large was freed, and the heap keeps
    // what is freed in its midst: the lists of a large check, freed and made again by Mend all, would
    // stay in the process. Blocks from a megabyte on are mapped of their own and go back when freed.
    static const bool mapped = mallopt(M_MMAP_THRESHOLD, 1 << 20) != 0;
    (void)mapped;
#endif
    check(db, today, progress, threads);
    // What the check used only while checking, and its threads' lists, are gone by now.
    ReleaseFreedMemory();
}

// Reading the family takes about two thirds of the time, the pass over the records a quarter.
constexpr int Read = 650, Passed = 880, SiblingsFound = 930;

void FamilyCheck::check(Database& db, QDate today, const std::function<void(int)>& progress, unsigned threads)
{
    // Taken before the reading, so that a change made while it reads makes the check out of date.
    m_stamp = StampOf(db);
    storage([&] {
        read(db, [&](int permille) {
            if (progress) progress(permille * Read / 1000);
        });
    });
    find(today, progress, Read, threads);
}

void FamilyCheck::find(QDate today, const std::function<void(int)>& progress, int from, unsigned threads)
{
    const auto tell = [&](int permille) {
        if (progress) progress(from + (permille - Read) * (1000 - from) / (1000 - Read));
    };
    std::future<std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>>> sounds;
    if (!m_kept) sounds = std::async(std::launch::async, [this] { return soundsAlike(); });
    // One pass over the records finds the relations, who names the names no record bears, and the
    // dates. It only reads what the reading built, so runs of records go to threads of their own; this
    // thread takes the first run and tells the progress, the others being as far along.
    const std::uint32_t day = dateNumber(today);
    const auto records = static_cast<std::uint32_t>(m_records.size());
    constexpr std::uint32_t LeastRun = 4096;
    const unsigned runs =
        std::clamp(threads ? threads : usableProcessors(), 1u, std::max(1u, records / LeastRun));
    std::vector<Pass> passes(runs);
    for (Pass& pass : passes) {
        // Room for as many findings as a large family makes, so that a run's lists are not copied
        // as they grow, nor twice their size while they do.
        const std::size_t share = records / runs + 1;
        pass.findings.reserve(8 * share);
        pass.dates.reserve(share);
        pass.namings.reserve(4 * share);
    }
    {
        std::vector<std::exception_ptr> failed(runs);
        std::vector<std::jthread> helpers;
        const auto bound = [&](unsigned run) {
            return static_cast<std::uint32_t>(std::uint64_t(records) * run / runs);
        };
        for (unsigned run = 1; run < runs; ++run) {
            helpers.emplace_back([&, run] {
                try {
                    passOver(bound(run), bound(run + 1), day, passes[run], {});
                } catch (...) {
                    failed[run] = std::current_exception();
                }
            });
        }
        const std::uint32_t first = bound(1);
        passOver(0, first, day, passes[0], [&](std::uint32_t done) {
            tell(Read + static_cast<int>(std::uint64_t(done) * (Passed - Read) / first));
        });
        for (std::jthread& helper : helpers)
            helper.join();
        for (const std::exception_ptr& failure : failed) {
            if (failure) std::rethrow_exception(failure);
        }
    }
    // Each run's lists go as soon as they are joined: a large family's are some hundred megabytes.
    const auto join = [&](auto member, auto& joined) {
        std::size_t size = joined.size();
        for (const Pass& pass : passes)
            size += (pass.*member).size();
        joined.reserve(size);
        for (Pass& pass : passes) {
            joined.insert(joined.end(), (pass.*member).begin(), (pass.*member).end());
            pass.*member = {};
        }
    };
    std::vector<std::pair<NameId, std::uint32_t>> namings;
    std::vector<Finding> dates;
    join(&Pass::namings, namings);
    join(&Pass::dates, dates);
    // Room for the later findings too: the date findings, and at most about one for each name and
    // each record. What they do not take is never touched.
    std::size_t found = dates.size() + m_names.size() + m_records.size();
    for (const Pass& pass : passes)
        found += pass.findings.size();
    m_findings.reserve(found);
    join(&Pass::findings, m_findings);
    passes = {};
    ReleaseFreedMemory();
    tell(Passed);
    findSiblingsUnlisted();
    tell(SiblingsFound);
    settleParentProposals();
    findNames(namings);
    namings = {};
    for (const auto& [first, line] : m_kept ? std::move(m_kept->sounds) : sounds.get())
        addWithRefs(FindingKind::SoundsAlike, Mendable::No, first, line);
    m_kept.reset();
    tell(1000);
    // The gaps after the dates in conflict, each in the order of the records.
    std::stable_partition(dates.begin(), dates.end(),
                          [](const Finding& f) { return groupOf(f.kind) == FindingGroup::Dates; });
    m_findings.insert(m_findings.end(), dates.begin(), dates.end());
    m_thisYear = today.year();
}

void FamilyCheck::passOver(std::uint32_t from, std::uint32_t to, std::uint32_t today, Pass& pass,
                           const std::function<void(std::uint32_t)>& progress) const
{
    for (std::uint32_t i = from; i < to; ++i) {
        findRelations(i, pass);
        findDates(i, today, pass.dates);
        if (progress && ((i - from) & 0x3fff) == 0x3fff) progress(i - from);
    }
}

inline void FamilyCheck::add(FindingKind kind, Mendable mend, std::uint32_t a, std::uint32_t b,
                             std::uint32_t c)
{
    // What a, b and c mean is settled by the kind; text(), mendSteps() and rowidToShow() must read
    // them the way the finder wrote them.
    m_findings.push_back({kind, mend, a, b, c});
}

void FamilyCheck::addWithRefs(FindingKind kind, Mendable mend, std::uint32_t a,
                              const std::vector<std::uint32_t>& refs)
{
    // For these kinds b is where the references start in m_refs and c is their number. The size
    // has to be taken before the references are appended. Whether they are records or name ids
    // again depends on the kind.
    m_findings.push_back(
        {kind, mend, a, static_cast<std::uint32_t>(m_refs.size()), static_cast<std::uint32_t>(refs.size())});
    m_refs.insert(m_refs.end(), refs.begin(), refs.end());
}

inline std::uint32_t FamilyCheck::resolve(NameId name, std::uint32_t namer, Pass& pass) const
{
    const std::uint32_t j = m_firstBearer[name];
    if (j != NoRecord) return j;
    // A record naming it twice is one mention.
    if (pass.namings.empty() || pass.namings.back() != std::pair(name, namer))
        pass.namings.emplace_back(name, namer);
    return NoRecord;
}

template <class Test> inline bool FamilyCheck::anyBearer(NameId name, std::uint32_t self, Test test) const
{
    if (m_bearers[name] < 2) {
        const std::uint32_t j = m_firstBearer[name];
        return j != NoRecord && j != self && test(m_records[j]);
    }
    auto at = std::lower_bound(m_sharedBearers.begin(), m_sharedBearers.end(), std::pair(name, 0u));
    for (; at != m_sharedBearers.end() && at->first == name; ++at) {
        if (at->second != self && test(m_records[at->second])) return true;
    }
    return false;
}

std::uint32_t FamilyCheck::firstOther(NameId name, std::uint32_t self) const
{
    if (m_firstBearer[name] != self || m_bearers[name] < 2) return m_firstBearer[name];
    auto at = std::lower_bound(m_sharedBearers.begin(), m_sharedBearers.end(), std::pair(name, self + 1));
    return at->second;
}

inline Mendable FamilyCheck::writable(const Record& r) const
{
    if (blank(r.name)) return Mendable::BlankName;
    if (m_bearers[r.name] > 1) return Mendable::SharedName;
    return Mendable::Yes;
}

// Each relation name is followed to the record that bears it. A name borne by two records is followed
// to neither: the relation holds when any of them holds its other side, and is never mended, since
// which of them was meant cannot be known.
void FamilyCheck::findRelations(std::uint32_t i, Pass& pass) const
{
    const Record& a = m_records[i];
    findParentsOf(i, pass);
    const auto room = [&](int listed, int capacity) {
        return listed < capacity ? writable(a) : Mendable::NoRoom;
    };
    const Spouse* wed = spouses(a);
    for (int s = 0; s < a.spouses; ++s) {
        const NameId n = wed[s].name;
        if (blank(n) || placeholder(n)) continue;
        const std::uint32_t j = resolve(n, i, pass);
        if (j == NoRecord) continue;
        const auto c = static_cast<std::uint32_t>(s);
        if (m_bearers[n] > 1) {
            if (!anyBearer(n, i, [&](const Record& b) { return spouseEntry(b, a.name) != nullptr; }))
                pass.add(FindingKind::SpouseOneSided, Mendable::SharedName, i, firstOther(n, i), c);
            continue;
        }
        if (j == i) {
            pass.add(FindingKind::NamesItself, Mendable::No, i, i,
                     static_cast<std::uint32_t>(SelfRelation::Spouse));
            continue;
        }
        const Record& b = m_records[j];
        const Spouse* back = spouseEntry(b, a.name);
        if (!back)
            pass.add(FindingKind::SpouseOneSided, room(b.spouses, SpouseCapacity), i, j, c);
        else if ((back->start != wed[s].start || back->end != wed[s].end) && i < j)
            pass.add(FindingKind::SpousePeriodsDiffer, Mendable::No, i, j, c);
    }
    findChildrenOf(i, pass);
    const NameId* sibs = siblings(a);
    for (int s = 0; s < a.siblings; ++s) {
        const NameId n = sibs[s];
        if (blank(n) || placeholder(n)) continue;
        const std::uint32_t j = resolve(n, i, pass);
        if (j == NoRecord) continue;
        const auto lists = [&](const Record& b) { return this->lists(siblings(b), b.siblings, a.name); };
        if (m_bearers[n] > 1) {
            if (!anyBearer(n, i, lists))
                pass.add(FindingKind::SiblingOneSided, Mendable::SharedName, i, firstOther(n, i));
            continue;
        }
        if (j == i) {
            pass.add(FindingKind::NamesItself, Mendable::No, i, i,
                     static_cast<std::uint32_t>(SelfRelation::Sibling));
            continue;
        }
        if (!lists(m_records[j]))
            pass.add(FindingKind::SiblingOneSided, room(m_records[j].siblings, SiblingCapacity), i, j);
    }
    findRepeats(i, pass);
}

void FamilyCheck::findParentsOf(std::uint32_t i, Pass& pass) const
{
    const Record& a = m_records[i];
    if (a.father == NoName) return;
    for (const NameId parent : {a.father, a.mother == a.father ? NoName : a.mother}) {
        if (parent == NoName || blank(parent) || placeholder(parent)) continue;
        const std::uint32_t j = resolve(parent, i, pass);
        if (j == NoRecord) continue;
        const auto lists = [&](const Record& p) { return this->lists(children(p), p.children, a.name); };
        if (m_bearers[parent] > 1) {
            if (!anyBearer(parent, i, lists))
                pass.add(FindingKind::ParentWithoutChild, Mendable::SharedName, i, firstOther(parent, i));
            continue;
        }
        if (j == i) {
            pass.add(
                FindingKind::NamesItself, Mendable::No, i, i,
                static_cast<std::uint32_t>(parent == a.father ? SelfRelation::Father : SelfRelation::Mother));
            continue;
        }
        const Record& p = m_records[j];
        // Told once, from the first of the two; neither is then made the other's child.
        const bool eachOther = m_bearers[a.name] == 1 && (p.father == a.name || p.mother == a.name);
        if (eachOther && i < j) pass.add(FindingKind::ParentsOfEachOther, Mendable::No, i, j);
        if (!lists(p))
            pass.add(FindingKind::ParentWithoutChild,
                     eachOther                    ? Mendable::No
                     : p.children < ChildCapacity ? writable(a)
                                                  : Mendable::NoRoom,
                     i, j);
    }
}

void FamilyCheck::findChildrenOf(std::uint32_t i, Pass& pass) const
{
    const Record& a = m_records[i];
    const NameId* kids = children(a);
    for (int k = 0; k < a.children; ++k) {
        const NameId n = kids[k];
        if (blank(n) || placeholder(n)) continue;
        const std::uint32_t j = resolve(n, i, pass);
        if (j == NoRecord) continue;
        if (m_bearers[n] > 1) {
            if (anyBearer(n, i, [&](const Record& c) { return c.father == a.name || c.mother == a.name; }))
                continue;
            const bool orphan = anyBearer(n, i, [](const Record& c) { return c.father == NoName; });
            const std::uint32_t shown = firstOther(n, i);
            pass.add(orphan ? FindingKind::ChildWithoutParents : FindingKind::ChildNamesOtherParents,
                     orphan ? Mendable::SharedName : Mendable::No, i, shown, NoName);
            continue;
        }
        if (j == i) {
            pass.add(FindingKind::NamesItself, Mendable::No, i, i,
                     static_cast<std::uint32_t>(SelfRelation::Child));
            continue;
        }
        const Record& child = m_records[j];
        if (child.father == NoName) {
            NameId other = NoName;
            const Mendable mend = parentsMend(a, n, other);
            pass.add(FindingKind::ChildWithoutParents, mend, i, j, other);
        } else if (child.father != a.name && child.mother != a.name) {
            pass.add(FindingKind::ChildNamesOtherParents, Mendable::No, i, j);
        }
    }
}

// Father and Mother are set together, so a child's parents are certain only when the lister and
// exactly one of its spouses both list the child, and their Sex tells which is the father.
Mendable FamilyCheck::parentsMend(const Record& lister, NameId child, NameId& other) const
{
    if (const Mendable name = writable(lister); name != Mendable::Yes) return name;
    const Spouse* wed = spouses(lister);
    std::uint32_t partner = NoRecord;
    int partners = 0;
    bool shared = false;
    for (int s = 0; s < lister.spouses; ++s) {
        const NameId n = wed[s].name;
        if (blank(n) || placeholder(n) || n == lister.name || recordOf(n) == NoRecord) continue;
        const auto listsChild = [&](const Record& q) { return lists(children(q), q.children, child); };
        if (m_bearers[n] > 1) {
            shared = shared || anyBearer(n, NoRecord, listsChild);
            continue;
        }
        if (listsChild(m_records[recordOf(n)])) {
            ++partners;
            partner = recordOf(n);
            other = n;
        }
    }
    if (shared) return Mendable::SharedName;
    if (partners != 1) {
        other = NoName;
        return Mendable::OtherParentUnknown;
    }
    // One Sex read is enough when the other is not recorded.
    const std::uint8_t mine = lister.sex, theirs = m_records[partner].sex;
    if (mine == SexUnreadable || theirs == SexUnreadable) return Mendable::SexUnread;
    if (mine == 0 && theirs == 0) return Mendable::SexUnknown;
    if (mine == theirs) return Mendable::SameSex;
    return Mendable::Yes;
}

bool FamilyCheck::listerIsFather(const Finding& f) const
{
    const std::uint8_t sex = m_records[f.a].sex;
    return sex == Male || (sex == 0 && m_records[recordOf(f.c)].sex == Female);
}

void FamilyCheck::findRepeats(std::uint32_t i, Pass& pass) const
{
    const Record& r = m_records[i];
    const auto repeated = [&](const NameId* names, int count, int stride, Relation relation) {
        for (int x = 1; x < count; ++x) {
            const NameId n = names[x * stride];
            if (blank(n)) continue;
            int first = -1;
            for (int y = 0; y < x && first < 0; ++y) {
                if (names[y * stride] == n) first = y;
            }
            // Told at its second entry only.
            bool earlier = false;
            for (int y = first + 1; y < x && first >= 0; ++y)
                earlier = earlier || names[y * stride] == n;
            if (first < 0 || earlier) continue;
            Mendable mend = m_bearers[n] > 1 ? Mendable::SharedName : Mendable::Yes;
            if (relation == Relation::Spouses && mend == Mendable::Yes) {
                for (int y = first + 1; y < count; ++y) {
                    if (names[y * stride] == n && (names[y * stride + 1] != names[first * stride + 1] ||
                                                   names[y * stride + 2] != names[first * stride + 2]))
                        mend = Mendable::RepeatDiffers;
                }
            }
            pass.add(FindingKind::ListedTwice, mend, i, n, static_cast<std::uint32_t>(relation));
        }
    };
    repeated(m_relatives.data() + r.relativesBegin, r.spouses, 3, Relation::Spouses);
    repeated(children(r), r.children, 1, Relation::Children);
    repeated(siblings(r), r.siblings, 1, Relation::Siblings);
}

void FamilyCheck::siblingPairs(const std::uint32_t* records, std::uint32_t count,
                               const std::function<void(std::uint32_t, std::uint32_t)>& pair) const
{
    for (std::uint32_t x = 0; x < count; ++x) {
        for (std::uint32_t y = x + 1; y < count; ++y) {
            const Record& rx = m_records[records[x]];
            const Record& ry = m_records[records[y]];
            if (rx.name == ry.name || lists(siblings(rx), rx.siblings, ry.name) ||
                lists(siblings(ry), ry.siblings, rx.name))
                continue;
            pair(records[x], records[y]);
        }
    }
}

// The children of one couple that list each other on neither side are one finding: a family of
// sixteen children would otherwise give 120 lines. Children of the import's "Unknown" are no couple's.
void FamilyCheck::findSiblingsUnlisted()
{
    // Records with parents, keyed by the two parents' names, so that each couple's children sit together.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> byParents;
    for (std::uint32_t i = 0; i < m_records.size(); ++i) {
        const Record& r = m_records[i];
        if (r.father == NoName || blank(r.father) || blank(r.mother) || placeholder(r.father) ||
            placeholder(r.mother))
            continue;
        byParents.emplace_back(std::uint64_t(rank(r.father)) << 32 | rank(r.mother), i);
    }
    std::sort(byParents.begin(), byParents.end());
    std::vector<std::uint32_t> couple, involved;
    std::unordered_map<std::uint32_t, int> missing;
    for (std::size_t from = 0; from < byParents.size();) {
        std::size_t to = from + 1;
        while (to < byParents.size() && byParents[to].first == byParents[from].first)
            ++to;
        couple.clear();
        for (std::size_t x = from; x < to; ++x)
            couple.push_back(byParents[x].second);
        from = to;
        if (couple.size() < 2) continue;
        missing.clear();
        siblingPairs(couple.data(), static_cast<std::uint32_t>(couple.size()),
                     [&](std::uint32_t x, std::uint32_t y) {
                         ++missing[x];
                         ++missing[y];
                     });
        if (missing.empty()) continue;
        involved.clear();
        for (const std::uint32_t c : couple) {
            if (missing.count(c)) involved.push_back(c);
        }
        const Record& first = m_records[involved.front()];
        Mendable mend =
            m_bearers[first.father] > 1 || m_bearers[first.mother] > 1 ? Mendable::SharedName : Mendable::Yes;
        for (const std::uint32_t c : involved) {
            if (mend != Mendable::Yes) break;
            mend = m_records[c].siblings + missing[c] > SiblingCapacity ? Mendable::NoRoom
                                                                        : writable(m_records[c]);
        }
        addWithRefs(FindingKind::SiblingsUnlisted, mend, involved.front(), involved);
    }
}

// The parents a child is given must be the only records that list it: a lister outside the couple,
// or two couples, leave the choice to the user.
void FamilyCheck::settleParentProposals()
{
    std::unordered_map<std::uint32_t, std::pair<NameId, NameId>> proposed;
    std::unordered_map<std::uint32_t, bool> disputed;
    const auto proposal = [&](const Finding& f) {
        const Record& parent = m_records[f.a];
        return listerIsFather(f) ? std::pair(parent.name, f.c) : std::pair(f.c, parent.name);
    };
    for (const Finding& f : m_findings) {
        if (f.kind != FindingKind::ChildWithoutParents || f.mend != Mendable::Yes) continue;
        const auto [at, inserted] = proposed.emplace(f.b, proposal(f));
        if (!inserted && at->second != proposal(f)) disputed[f.b] = true;
    }
    if (proposed.empty()) return;
    for (const Finding& f : m_findings) {
        if (f.kind != FindingKind::ChildWithoutParents) continue;
        const auto at = proposed.find(f.b);
        const NameId lister = m_records[f.a].name;
        if (at != proposed.end() && lister != at->second.first && lister != at->second.second)
            disputed[f.b] = true;
    }
    for (Finding& f : m_findings) {
        if (f.kind == FindingKind::ChildWithoutParents && f.mend == Mendable::Yes && disputed.count(f.b))
            f.mend = Mendable::TwoCouples;
    }
}

void FamilyCheck::findDates(std::uint32_t i, std::uint32_t today, std::vector<Finding>& dates) const
{
    const Record& r = m_records[i];
    const auto found = [&](FindingKind kind, std::uint32_t b = 0, std::uint32_t c = 0) {
        dates.push_back({kind, Mendable::No, i, b, c});
    };
    if (r.birth && r.death && r.death < r.birth) found(FindingKind::DeathBeforeBirth);
    if (r.birth && !r.death && today / Years > r.birth / Years + 120) found(FindingKind::OlderThan120);
    if (r.birth > today) found(FindingKind::BornAfterToday);
    if (r.death > today) found(FindingKind::DiedAfterToday);
    if (r.birth && r.father != NoName) {
        for (const NameId parent : {r.father, r.mother == r.father ? NoName : r.mother}) {
            const std::uint32_t j = parent == NoName ? NoRecord : only(parent);
            if (j == NoRecord || j == i) continue;
            const Record& p = m_records[j];
            if (p.birth && r.birth < p.birth + 12 * Years) found(FindingKind::BornBeforeParentWas12, j);
            if (p.death && parent == r.father && r.birth > tenMonthsAfter(p.death))
                found(FindingKind::BornAfterFatherDied, j);
            if (p.death && parent == r.mother && r.birth > p.death)
                found(FindingKind::BornAfterMotherDied, j);
        }
    }
    const Spouse* s = spouses(r);
    for (int k = 0; k < r.spouses; ++k) {
        if (!s[k].start) continue;
        const std::uint32_t j = only(s[k].name);
        // A marriage both records hold alike is told once, from the first of them.
        if (j != NoRecord && j < i) {
            const Spouse* back = spouseEntry(m_records[j], r.name);
            if (back && back->start == s[k].start) continue;
        }
        for (const std::uint32_t partner : {i, j}) {
            if (partner == NoRecord || (partner == j && j == i)) continue;
            const Record& p = m_records[partner];
            if (p.birth && s[k].start < p.birth + 12 * Years)
                found(FindingKind::MarriedBefore12, s[k].name, partner);
            if (p.death && s[k].start > p.death) found(FindingKind::MarriedAfterDeath, s[k].name, partner);
        }
    }
}
