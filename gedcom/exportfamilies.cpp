#include "exporting.h"

// The families the columns give: couples, parents and children, brothers and sisters without parents;
// their order in each person's links, and their records.
namespace exporting
{

int Exporter::person(QByteArrayView name)
{
    return m_names.findOrAdd(name);
}

int Exporter::relativeCode(const PersonNames::Hashed& name)
{
    if (const int p = m_names.find(name); p != NoOne) return p;
    return -2 - m_laterNames.findOrAdd(name);
}

int Exporter::relative(int code)
{
    if (code >= 0) return code;
    // Each name is looked up once, however many records name it.
    if (m_laterPersons.empty()) m_laterPersons.assign(static_cast<size_t>(m_laterNames.size()), NoOne);
    int& p = m_laterPersons[static_cast<size_t>(-2 - code)];
    if (p == NoOne) p = person(m_laterNames.utf8(-2 - code));
    return p;
}

int Exporter::parentCode(const std::optional<PersonNames::Hashed>& name)
{
    if (!name || IsBlankText(name->text) || SameText(name->text, UnknownPartner)) return NoOne;
    return relativeCode(*name);
}

int Exporter::parent(int code)
{
    return code == NoOne ? NoOne : relative(code);
}

void Exporter::hashNames(const RecordLinks& record)
{
    const auto hashed = [&](QByteArrayView name) {
        const PersonNames::Hashed h(name);
        m_names.prefetch(h);
        m_laterNames.prefetch(h);
        return h;
    };
    const auto hashedParent = [&](const std::optional<QByteArrayView>& name) {
        return name ? std::optional(hashed(*name)) : std::nullopt;
    };
    m_hashed.clear();
    m_hashed.push_back(hashed(record.name));
    m_hashedFather = hashedParent(record.father);
    m_hashedMother = hashedParent(record.mother);
    for (const RecordLinks::Spouse& s : record.spouses)
        m_hashed.push_back(hashed(s.name));
    for (const QByteArrayView name : record.children)
        m_hashed.push_back(hashed(name));
    for (const QByteArrayView name : record.siblings)
        m_hashed.push_back(hashed(name));
}

// What the families are built from, held as codes: the names of a later record are not known yet.
void Exporter::readRelatives(const RecordLinks& record)
{
    const auto date = [&](const std::optional<QByteArrayView>& day) { return day ? m_periodTexts.add(*day) : NoOne; };
    auto name = m_hashed.cbegin() + 1; // past the record's own
    for (const RecordLinks::Spouse& s : record.spouses) {
        if (s.start || s.end)
            m_periods.push_back({static_cast<int>(m_spouses.items.size()), date(s.start), date(s.end)});
        m_spouses.items.push_back(relativeCode(*name++));
    }
    m_spouses.close();
    for (std::size_t k = 0; k < record.children.size(); ++k)
        m_children.items.push_back(relativeCode(*name++));
    m_children.close();
    for (std::size_t k = 0; k < record.siblings.size(); ++k)
        m_siblings.items.push_back(relativeCode(*name++));
    m_siblings.close();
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

void Exporter::addSpouses(int r)
{
    // The periods are in the order of the spouses.
    auto period = std::lower_bound(m_periods.begin(), m_periods.end(), m_spouses.start[static_cast<size_t>(r)],
                                   [](const SpousePeriod& s, int at) { return s.at < at; });
    for (int k = m_spouses.start[static_cast<size_t>(r)]; k < m_spouses.start[static_cast<size_t>(r) + 1]; ++k) {
        int& p = m_spouses.items[static_cast<size_t>(k)];
        p = relative(p);
        FieldValue start, end;
        if (period != m_periods.end() && period->at == k) {
            if (period->start != NoOne) start = m_periodTexts.at(period->start);
            if (period->end != NoOne) end = m_periodTexts.at(period->end);
            ++period;
        }
        if (p == r || blank(p)) {
            notCarried(r, QStringLiteral("spouse \"%1\" is the record itself or blank, left out").arg(m_names.at(p)));
            continue;
        }
        Family& f = m_families[coupleFamily(r, p, false)];
        for (auto [mine, theirs, label] :
             {std::tuple{&start, &f.start, "start"}, std::tuple{&end, &f.end, "end"}}) {
            if (!*mine) continue;
            if (!IsDate(*mine))
                notCarried(
                    r, QStringLiteral("\"%1\" in the %2 date of the marriage to %3 is not a date; left out")
                           .arg(**mine, QLatin1String(label), m_names.at(p)));
            else if (*theirs && *theirs != *mine)
                notCarried(r,
                           QStringLiteral("the marriage to %1 has another %2 date in that spouse's record; "
                                          "the first record's date was written")
                               .arg(m_names.at(p), QLatin1String(label)));
            else
                *theirs = *mine;
        }
    }
}

void Exporter::addChildren(int r)
{
    for (int k = m_children.start[static_cast<size_t>(r)]; k < m_children.start[static_cast<size_t>(r) + 1]; ++k) {
        int& c = m_children.items[static_cast<size_t>(k)];
        c = relative(c);
        if (c == r || blank(c)) {
            notCarried(r, QStringLiteral("child \"%1\" is the record itself or blank, left out").arg(m_names.at(c)));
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

void Exporter::addSiblings(int r)
{
    if (m_siblings.size(r) == 0) return;
    std::vector<int> siblings(m_siblings.begin(r), m_siblings.end(r));
    for (int& s : siblings)
        s = relative(s);
    int f = parentsFamily(r);
    if (f == NoOne) {
        f = m_noParents.value(r, NoOne);
        for (size_t i = 0; f == NoOne && i < siblings.size(); ++i)
            f = m_noParents.value(siblings[i], NoOne);
        if (f == NoOne) {
            f = static_cast<int>(m_families.size());
            m_families.emplace_back();
        }
        m_noParents.insert(r, f);
        addChild(f, r);
    }
    for (const int s : siblings) {
        if (s == r || blank(s)) {
            notCarried(
                r,
                QStringLiteral("brother or sister \"%1\" is the record itself or blank, left out").arg(m_names.at(s)));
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
    for (int r = 0; r < m_recordCount; ++r) {
        parentsFamily(r);
        addSpouses(r);
        addChildren(r);
        addSiblings(r);
    }
    resolveKeptChildren();
    claimKeptFamilies();
    addChildrenAlone();
    // Only the families themselves are needed from here on.
    m_largeFamilies = {};
    m_couples = {};
    m_noParents = {};
    m_laterNames = {};
    m_laterPersons = {};
    m_siblings = {};
    m_periods = {};
    m_periodTexts = {};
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
        return NotListed;
    };
    std::vector<int> children = f.children;
    std::stable_sort(children.begin(), children.end(), [&](int a, int b) { return rank(a) < rank(b); });
    return children;
}

// A family without a partner goes back among the others where its children stand in the record's list
// of children, so that a second import lists them in the same order.
void Exporter::placeFamiliesWithoutPartner(int p, std::vector<int>::iterator first,
                                           std::vector<int>::iterator last) const
{
    const auto partnerless = [&](int f) {
        const Family& fam = m_families[static_cast<size_t>(f)];
        return (fam.husband == p ? fam.wife : fam.husband) == NoOne;
    };
    const auto alone = std::find_if(first, last, partnerless);
    if (alone == first || alone == last) return;
    const auto childRank = [&](int f) {
        qsizetype lowest = std::numeric_limits<qsizetype>::max();
        for (const int child : m_families[static_cast<size_t>(f)].children) {
            if (const qsizetype i = m_children.indexOf(p, child); i >= 0) lowest = std::min(lowest, i);
        }
        return lowest;
    };
    std::vector<int> partnered(first, alone), without(alone, last);
    std::stable_sort(without.begin(), without.end(), [&](int a, int b) { return childRank(a) < childRank(b); });
    // Merged by children's places: a partnered family keeps its place among the partnered ones.
    std::vector<int> merged;
    size_t w = 0;
    for (const int g : partnered) {
        const qsizetype rank = childRank(g);
        while (w < without.size() && rank != std::numeric_limits<qsizetype>::max() &&
               childRank(without[w]) < rank)
            merged.push_back(without[w++]);
        merged.push_back(g);
    }
    merged.insert(merged.end(), without.begin() + static_cast<qsizetype>(w), without.end());
    std::copy(merged.begin(), merged.end(), first);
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
    if (!kept) return;
    // A partner 7.0 knows of but cannot name, while no one takes that role (a 5.5.1 export has left it out).
    const auto named = [&](Tag role) {
        for (const int c : kept->children(0)) {
            const GedcomLine& l = kept->at(c);
            const int p = l.pointer ? personOfXref(l.value) : NoOne;
            if (TagOf(l.tag) == role && p != NoOne && (p == fam.husband || p == fam.wife)) return true;
        }
        return (role == Tag::Husb ? fam.husband : fam.wife) != NoOne;
    };
    for (const int c : kept->children(0)) {
        const GedcomLine& l = kept->at(c);
        const Tag tag = TagOf(l.tag);
        if ((tag == Tag::Husb || tag == Tag::Wife) && l.pointer && l.value == QLatin1String("VOID") && !named(tag))
            WriteSubtree(out, *kept, c);
    }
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
            if (l.value == QLatin1String("VOID")) {
                // A child 7.0 knows of but cannot name (a 5.5.1 export has left it out).
                WriteSubtree(out, *kept, c);
                continue;
            }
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

} // namespace exporting
