#include "exporting.h"

// The family records an import kept: matched with the families the columns give, and written back with
// their members.
namespace exporting
{

// The records that the children of the kept families name, found in one pass over the kept ids.
void Exporter::resolveKeptChildren()
{
    if (m_byXref.isEmpty()) return;
    for (size_t k = 0; k < m_keptXrefAt.size(); ++k) {
        const int end =
            k + 1 == m_keptXrefAt.size() ? static_cast<int>(m_keptXrefs.size()) : m_keptXrefAt[k + 1].at;
        const auto it = m_byXref.find(
            QString::fromUtf8(m_keptXrefs.constData() + m_keptXrefAt[k].at, end - m_keptXrefAt[k].at));
        if (it != m_byXref.end() && *it == NoOne) *it = m_keptXrefAt[k].record;
    }
    for (KeptFamily& family : m_keptFamilies) {
        for (const QString& xref : family.childIds) {
            if (const int child = personOfXref(xref); child != NoOne) family.children.push_back(child);
        }
        family.childIds.clear();
    }
}

void Exporter::readKeptFamilies(const IndividualRecord& record, int r)
{
    for (const KeptRecord& kept : record.kept) {
        if (TagOf(keptTag(kept.lines)) != Tag::Fam) continue;
        const GedcomRecord lines = ReadKept(kept.lines);
        KeptFamily family{r, kept.id, lines.at(0).xref, kept.partner, 0, {}, {}};
        for (const int c : lines.children(0)) {
            const GedcomLine& l = lines.at(c);
            const Tag tag = TagOf(l.tag);
            if (tag == Tag::Husb && !family.role) family.role = 'H';
            if (tag == Tag::Wife && !family.role) family.role = 'W';
            // Partners are found by their ids too, to write them as the record has them.
            if ((tag == Tag::Husb || tag == Tag::Wife) && l.pointer &&
                !m_byXref.contains(l.value))
                m_byXref.insert(l.value, NoOne);
            if (tag == Tag::Chil && l.pointer) {
                family.childIds << l.value;
                m_byXref.insert(l.value, NoOne);
            }
        }
        m_keptFamilies.push_back(std::move(family));
    }
}

void Exporter::moveChildren(int from, int to, const std::vector<int>& children)
{
    std::vector<int>& mine = m_families[static_cast<size_t>(from)].children;
    for (const int child : children) {
        const auto it = std::find(mine.begin(), mine.end(), child);
        if (it == mine.end()) continue;
        mine.erase(it);
        if (const auto large = m_largeFamilies.find(from); large != m_largeFamilies.end())
            large->remove(child);
        if (isRecord(child) && m_parentsFamily[static_cast<size_t>(child)] == from)
            m_parentsFamily[static_cast<size_t>(child)] = to;
        addChild(to, child);
    }
}

// A couple that neither partner's spouse slots hold, both being full: an import kept it with the family
// record only, since the columns had no room for it on either side.
bool Exporter::beyondBothSlots(int a, int b) const
{
    const int capacity = SpouseSlots.capacity();
    return isRecord(a) && isRecord(b) && m_spouses.size(a) == capacity && m_spouses.size(b) == capacity &&
           m_spouses.indexOf(b, a) < 0;
}

// Each kept family goes to the family the columns give for its partners, or its brothers and sisters
// without parents; a second one of the same partners, or of one partner alone, becomes a family of its
// own with its own children. One whose partner is no longer a spouse goes with that spouse.
void Exporter::claimKeptFamilies()
{
    for (const KeptFamily& kept : m_keptFamilies) {
        int f = NoOne;
        if (!kept.role) {
            f = m_noParents.value(kept.with, NoOne);
            if (f == NoOne) {
                f = static_cast<int>(m_families.size());
                m_families.emplace_back();
                m_noParents.insert(kept.with, f);
                addChild(f, kept.with);
            }
        } else if (!kept.partner) {
            f = coupleFamily(kept.with, NoOne, false);
            Family& fam = m_families[static_cast<size_t>(f)];
            if (!fam.rolesFromParents) {
                fam.husband = kept.role == 'H' ? kept.with : NoOne;
                fam.wife = kept.role == 'H' ? NoOne : kept.with;
            }
        } else {
            const int partner = m_names.find(*kept.partner);
            if (partner != NoOne && m_spouses.indexOf(kept.with, partner) >= 0) {
                f = m_couples.value(qMakePair(std::min(kept.with, partner), std::max(kept.with, partner)),
                                    NoOne);
            } else if (partner != NoOne && beyondBothSlots(kept.with, partner)) {
                // The couple is only in the remarks of both, and this record carries it back.
                f = coupleFamily(kept.with, partner, false);
                Family& fam = m_families[static_cast<size_t>(f)];
                if (!fam.rolesFromParents) {
                    fam.husband = kept.role == 'H' ? kept.with : partner;
                    fam.wife = kept.role == 'H' ? partner : kept.with;
                }
            }
            if (f == NoOne) {
                notCarried(kept.with, QStringLiteral("the family @%1@ kept from the GEDCOM import, with its "
                                                     "marriage, was left out: %2 is no longer a spouse")
                                          .arg(kept.xref, *kept.partner));
                m_familyOfKept.insert(kept.id, NoOne);
                continue;
            }
        }
        if (m_families[static_cast<size_t>(f)].kept != NoOne) {
            const Family& taken = m_families[static_cast<size_t>(f)];
            Family second;
            second.husband = taken.husband;
            second.wife = taken.wife;
            second.rolesFromParents = taken.rolesFromParents;
            m_families.push_back(std::move(second));
            const int g = static_cast<int>(m_families.size()) - 1;
            moveChildren(f, g, kept.children);
            f = g;
        }
        m_families[static_cast<size_t>(f)].kept = static_cast<int>(m_keptFamilyIds.size());
        m_keptFamilyIds.push_back(kept.xref);
        m_familyOfKept.insert(kept.id, f);
        // A child whose Father and Mother name another family is this family's child beyond the limits.
        for (const int child : kept.children) {
            const int first = isRecord(child) ? m_parentsFamily[static_cast<size_t>(child)] : NoOne;
            if (first != NoOne && first != f) addChild(f, child);
        }
    }
    m_keptFamilies = {};
}

// A partner with the lines the kept record has below that partner's pointer.
void Exporter::writePartner(GedcomWriter& out, const QString& tag, int person, const GedcomRecord* kept) const
{
    if (person == NoOne) return;
    writePointerTo(out, 1, tag, 'I', person);
    if (!kept) return;
    for (const int c : kept->children(0)) {
        const GedcomLine& l = kept->at(c);
        if (l.tag != tag || !l.pointer) continue;
        if (l.value != xrefOfPerson(person) && personOfXref(l.value) != person) continue;
        for (const int part : kept->children(c))
            WriteSubtree(out, *kept, part);
        return;
    }
}

// The partners with the tags and in the order of the kept record, which may name two of one tag; a
// partner it does not name as the columns' roles say.
void Exporter::writePartners(GedcomWriter& out, const Family& fam, const GedcomRecord* kept) const
{
    bool husband = false, wife = false;
    if (kept) {
        for (const int c : kept->children(0)) {
            const GedcomLine& l = kept->at(c);
            const Tag tag = TagOf(l.tag);
            if ((tag != Tag::Husb && tag != Tag::Wife) || !l.pointer) continue;
            const int p = personOfXref(l.value);
            bool& done = p != NoOne && p == fam.husband ? husband : wife;
            if (p == NoOne || (p != fam.husband && p != fam.wife) || done) continue;
            done = true;
            writePartner(out, l.tag, p, kept);
        }
    }
    if (!husband) writePartner(out, TagText(Tag::Husb), fam.husband, kept);
    if (!wife) writePartner(out, TagText(Tag::Wife), fam.wife, kept);
}

// The children of a kept record first, in its order.
void Exporter::writeChildren(GedcomWriter& out, const Family& fam, const GedcomRecord* kept) const
{
    QSet<int> written;
    if (kept) {
        const QSet<int> members(fam.children.begin(), fam.children.end());
        for (const int c : kept->children(0)) {
            const GedcomLine& l = kept->at(c);
            if (TagOf(l.tag) != Tag::Chil || !l.pointer) continue;
            const int child = personOfXref(l.value);
            if (!members.contains(child) || written.contains(child)) continue;
            written.insert(child);
            out.pointer(1, TagText(Tag::Chil), xrefOfPerson(child));
            for (const int part : kept->children(c))
                WriteSubtree(out, *kept, part);
        }
    }
    for (const int child : orderedChildren(fam)) {
        if (!written.contains(child)) writePointerTo(out, 1, TagText(Tag::Chil), 'I', child);
    }
}

void writeMarriage(GedcomWriter& out, QDate start)
{
    out.text(1, TagText(Tag::Marr));
    out.textUtf8(2, TagText(Tag::Date), GedcomDateText(start).bytes());
}

// The end of a marriage need not be a divorce.
void writeMarriageEnd(GedcomWriter& out, QDate end)
{
    out.text(1, TagText(Tag::Even));
    out.text(2, TagText(Tag::Type), MarriageEndedType);
    out.textUtf8(2, TagText(Tag::Date), GedcomDateText(end).bytes());
}

void Exporter::writeFamily(GedcomWriter& out, int f) const
{
    const Family& fam = m_families[static_cast<size_t>(f)];
    writeRecordOf(out, 'F', f, TagText(Tag::Fam));
    writePartners(out, fam, nullptr);
    if (const auto start = fam.start ? ParseDate(*fam.start) : std::nullopt) writeMarriage(out, *start);
    if (const auto end = fam.end ? ParseDate(*fam.end) : std::nullopt) writeMarriageEnd(out, *end);
    writeChildren(out, fam, nullptr);
}

// The kept record with the partners the columns give in the place of its first member, the children in
// the place of its first child, and the marriage
// dates of the spouses' periods where a couple has them.
void Exporter::writeKeptFamily(GedcomWriter& out, int f, const GedcomRecord& kept) const
{
    const Family& fam = m_families[static_cast<size_t>(f)];
    out.record(xrefOfFamily(f), TagText(Tag::Fam));
    const bool couple = fam.husband != NoOne && fam.wife != NoOne;
    const auto start = fam.start ? ParseDate(*fam.start) : std::nullopt;
    const auto end = fam.end ? ParseDate(*fam.end) : std::nullopt;
    bool partners = false, children = false, married = false, ended = false;
    for (const int c : kept.children(0)) {
        const Tag tag = TagOf(kept.at(c).tag);
        const bool child = tag == Tag::Chil;
        if (child || tag == Tag::Husb || tag == Tag::Wife) {
            if (!partners) writePartners(out, fam, &kept);
            if (child && !children) writeChildren(out, fam, &kept);
            partners = true;
            children = children || child;
        } else if (tag == Tag::Marr && !married) {
            married = true;
            writeKeptEvent(out, kept, c, start, couple, std::nullopt);
        } else if (IsMarriageEnd(kept, c) && !ended) {
            ended = true;
            writeKeptEvent(out, kept, c, end, couple, std::nullopt);
        } else {
            WriteSubtree(out, kept, c);
        }
    }
    if (!partners) writePartners(out, fam, &kept);
    if (!children) writeChildren(out, fam, &kept);
    if (!married && start && couple) writeMarriage(out, *start);
    if (!ended && end && couple) writeMarriageEnd(out, *end);
}

} // namespace exporting
