// The check's findings about names themselves: names written alike, names no record bears and
// names borne by more than one record.
#include "familycheck.h"
#include "familycheckparts.h"

#include <algorithm>

using namespace checkparts;

void FamilyCheck::findNames(std::vector<std::pair<NameId, std::uint32_t>>& namings)
{
    std::vector<std::vector<NameId>> alike = m_kept ? std::move(m_kept->alike) : m_names.alikeGroups();
    if (!m_rank.empty()) {
        const auto earlier = [&](NameId x, NameId y) { return rank(x) < rank(y); };
        for (std::vector<NameId>& group : alike)
            std::sort(group.begin(), group.end(), earlier);
        std::sort(alike.begin(), alike.end(),
                  [&](const auto& x, const auto& y) { return earlier(x.front(), y.front()); });
    }

    // Names no record bears, in the order in which the records first name them -- the order of their
    // ids, since the scan met them in that order -- each with the records that name it, the first
    // namer first. The mentions came in record order, and the records break ties: a sort in place,
    // sparing the copy of some millions of mentions that a stable sort makes.
    std::vector<std::uint32_t> refs;
    {
        std::vector<std::pair<NameId, std::uint32_t>>& byName = namings;
        std::sort(byName.begin(), byName.end(), [&](const auto& x, const auto& y) {
            return rank(x.first) != rank(y.first) ? rank(x.first) < rank(y.first) : x.second < y.second;
        });
        for (std::size_t from = 0; from < byName.size();) {
            const NameId n = byName[from].first;
            refs.assign(1, byName[from].second);
            std::size_t to = from + 1;
            for (; to < byName.size() && byName[to].first == n; ++to)
                refs.push_back(byName[to].second);
            // The later namers once each, in record order.
            std::sort(refs.begin() + 1, refs.end());
            refs.erase(std::unique(refs.begin() + 1, refs.end()), refs.end());
            refs.erase(std::remove(refs.begin() + 1, refs.end(), refs.front()), refs.end());
            addWithRefs(FindingKind::NameWithoutRecord, Mendable::No, n, refs);
            from = to;
        }
    }

    // A record that lists two names of one group would list one person twice once they are one name.
    std::vector<bool> listedTogether(alike.size(), false);
    if (!alike.empty()) {
        constexpr std::uint32_t NoGroup = UINT32_MAX;
        std::vector<std::uint32_t> groupOfName(m_names.size(), NoGroup);
        for (std::uint32_t g = 0; g < alike.size(); ++g) {
            for (const NameId n : alike[g])
                groupOfName[n] = g;
        }
        std::vector<std::pair<std::uint32_t, NameId>> seen;
        const auto look = [&](NameId n) {
            if (n == NoName || groupOfName[n] == NoGroup) return;
            for (const auto& [g, other] : seen) {
                if (g == groupOfName[n] && other != n) listedTogether[g] = true;
            }
            seen.emplace_back(groupOfName[n], n);
        };
        for (const Record& r : m_records) {
            seen.clear();
            if (r.father != NoName) {
                look(r.father);
                look(r.mother);
            }
            seen.clear();
            for (int s = 0; s < r.spouses; ++s)
                look(spouses(r)[s].name);
            seen.clear();
            for (int k = 0; k < r.children; ++k)
                look(children(r)[k]);
            seen.clear();
            for (int k = 0; k < r.siblings; ++k)
                look(siblings(r)[k]);
        }
        // Nor is a name added to a list that holds another form of it: the list would then name one
        // person twice, or two people be taken for one.
        const auto holdsAlike = [&](const NameId* names, int count, int stride, NameId n) {
            for (int k = 0; k < count && groupOfName[n] != NoGroup; ++k) {
                const NameId m = names[k * stride];
                if (m != n && groupOfName[m] == groupOfName[n]) return true;
            }
            return false;
        };
        for (Finding& f : m_findings) {
            if (f.mend != Mendable::Yes) continue;
            const NameId added = m_records[f.a].name;
            // b is the record to be added to, but for the children of a couple, who are listed in refs.
            const auto to = [&]() -> const Record& { return m_records[f.b]; };
            bool alikeListed = false;
            if (f.kind == FindingKind::ParentWithoutChild)
                alikeListed = holdsAlike(children(to()), to().children, 1, added);
            else if (f.kind == FindingKind::SpouseOneSided)
                alikeListed = holdsAlike(m_relatives.data() + to().relativesBegin, to().spouses, 3, added);
            else if (f.kind == FindingKind::SiblingOneSided)
                alikeListed = holdsAlike(siblings(to()), to().siblings, 1, added);
            else if (f.kind == FindingKind::SiblingsUnlisted) {
                for (std::uint32_t x = 0; x < f.c && !alikeListed; ++x) {
                    const Record& c = m_records[m_refs[f.b + x]];
                    for (std::uint32_t y = 0; y < f.c && !alikeListed; ++y)
                        alikeListed = holdsAlike(siblings(c), c.siblings, 1, m_records[m_refs[f.b + y]].name);
                }
            }
            if (alikeListed) f.mend = Mendable::AlikeInList;
        }
    }
    for (std::uint32_t g = 0; g < alike.size(); ++g) {
        const std::vector<NameId>& group = alike[g];
        // Blank names are no names; the records that bear them are told as such.
        if (blank(group.front())) continue;
        int borne = 0;
        int onlyOneRecord = 0;
        for (const NameId n : group) {
            borne += m_bearers[n] != 0;
            onlyOneRecord += m_bearers[n] == 1;
        }
        const Mendable mend = borne != 1 || onlyOneRecord != 1 ? Mendable::AlikeBorne
                              : listedTogether[g]              ? Mendable::AlikeListedTogether
                                                               : Mendable::Yes;
        addWithRefs(FindingKind::NamesAlike, mend, group.front(),
                    std::vector<std::uint32_t>(group.begin(), group.end()));
    }

    std::vector<std::pair<NameId, std::uint32_t>> shared;
    for (std::uint32_t i = 0; i < m_records.size(); ++i) {
        if (m_bearers[m_records[i].name] > 1) shared.emplace_back(m_firstBearer[m_records[i].name], i);
    }
    std::sort(shared.begin(), shared.end());
    for (std::size_t from = 0; from < shared.size();) {
        refs.clear();
        std::size_t to = from;
        for (; to < shared.size() && shared[to].first == shared[from].first; ++to)
            refs.push_back(shared[to].second);
        addWithRefs(FindingKind::SameName, Mendable::No, m_records[refs.front()].name, refs);
        from = to;
    }
}
