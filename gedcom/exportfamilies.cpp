#include "exporting.h"

// The families the columns give: couples, parents and children, brothers and sisters without parents.
namespace exporting
{

int Exporter::person(const QString& name)
{
    return m_names.findOrAdd(name);
}

int Exporter::parentCode(const FieldValue& name)
{
    if (!name || QStringView(*name).trimmed().isEmpty() || *name == UnknownPartner) return NotKnown;
    if (const int p = m_names.find(*name); p != NoOne) return p;
    return -2 - m_otherParents.add(name->toUtf8());
}

int Exporter::parent(int code)
{
    if (code == NotKnown) return NoOne;
    return code >= 0 ? code : person(m_otherParents.at(-2 - code));
}

int Exporter::coupleFamily(int a, int b, bool rolesGiven)
{
    const QPair<int, int> key = b == NoOne ? qMakePair(a, NoOne) : qMakePair(std::min(a, b), std::max(a, b));
    auto it = m_couples.constFind(key);
    int index;
    if (it == m_couples.cend()) {
        index = static_cast<int>(m_families.size());
        m_families.emplace_back();
        m_couples.insert(key, index);
    } else {
        index = *it;
        if (m_families[index].rolesFromParents || !rolesGiven) return index;
    }
    Family& f = m_families[index];
    f.rolesFromParents = rolesGiven;
    if (rolesGiven) {
        f.husband = a;
        f.wife = b;
        return index;
    }
    // Without parents' roles, the sex decides who is husband and who is wife.
    auto sex = [&](int p) { return isRecord(p) ? m_sex[static_cast<size_t>(p)] : char(0); };
    const bool aWife = sex(a) == 'F' || (sex(a) != 'M' && sex(b) == 'M');
    f.husband = aWife ? b : a;
    f.wife = aWife ? a : b;
    return index;
}

// A child joins a family once. Most families are small enough to be searched; a large one keeps a set.
void Exporter::addChild(int family, int child)
{
    std::vector<int>& children = m_families[static_cast<size_t>(family)].children;
    if (children.size() < LargeFamily) {
        if (std::find(children.begin(), children.end(), child) != children.end()) return;
    } else {
        QSet<int>& members = m_largeFamilies[family];
        if (members.isEmpty()) members = QSet<int>(children.begin(), children.end());
        if (members.contains(child)) return;
        members.insert(child);
    }
    children.push_back(child);
}

int Exporter::parentsFamily(int r)
{
    if (m_parentsFamily[static_cast<size_t>(r)] != NoOne) return m_parentsFamily[static_cast<size_t>(r)];
    int father = this->father(r);
    int mother = this->mother(r);
    if (father == r || mother == r) {
        notCarried(r, QStringLiteral("names itself as a parent; that parent was left out"));
        father = father == r ? NoOne : father;
        mother = mother == r ? NoOne : mother;
    }
    if (father != NoOne && father == mother) {
        notCarried(r, QStringLiteral("has the same name as father and mother; written as father only"));
        mother = NoOne;
    }
    if (father == NoOne && mother == NoOne) return NoOne;
    const int f = father != NoOne ? coupleFamily(father, mother, true) : coupleFamily(mother, NoOne, false);
    if (father == NoOne && !m_families[f].rolesFromParents) {
        m_families[f].husband = NoOne;
        m_families[f].wife = mother;
        m_families[f].rolesFromParents = true;
    }
    addChild(f, r);
    m_parentsFamily[r] = f;
    return f;
}

void Exporter::addSpouses(const IndividualRecord& record, int r)
{
    for (const IndividualRecord::Spouse& s : record.spouses) {
        const int p = person(s.name);
        m_spouses.items.push_back(p);
        if (p == r || QStringView(s.name).trimmed().isEmpty()) {
            notCarried(r,
                       QStringLiteral("spouse \"%1\" is the record itself or blank, left out").arg(s.name));
            continue;
        }
        Family& f = m_families[coupleFamily(r, p, false)];
        for (auto [mine, theirs, label] :
             {std::tuple{&s.start, &f.start, "start"}, std::tuple{&s.end, &f.end, "end"}}) {
            if (!*mine) continue;
            if (!IsDate(*mine))
                notCarried(
                    r, QStringLiteral("\"%1\" in the %2 date of the marriage to %3 is not a date; left out")
                           .arg(**mine, QLatin1String(label), s.name));
            else if (*theirs && *theirs != *mine)
                notCarried(r,
                           QStringLiteral("the marriage to %1 has another %2 date in that spouse's record; "
                                          "the first record's date was written")
                               .arg(s.name, QLatin1String(label)));
            else
                *theirs = *mine;
        }
    }
}

void Exporter::addChildren(const IndividualRecord& record, int r)
{
    for (const QString& name : record.children) {
        const int c = person(name);
        m_children.items.push_back(c);
        if (c == r || QStringView(name).trimmed().isEmpty()) {
            notCarried(r, QStringLiteral("child \"%1\" is the record itself or blank, left out").arg(name));
            continue;
        }
        // A child whose record names this one as a parent belongs with both its parents.
        if (isRecord(c) && (father(c) == r || mother(c) == r)) {
            if (parentsFamily(c) != NoOne) continue;
        }
        m_childrenAlone.push_back({r, c});
    }
}

// A child that a parent lists but whose own record names other parents is that parent's alone, unless a
// kept family of the parent already holds it (an adoptive family, a second family of the child).
void Exporter::addChildrenAlone()
{
    QSet<QPair<int, int>> carried;
    for (const Family& f : m_families) {
        if (f.kept == NoOne) continue;
        for (const int parent : {f.husband, f.wife}) {
            for (const int child : f.children) {
                if (parent != NoOne) carried.insert({parent, child});
            }
        }
    }
    for (const auto& [parent, child] : m_childrenAlone) {
        if (!carried.contains({parent, child})) addChild(coupleFamily(parent, NoOne, false), child);
    }
    m_childrenAlone = {};
}

void Exporter::addSiblings(const IndividualRecord& record, int r)
{
    if (record.siblings.isEmpty()) return;
    int f = parentsFamily(r);
    if (f == NoOne) {
        f = m_noParents.value(r, NoOne);
        for (qsizetype i = 0; f == NoOne && i < record.siblings.size(); ++i)
            f = m_noParents.value(person(record.siblings[i]), NoOne);
        if (f == NoOne) {
            f = static_cast<int>(m_families.size());
            m_families.emplace_back();
        }
        m_noParents.insert(r, f);
        addChild(f, r);
    }
    for (const QString& name : record.siblings) {
        const int s = person(name);
        if (s == r || QStringView(name).trimmed().isEmpty()) {
            notCarried(
                r,
                QStringLiteral("brother or sister \"%1\" is the record itself or blank, left out").arg(name));
            continue;
        }
        addChild(f, s);
        if (m_families[f].husband == NoOne && m_families[f].wife == NoOne && !m_noParents.contains(s))
            m_noParents.insert(s, f);
    }
}

void Exporter::buildFamilies()
{
    if (const int unknown = m_names.find(UnknownPartner); unknown != NoOne)
        notCarried(unknown,
                   QStringLiteral("is written as an individual of that name, but a Father or Mother "
                                  "\"%1\" is written as a parent not known, never as this individual")
                       .arg(UnknownPartner));
    int r = 0;
    const RecordParts links = RecordPart::Spouses | RecordPart::ChildrenAndSiblings | RecordPart::Kept;
    m_scan(links, [&](const IndividualRecord& record) {
        parentsFamily(r);
        addSpouses(record, r);
        m_spouses.close();
        addChildren(record, r);
        m_children.close();
        addSiblings(record, r);
        readKeptFamilies(record, r);
        ++r;
    });
    resolveKeptChildren();
    claimKeptFamilies();
    addChildrenAlone();
    // Only the families themselves are needed from here on.
    m_largeFamilies = {};
    m_couples = {};
    m_noParents = {};
    m_otherParents = {};
}

// Children in the order a parent's record lists them, so the lists come back as they were.
std::vector<int> Exporter::orderedChildren(const Family& f) const
{
    auto rank = [&](int child) -> qsizetype {
        for (const int parent : {f.husband, f.wife}) {
            if (isRecord(parent)) {
                if (const qsizetype i = m_children.indexOf(parent, child); i >= 0) return i;
            }
        }
        return 1 << 20;
    };
    std::vector<int> children = f.children;
    std::stable_sort(children.begin(), children.end(), [&](int a, int b) { return rank(a) < rank(b); });
    return children;
}

} // namespace exporting
