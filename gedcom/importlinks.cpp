#include "importing.h"

// The links between the records, resolved once every record has been seen, and the names that tell
// individuals apart.
namespace importing
{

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
    // Each link is let go once read, so that the links and the edges made of them are not all held at
    // once.
    for (; !m_links.empty(); m_links.pop_front()) {
        const Link& link = m_links.front();
        const IdTable::Target& t = m_ids[link.target];
        const auto linkTag = static_cast<Link::Tag>(link.tag);
        const bool toPerson = linkTag == Link::Husb || linkTag == Link::Wife || linkTag == Link::Chil;
        const Kind wanted = toPerson ? Kind::Person : Kind::Family;
        static const char* const tagName[] = {"FAMC", "FAMS", "HUSB", "WIFE", "CHIL"};
        const QLatin1String tag(tagName[link.tag]);
        if (t.kind == Kind::None) {
            readPast(Fault::DanglingPointer, link.line,
                     QStringLiteral("%1 @%2@").arg(tag, m_ids.text(link.target)));
            continue;
        }
        if (t.kind != wanted) {
            readPast(Fault::WrongKind, link.line,
                     QStringLiteral("%1 @%2@ is the record of line %3, not a %4 record")
                         .arg(tag, m_ids.text(link.target))
                         .arg(lineOf(t))
                         .arg(toPerson ? QStringLiteral("INDI") : QStringLiteral("FAM")));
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
                m_report.notCarried.push_back(
                    {link.line, QStringLiteral("the family of line %1 has two %2 partners; its children get the "
                                               "first as Father and the second as Mother")
                                    .arg(f.line)
                                    .arg(tag)});
            } else {
                m_report.skipped[QStringLiteral("FAM.") + tag].push_back(link.line);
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
        group.erase(std::unique(group.begin(), group.end(),
                                [](const PartnerEdge& a, const PartnerEdge& b) { return a.family == b.family; }),
                    group.end());
        std::sort(group.begin(), group.end(), [](const PartnerEdge& a, const PartnerEdge& b) { return a.seq < b.seq; });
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

void Importer::setName(Person& p, const QString& name, QByteArrayView xref)
{
    const QByteArray utf8 = name.toUtf8();
    p.nameAt = m_names.size();
    p.nameSize = static_cast<int>(utf8.size());
    m_names += utf8;
    m_names += xref;
}

bool Importer::taken(QByteArrayView utf8) const
{
    static const QByteArray unknown = UnknownPartner.toUtf8();
    if (utf8 == unknown) return true;
    const size_t mask = m_taken.size() - 1;
    for (size_t at = qHash(utf8) & mask; m_taken[at] != NoOne; at = (at + 1) & mask) {
        const Person& p = m_people[static_cast<size_t>(m_taken[at])];
        if (QByteArrayView(m_names.constData() + p.nameAt, p.nameSize) == utf8) return true;
    }
    return false;
}

// A family file tells individuals apart by name: the second and later of one name get their birth
// year or, without one, their GEDCOM id. "Unknown" is taken from the start, since it stands for a parent
// or partner not known.
void Importer::giveNames()
{
    m_taken.assign(std::bit_ceil(2 * m_people.size() + 2), NoOne);
    const auto take = [&](QByteArrayView utf8, int pi) {
        const size_t mask = m_taken.size() - 1;
        size_t at = qHash(utf8) & mask;
        while (m_taken[at] != NoOne)
            at = (at + 1) & mask;
        m_taken[at] = pi;
    };
    for (int pi = 0; pi < static_cast<int>(m_people.size()); ++pi) {
        Person& p = m_people[static_cast<size_t>(pi)];
        // Nearly every name is free: it stays as it is.
        if (const QByteArrayView own(m_names.constData() + p.nameAt, p.nameSize); !own.isEmpty() && !taken(own)) {
            take(own, pi);
            continue;
        }
        QString base = name(pi);
        const QString fileId = xref(pi);
        if (base.isEmpty()) {
            base = NamelessName;
            m_report.renamed.push_back({p.line, QStringLiteral("@%1@ has no name; named %2").arg(fileId, base)});
        }
        QString given = base;
        if (taken(given)) {
            if (p.birthYear > 0 && !taken(QStringLiteral("%1 (%2)").arg(base).arg(p.birthYear)))
                given = QStringLiteral("%1 (%2)").arg(base).arg(p.birthYear);
            else
                given = QStringLiteral("%1 (%2)").arg(base, fileId);
            for (int n = 2; taken(given); ++n)
                given = QStringLiteral("%1 (%2 %3)").arg(base, fileId).arg(n);
            m_report.renamed.push_back({p.line, QStringLiteral("%1 becomes %2").arg(base, given)});
        }
        if (given != name(pi)) {
            const QByteArray id = p.xrefSize == OwnId ? QByteArray() : fileId.toUtf8();
            setName(p, given, id);
        }
        take(QByteArrayView(given.toUtf8()), pi);
    }
    m_taken = {};
    m_names.squeeze();
}

} // namespace importing
