#include "importing.h"

#include <limits>

// What the columns cannot hold, kept for the export: an individual's record and a family's.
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
            if ((IsTag(l.tag, "FAMC") || IsTag(l.tag, "FAMS")) && isLeaf(r, c)) continue;
            if (!IsTag(l.tag, "NAME")) {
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
            if (isMember(r.at(c).tag) && !isLeaf(r, c))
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
                if (!l.pointer || !(IsTag(l.tag, "HUSB") || IsTag(l.tag, "WIFE"))) continue;
                bool& done = !husband && l.value == xref(f.husband) ? husband : wife;
                if (done || l.value != xref(&done == &husband ? f.husband : f.wife)) continue;
                done = true;
                writeMember(l.tag, &done == &husband ? f.husband : f.wife);
            }
            if (!husband) writeMember(QStringLiteral("HUSB"), f.husband);
            if (!wife) writeMember(QStringLiteral("WIFE"), f.wife);
        };
        auto writeChildren = [&] {
            children = true;
            // A child of @VOID@ goes after as many named children as the record gave before it.
            std::vector<std::pair<int, int>> unnamed; // named children before it, its line
            int named = 0;
            for (const int c : r.children(0)) {
                const GedcomLine& l = r.at(c);
                if (!IsTag(l.tag, "CHIL")) continue;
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
                writeMember(QStringLiteral("CHIL"), *c);
            }
            writeUnnamed(std::numeric_limits<int>::max());
        };
        for (const int c : r.children(0)) {
            if (!isMember(r.at(c).tag)) {
                WriteSubtree(out, r, c);
                continue;
            }
            if (!partners) writePartners();
            if (IsTag(r.at(c).tag, "CHIL") && !children) writeChildren();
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

} // namespace importing
