#include "importing.h"

#include "gedcom551.h"

#include <limits>

// What the columns cannot hold, kept for the export: an individual's record, a family's and the header's
// lines that speak of the family.
namespace importing
{

// The record as read, known by the id the import gave it, without the links the export writes anyway.
QString Importer::keptIndividual(const GedcomRecord& r, int index) const
{
    return KeptText([&](GedcomWriter& out) {
        GedcomLine head = r.at(0);
        head.xref = xref(index);
        WriteLine(out, head);
        for (const int c : r.children(0)) {
            const GedcomLine& l = r.at(c);
            const Tag tag = TagOf(l.tag);
            if (KeptAt(tag, InIndividual) == Kept::WithLines && isLeaf(r, c)) continue;
            if (tag != Tag::Name) {
                WriteSubtree(out, r, c);
                continue;
            }
            GedcomLine name = l;
            name.value = SpacedName(l.value);
            WriteLine(out, name);
            for (const int part : r.children(c))
                WriteSubtree(out, r, part);
        }
    });
}

// The family's record with its members as the links joined them, the partners in the place of the first
// member and the children in the place of the first child, so that the export writes the record back the
// way it was kept.
KeptRecord Importer::keptFamily(const GedcomRecord& r, int fi, long long& with) const
{
    const FamilyRecord& f = m_families[static_cast<size_t>(fi)];
    const QString lines = KeptText([&](GedcomWriter& out) {
        GedcomLine head = r.at(0);
        head.xref = m_familyIds.value(fi, head.xref);
        WriteLine(out, head);
        // The lines below a member's pointer go back with that member.
        QHash<QString, int> below;
        for (const int c : r.children(0)) {
            if (isMember(TagOf(r.at(c).tag)) && !isLeaf(r, c))
                below.insert(r.at(c).tag + QLatin1Char(' ') + r.at(c).value, c);
        }
        auto writeMember = [&](const QString& tag, int p) {
            out.pointer(1, tag, xref(p));
            const int c = below.value(tag + QLatin1Char(' ') + xref(p), NoOne);
            if (c == NoOne) return;
            for (const int part : r.children(c))
                WriteSubtree(out, r, part);
        };
        bool partners = false, children = false;
        // The partners with the tags the file gave them, which may be two of one.
        auto writePartners = [&] {
            partners = true;
            bool husband = f.husband == NoOne, wife = f.wife == NoOne;
            for (const int c : r.children(0)) {
                const GedcomLine& l = r.at(c);
                const Tag tag = TagOf(l.tag);
                if (!l.pointer || (tag != Tag::Husb && tag != Tag::Wife)) continue;
                bool& done = !husband && l.value == xref(f.husband) ? husband : wife;
                if (done || l.value != xref(&done == &husband ? f.husband : f.wife)) continue;
                done = true;
                writeMember(l.tag, &done == &husband ? f.husband : f.wife);
            }
            if (!husband) writeMember(TagText(Tag::Husb), f.husband);
            if (!wife) writeMember(TagText(Tag::Wife), f.wife);
            // A partner 7.0 knows of but cannot name, where the family has none of that role.
            for (const int c : r.children(0)) {
                const GedcomLine& l = r.at(c);
                const Tag tag = TagOf(l.tag);
                if (l.pointer && l.value == QLatin1String("VOID") &&
                    ((tag == Tag::Husb && f.husband == NoOne) || (tag == Tag::Wife && f.wife == NoOne)))
                    WriteSubtree(out, r, c);
            }
        };
        auto writeChildren = [&] {
            children = true;
            // A child of @VOID@ goes after as many named children as the record gave before it.
            std::vector<std::pair<int, int>> unnamed; // named children before it, its line
            int named = 0;
            for (const int c : r.children(0)) {
                const GedcomLine& l = r.at(c);
                if (TagOf(l.tag) != Tag::Chil) continue;
                if (l.pointer && l.value == QLatin1String("VOID"))
                    unnamed.emplace_back(named, c);
                else
                    ++named;
            }
            auto next = unnamed.begin();
            const auto writeUnnamed = [&](int before) {
                for (; next != unnamed.end() && next->first <= before; ++next)
                    WriteSubtree(out, r, next->second);
            };
            int written = 0;
            for (const int* c = m_children.begin(fi); c != m_children.end(fi); ++c) {
                writeUnnamed(written++);
                writeMember(TagText(Tag::Chil), *c);
            }
            writeUnnamed(std::numeric_limits<int>::max());
        };
        for (const int c : r.children(0)) {
            const Tag tag = TagOf(r.at(c).tag);
            if (!isMember(tag)) {
                WriteSubtree(out, r, c);
                continue;
            }
            if (!partners) writePartners();
            if (tag == Tag::Chil && !children) writeChildren();
        }
        if (!partners) writePartners();
        if (!children) writeChildren();
    });
    // Kept with the partner whose spouses list the other, so that removing that spouse drops it.
    const auto lists = [&](int p, int other) {
        int place = 0;
        for (const int* g = m_fams.begin(p); g != m_fams.end(p) && place < MaxSpouses; ++g) {
            const FamilyRecord& family = m_families[static_cast<size_t>(*g)];
            const int partner = family.husband == p ? family.wife : family.husband;
            if (partner == NoOne || partner == p) continue;
            if (*g == fi) return partner == other;
            ++place;
        }
        return false;
    };
    if (f.husband != NoOne && f.wife != NoOne) {
        const bool byWife = !lists(f.husband, f.wife) && lists(f.wife, f.husband);
        with = byWife ? f.wife : f.husband;
        return {lines, name(byWife ? f.husband : f.wife), {}, {}};
    }
    with = f.husband != NoOne        ? f.husband
           : f.wife != NoOne         ? f.wife
           : m_children.size(fi) > 0 ? *m_children.begin(fi)
                                     : NoOne;
    return {lines, {}, {}, {}};
}

// The header's lines that speak of the family, as the tag table's `kept` says of each: the form of the
// places, the copyright, the file's note, its submitter, the extension tags it defines and, in 7.0, its
// language and version (by which the export knows a 7.0 file's records); and the lines a 7.0 export made
// extensions of. The export writes the rest of its own.
std::optional<KeptRecord> Importer::keptHeader(const GedcomRecord& r, bool seven) const
{
    std::vector<int> kept;
    const QHash<QString, QString> restored = RestoredTags(r);
    for (const int c : r.children(0)) {
        const GedcomLine& l = r.at(c);
        bool keep = restored.contains(l.tag);
        switch (KeptAt(TagOf(l.tag), InHeader)) {
        case Kept::Always: keep = true; break;
        case Kept::WithLines: keep = keep || !isLeaf(r, c); break;
        case Kept::InSeven: keep = keep || seven; break;
        case Kept::Foreign: keep = keep || (l.pointer && l.value != m_exportSubmitter); break;
        case Kept::Never:
        case Kept::Unplain: break;
        }
        if (keep) kept.push_back(c);
    }
    if (kept.empty()) return std::nullopt;
    return KeptRecord{KeptText([&](GedcomWriter& out) {
                          WriteLine(out, r.at(0));
                          for (const int c : kept)
                              WriteSubtree(out, r, c);
                      }),
                      {},
                      {},
                      {}};
}

} // namespace importing
