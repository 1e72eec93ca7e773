#include "importing.h"

#include "gedcom7.h"

// The families: what the first reading keeps of each FAM record, the links between the records, resolved
// once every record has been seen, and the families whose records are kept.
namespace importing
{

// An end of a marriage as the export writes one.
bool isPlainEnd(const GedcomRecord& record, int i)
{
    const GedcomLine& l = record.at(i);
    if (!IsTag<Tag::Even>(l.tag) || !l.value.isEmpty()) return false;
    int typed = 0, dated = 0;
    for (const int c : record.children(i)) {
        const Tag tag = TagOf(record.at(c).tag);
        if (tag == Tag::Type && isLeaf(record, c) && record.at(c).value == MarriageEndedType)
            ++typed;
        else if (tag == Tag::Date && isWrittenDate(record, c))
            ++dated;
        else
            return false;
    }
    return typed == 1 && dated == 1;
}

int Importer::addFamilyEvent(const Event& e)
{
    FamilyEvent held{0, e.line, NoOne};
    if (const auto day = ExactGedcomDate(e.date)) {
        held.day = day->toJulianDay();
    } else if (!e.date.isEmpty()) {
        held.text = static_cast<int>(m_dateTexts.size());
        m_dateTexts.push_back(e.date);
    }
    m_events.push_back(held);
    return static_cast<int>(m_events.size()) - 1;
}

// 7.0 has one HUSB and one WIFE: a 7.0 export writes the second partner of one role in the other
// role, with the role it was below it. So the partners are Father and Mother in their order again.
Link::Tag partnerRole(const GedcomRecord& r, int c)
{
    Link::Tag role = TagOf(r.at(c).tag) == Tag::Husb ? Link::Husb : Link::Wife;
    for (const int below : r.children(c)) {
        if (r.at(below).tag != FormerTag) continue;
        const Tag was = TagOf(r.at(below).value);
        if (was == Tag::Husb) role = Link::Husb;
        if (was == Tag::Wife) role = Link::Wife;
    }
    return role;
}

void Importer::readFamily(const GedcomRecord& r, int fi)
{
    static const QString path = TagText(Tag::Fam) + QLatin1Char('.');
    FamilyRecord& f = m_families[static_cast<size_t>(fi)];
    for (const int c : r.children(0)) {
        const Tag tag = TagOf(r.at(c).tag);
        if (KeptAt(tag, InFamily) == Kept::WithLines && !isLeaf(r, c)) f.keep = true;
        // A child or partner 7.0 knows of but cannot name, kept in its place.
        if (isMember(tag) && r.at(c).pointer && r.at(c).value == QLatin1String("VOID")) f.keep = true;
        if (tag == Tag::Husb || tag == Tag::Wife) {
            addLink(r, c, partnerRole(r, c), fi);
        } else if (tag == Tag::Chil) {
            addLink(r, c, Link::Chil, fi);
        } else if (tag == Tag::Marr && f.marriage == NoOne) {
            f.marriage = addFamilyEvent(event(r, c, path, false));
            f.keep = f.keep || !isPlainEvent(r, c, false);
        } else if (tag == Tag::Div && SaysNo(r.at(c).value)) {
            f.keep = true; // "not divorced"
        } else if (IsMarriageEnd(r, c) && f.ended == NoOne) {
            f.ended = addFamilyEvent(event(r, c, path, false));
            f.keep = f.keep || !isPlainEnd(r, c);
        } else {
            skip(r, c, path);
            f.keep = true;
        }
    }
}

// The places of the edges grouped by owner, each owner's in the order of the edges: a counting sort.
template <typename Edges, typename Owner>
ListsByOwner placesByOwner(int owners, const Edges& edges, const Owner& ownerOf)
{
    return ListsOf(owners, [&](const auto& add) {
        int k = 0;
        for (const auto& e : edges)
            add(ownerOf(e), k++);
    });
}

// Each pointer to a record of its kind becomes a link; the others are reported and dropped.
void Importer::resolveLinks()
{
    std::vector<int> chilCount(m_families.size(), 0);
    std::vector<bool> twoOfOneTag(m_families.size(), false);
    // Each link is let go once read, so that the links and the edges made of them are not all held at
    // once.
    for (; !m_links.empty(); m_links.pop_front()) {
        const Link& link = m_links.front();
        const IdTable::Target& t = m_ids[link.target];
        const auto linkTag = static_cast<Link::Tag>(link.tag);
        const bool toPerson = linkTag == Link::Husb || linkTag == Link::Wife || linkTag == Link::Chil;
        const Kind wanted = toPerson ? Kind::Person : Kind::Family;
        static constexpr Tag linkTags[] = {Tag::Famc, Tag::Fams, Tag::Husb, Tag::Wife, Tag::Chil};
        const QString& tag = TagText(linkTags[link.tag]);
        if (t.kind == Kind::None) {
            readPast(Fault::DanglingPointer, link.line,
                     QStringLiteral("%1 @%2@").arg(tag, m_ids.text(link.target)));
            continue;
        }
        if (t.kind != wanted) {
            readPast(Fault::WrongKind, link.line,
                     QStringLiteral("%1 @%2@ is the record of line %3, not a %4 record")
                         .arg(tag, m_ids.text(link.target), QString::number(lineOf(t)),
                              TagText(toPerson ? Tag::Indi : Tag::Fam)));
            continue;
        }
        if (link.detailed && !toPerson) m_families[static_cast<size_t>(t.index)].keep = true;
        switch (linkTag) {
        case Link::Famc:
            m_childEdges.push_back({t.index, link.from, BackLink + link.from, m_seq++});
            break;
        case Link::Fams:
            m_partnerEdges.push_back({link.from, t.index, m_seq++});
            break;
        case Link::Husb:
        case Link::Wife: {
            FamilyRecord& f = m_families[static_cast<size_t>(link.from)];
            int& partner = linkTag == Link::Husb ? f.husband : f.wife;
            int& other = linkTag == Link::Husb ? f.wife : f.husband;
            if (partner == NoOne) {
                partner = t.index;
            } else if (other == NoOne) {
                // Two partners of one tag: the first is Father, the second Mother, as the file lists them;
                // the family's record keeps the tags.
                if (linkTag == Link::Wife) std::swap(partner, other);
                f.wife = t.index;
                f.keep = true;
                twoOfOneTag[static_cast<size_t>(link.from)] = true;
                m_report.notCarried.push_back(
                    {link.line, QStringLiteral("the family of line %1 has two %2 partners; its children get the "
                                               "first as Father and the second as Mother")
                                    .arg(f.line)
                                    .arg(tag)});
            } else {
                m_report.skipped[TagText(Tag::Fam) + QLatin1Char('.') + tag].push_back(link.line);
            }
            break;
        }
        case Link::Chil:
            m_childEdges.push_back(
                {link.from, t.index, chilCount[static_cast<size_t>(link.from)]++, BackLink + link.from});
            break;
        }
    }
    m_links = {};
    m_ids = {};
    // A HUSB and a WIFE of one sex are Father and Mother as the tags say; the user is told, as for two
    // partners of one tag.
    for (size_t fi = 0; fi < m_families.size(); ++fi) {
        const FamilyRecord& f = m_families[fi];
        if (twoOfOneTag[fi] || f.husband == NoOne || f.wife == NoOne) continue;
        const char sex = m_people[static_cast<size_t>(f.husband)].sex;
        if (sex == 0 || sex != m_people[static_cast<size_t>(f.wife)].sex) continue;
        m_report.notCarried.push_back(
            {f.line,
             QStringLiteral("the family of line %1 has a HUSB and a WIFE who are both %2; its children "
                            "get the HUSB as Father and the WIFE as Mother")
                 .arg(f.line)
                 .arg(sex == 'F' ? QStringLiteral("women") : QStringLiteral("men"))});
    }
}

// Back-links that one side forgot still join the person to the family; each join counts once however
// often the file says it, and a partner the family has no place for is dropped.
void Importer::joinFamilies()
{
    for (int fi = 0; fi < static_cast<int>(m_families.size()); ++fi) {
        for (const int partner :
             {m_families[static_cast<size_t>(fi)].husband, m_families[static_cast<size_t>(fi)].wife}) {
            if (partner != NoOne) m_partnerEdges.push_back({partner, fi, BackLink + fi});
        }
    }
    // One edge for each family and child, each order from the link that came first. The edges are
    // grouped by owner in one linear pass and only each owner's few are sorted: a sort of them all would
    // compare each edge many times.
    std::deque<ChildEdge> children;
    {
        const ListsByOwner byFamily = placesByOwner(static_cast<int>(m_families.size()), m_childEdges,
                                                    [](const ChildEdge& e) { return e.family; });
        std::vector<ChildEdge> group;
        for (int fi = 0; fi < static_cast<int>(m_families.size()); ++fi) {
            group.clear();
            for (const int* k = byFamily.begin(fi); k != byFamily.end(fi); ++k)
                group.push_back(m_childEdges[static_cast<size_t>(*k)]);
            std::sort(group.begin(), group.end(),
                      [](const ChildEdge& a, const ChildEdge& b) { return a.person < b.person; });
            size_t unique = 0;
            for (const ChildEdge& e : group) {
                if (unique > 0 && group[unique - 1].person == e.person) {
                    ChildEdge& first = group[unique - 1];
                    first.familySeq = std::min(first.familySeq, e.familySeq);
                    first.personSeq = std::min(first.personSeq, e.personSeq);
                } else {
                    group[unique++] = e;
                }
            }
            group.resize(unique);
            std::sort(group.begin(), group.end(),
                      [](const ChildEdge& a, const ChildEdge& b) { return a.familySeq < b.familySeq; });
            children.insert(children.end(), group.begin(), group.end());
        }
    }
    m_childEdges = {};
    m_children = ListsOf(static_cast<int>(m_families.size()), [&](const auto& add) {
        for (const ChildEdge& e : children)
            add(e.family, e.person);
    });
    m_famc = placesByOwner(static_cast<int>(m_people.size()), children,
                           [](const ChildEdge& e) { return e.person; });
    for (int p = 0; p < static_cast<int>(m_people.size()); ++p) {
        int* const first = m_famc.items.data() + m_famc.start[static_cast<size_t>(p)];
        int* const last = m_famc.items.data() + m_famc.start[static_cast<size_t>(p) + 1];
        std::sort(first, last, [&](int a, int b) {
            return children[static_cast<size_t>(a)].personSeq < children[static_cast<size_t>(b)].personSeq;
        });
        std::transform(first, last, first, [&](int k) { return children[static_cast<size_t>(k)].family; });
    }
    children = {};

    // Each person's joins to a family, once each, in the order of the link that came first. A person whose
    // FAMS the family does not name takes a free place in it, else the link is dropped.
    const ListsByOwner byPerson = placesByOwner(static_cast<int>(m_people.size()), m_partnerEdges,
                                                [](const PartnerEdge& e) { return e.person; });
    m_fams.start.assign(1, 0);
    m_fams.items.clear();
    std::vector<PartnerEdge> group;
    for (int pi = 0; pi < static_cast<int>(m_people.size()); ++pi) {
        group.clear();
        for (const int* k = byPerson.begin(pi); k != byPerson.end(pi); ++k)
            group.push_back(m_partnerEdges[static_cast<size_t>(*k)]);
        std::sort(group.begin(), group.end(), [](const PartnerEdge& a, const PartnerEdge& b) {
            return std::tie(a.family, a.seq) < std::tie(b.family, b.seq);
        });
        group.erase(
            std::unique(group.begin(), group.end(),
                        [](const PartnerEdge& a, const PartnerEdge& b) { return a.family == b.family; }),
            group.end());
        std::sort(group.begin(), group.end(),
                  [](const PartnerEdge& a, const PartnerEdge& b) { return a.seq < b.seq; });
        const Person& p = m_people[static_cast<size_t>(pi)];
        for (const PartnerEdge& e : group) {
            FamilyRecord& f = m_families[static_cast<size_t>(e.family)];
            if (f.husband != pi && f.wife != pi) {
                if (f.wife == NoOne && (p.sex == 'F' || f.husband != NoOne)) {
                    f.wife = pi;
                } else if (f.husband == NoOne) {
                    f.husband = pi;
                } else {
                    readPast(Fault::CrowdedFamily, p.line,
                             QStringLiteral("FAMS of %1 points to a family that has two other partners")
                                 .arg(name(pi)));
                    continue;
                }
            }
            m_fams.items.push_back(e.family);
        }
        m_fams.close();
    }
    m_partnerEdges = {};
    m_siblingsReported.assign(m_families.size(), false);
    markKeptFamilies();
}

// Families the columns cannot give back as they stand keep their record too: a couple of one sex, one a
// child is in beside its first, and each of several families of one person with no partner or with the
// same partner.
void Importer::markKeptFamilies()
{
    for (FamilyRecord& f : m_families) {
        if (f.husband != NoOne && f.wife != NoOne) {
            const char a = m_people[static_cast<size_t>(f.husband)].sex, b = m_people[static_cast<size_t>(f.wife)].sex;
            if (a != 0 && a == b) f.keep = true;
        }
    }
    std::vector<int> partners;
    for (int p = 0; p < static_cast<int>(m_people.size()); ++p) {
        for (int k = 1; k < m_famc.size(p); ++k)
            m_families[static_cast<size_t>(m_famc.begin(p)[k])].keep = true;
        partners.clear();
        for (const int* fi = m_fams.begin(p); fi != m_fams.end(p); ++fi) {
            const FamilyRecord& f = m_families[static_cast<size_t>(*fi)];
            partners.push_back(f.husband == p ? f.wife : f.husband);
            const auto first = std::find(partners.begin(), partners.end() - 1, partners.back());
            if (first == partners.end() - 1) continue;
            m_families[static_cast<size_t>(*fi)].keep = true;
            m_families[static_cast<size_t>(m_fams.begin(p)[first - partners.begin()])].keep = true;
        }
    }
}

} // namespace importing
