#include "exporter.h"

#include "calendar.h"
#include "gedcom551.h"
#include "gedcomdate.h"
#include "gedcomname.h"
#include "gedcomwriter.h"
#include "keptlines.h"
#include "partwriters.h"
#include "progress.h"
#include "sametext.h"

#include <QBuffer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <limits>

namespace
{

const QString UnknownPartner = QStringLiteral("Unknown");
constexpr int NoOne = -1;
constexpr size_t LargeFamily = 32;
constexpr int BatchSize = 256; // records or families in a part written on a thread of its own

struct Family {
    int husband = NoOne;
    int wife = NoOne;
    std::vector<int> children;
    FieldValue start, end;
    bool rolesFromParents = false;
    int kept =
        NoOne; // a family kept from an import: its place in the kept ids, written when its record comes
};

// A family record kept with an individual, to be matched with the family the columns give.
struct KeptFamily {
    int with;
    long long id;
    QString xref;
    FieldValue partner;
    char role; // H or W for a family with partners, 0 for brothers and sisters without parents
    QStringList childIds;
    std::vector<int> children;
};

// The id a kept record names itself by: "0 @ID@ TAG".
QString keptXref(const QString& lines)
{
    if (!lines.startsWith(QLatin1String("0 @"))) return {};
    const qsizetype close = lines.indexOf(QLatin1Char('@'), 3);
    return close < 0 ? QString() : lines.mid(3, close - 3);
}

// The tag of a kept record's level-0 line.
QString keptTag(const QString& lines)
{
    const QString xref = keptXref(lines);
    const qsizetype at = xref.isEmpty() ? 2 : xref.size() + 5;
    return lines.mid(at, lines.indexOf(QLatin1Char('\r'), at) - at).section(QLatin1Char(' '), 0, 0);
}

// Lists of ints by owner, stored flat and filled owner by owner in order.
struct Lists {
    std::vector<int> start{0};
    std::vector<int> items;
    void close() { start.push_back(static_cast<int>(items.size())); }
    qsizetype indexOf(int owner, int item) const
    {
        const auto first = items.begin() + start[static_cast<size_t>(owner)];
        const auto last = items.begin() + start[static_cast<size_t>(owner) + 1];
        const auto it = std::find(first, last, item);
        return it == last ? -1 : it - first;
    }
};

// Texts one after the other in one UTF-8 store: a million take a fraction of what as many strings would.
class Texts
{
public:
    int size() const { return static_cast<int>(m_at.size()) - 1; }
    QByteArrayView utf8(int i) const
    {
        const auto from = m_at[static_cast<size_t>(i)];
        return {m_text.constData() + from, m_at[static_cast<size_t>(i) + 1] - from};
    }
    QString at(int i) const { return QString::fromUtf8(utf8(i)); }
    int add(QByteArrayView utf8)
    {
        m_text += utf8;
        m_at.push_back(m_text.size());
        return size() - 1;
    }

private:
    QByteArray m_text;
    std::vector<qsizetype> m_at{0};
};

// The names of the persons, the first person of each name found through its hash. A name is looked
// up as it is given, without a UTF-8 copy.
class Names
{
public:
    int size() const { return m_texts.size(); }
    QString at(int p) const { return m_texts.at(p); }
    // Adds a person of the name, found by it when no earlier person bears it.
    int add(const QString& name)
    {
        const size_t key = qHash(QStringView(name));
        return add(name, key, find(name, key) == NoOne);
    }
    int find(QStringView name) const { return find(name, qHash(name)); }
    // The first person of the name, added when there is none.
    int findOrAdd(const QString& name)
    {
        const size_t key = qHash(QStringView(name));
        const int p = find(name, key);
        return p != NoOne ? p : add(name, key, true);
    }

private:
    int add(const QString& name, size_t key, bool first)
    {
        const int p = m_texts.add(name.toUtf8());
        if (first) m_first.insert(key, p);
        return p;
    }
    int find(QStringView name, size_t key) const
    {
        for (auto it = m_first.constFind(key); it != m_first.cend() && it.key() == key; ++it) {
            if (SameText(m_texts.utf8(*it), name)) return *it;
        }
        return NoOne;
    }
    Texts m_texts;
    QMultiHash<size_t, int> m_first;
};

// A parent named in a record: no one, a record, or a name no record bears (kept aside).
constexpr int NotKnown = -1;

// The kept notes that the remark, as the user left it, still holds whole, and the rest of the remark: a
// shared note stays shared while its text stands unchanged.
struct RemarkNotes {
    QSet<int> kept; // lines of the kept record
    QString rest;
};

class Exporter
{
public:
    Exporter(const RecordScan& scan, const KeptScan& keptRows, Report& report)
        : m_scan(scan), m_keptRows(keptRows), m_report(report)
    {
    }

    // The phases, in order: names and parents, families, then writing.
    void readNames();
    void buildFamilies();
    void write(QIODevice& device, QDate today, Progress* progress);

private:
    bool isRecord(int person) const { return person >= 0 && person < m_recordCount; }
    // The first record that bears the name, as moving by double-click finds it, else a name-only person.
    int person(const QString& name);
    // Father and Mother as persons; "Unknown" is a parent not known, even where a record bears that name.
    int parent(int code);
    int parentCode(const FieldValue& name);
    int father(int r) { return parent(m_father[static_cast<size_t>(r)]); }
    int mother(int r) { return parent(m_mother[static_cast<size_t>(r)]); }
    int parentsFamily(int record);
    int coupleFamily(int a, int b, bool rolesGiven);
    void addChild(int family, int child);
    void moveChildren(int from, int to, const std::vector<int>& children);
    void readKeptFamilies(const IndividualRecord& record, int r);
    void claimKeptFamilies();
    int personOfXref(const QString& xref) const;
    QString xrefOfPerson(int p) const;
    QString xrefOfFamily(int f) const;
    QString freeId(QChar kind, int number) const;
    void addSpouses(const IndividualRecord& record, int r);
    void addChildren(const IndividualRecord& record, int r);
    void addSiblings(const IndividualRecord& record, int r);
    void addChildrenAlone();
    void placeFamiliesWithoutPartner(int p, std::vector<int>::iterator first,
                                     std::vector<int>::iterator last) const;
    // Into the list of the part being written on this thread, if any.
    void notCarried(int r, const QString& what)
    {
        std::vector<ReportItem>* part = PartWriters::partNotCarried();
        (part ? *part : m_report.notCarried).push_back({0, m_names.at(r) + QStringLiteral(": ") + what});
    }
    std::vector<int> orderedChildren(const Family& f) const;
    void writeIndividual(GedcomWriter& out, int p, const IndividualRecord* record, const Lists& famc,
                         const Lists& fams);
    void writeKeptIndividual(GedcomWriter& out, int p, const IndividualRecord& record, const KeptRecord& kept,
                             const Lists& famc, const Lists& fams);
    void writeRenamed(GedcomWriter& out, int p, const GedcomRecord& kept, int nameLine, const QString& before);
    RemarkNotes remarkNotes(const GedcomRecord& kept, const QString& remark) const;
    // A kept record as the export writes it; what has no place in the export is reported for the owner, an
    // individual, or for the record itself (NoOne).
    GedcomRecord keptRecord(const QString& lines, int owner);
    void writeLinks(GedcomWriter& out, int p, const Lists& famc, const Lists& fams,
                    const QSet<int>& written = {});
    void writeFamily(GedcomWriter& out, int f);
    void writeKeptFamily(GedcomWriter& out, int f, const GedcomRecord& kept);
    void writePartners(GedcomWriter& out, const Family& fam, const GedcomRecord* kept);
    void writePartner(GedcomWriter& out, const QString& tag, int person, const GedcomRecord* kept);
    void writeChildren(GedcomWriter& out, const Family& fam, const GedcomRecord* kept);
    QString nameAsGiven(int p) const;
    void writeName(GedcomWriter& out, int p);
    void writeSex(GedcomWriter& out, int p, const FieldValue& sex, QStringList& notes);
    std::optional<QDate> dayOf(int r, const FieldValue& date, const QString& label, QStringList& notes);
    void writeEvent(GedcomWriter& out, int r, const QString& tag, const FieldValue& date,
                    const FieldValue& place, const QString& label, QStringList& notes);
    void writeKeptEvent(GedcomWriter& out, const GedcomRecord& kept, int event, std::optional<QDate> day,
                        bool columnHolds, const std::optional<FieldValue>& place);

    const RecordScan& m_scan;
    const KeptScan& m_keptRows;
    Report& m_report;
    int m_recordCount = 0;
    Names m_names;                       // records, then the name-only persons
    std::vector<char> m_sex;             // of each record: M, F or 0
    std::vector<int> m_father, m_mother; // of each record, as parentCode gives them
    Texts m_otherParents;                // parent names no record bears, or none before its own
    Lists m_spouses, m_children;         // of each record, as persons in the record's order
    std::vector<Family> m_families;
    QHash<int, QSet<int>> m_largeFamilies; // the children of each family of LargeFamily or more
    QHash<QPair<int, int>, int> m_couples;
    QHash<int, int> m_noParents; // person -> the family of brothers and sisters without parents
    std::vector<int> m_parentsFamily;
    std::vector<std::pair<int, int>> m_childrenAlone; // parent and child, until the kept families are claimed
    // What an import kept: the ids of records and families, which generated ids keep clear of, and the
    // kept families until they are matched.
    // Held compactly, since every record of a large file may have one.
    struct KeptId {
        int record;
        int at; // in m_keptXrefs, up to the next one's
    };
    QByteArray m_keptXrefs; // UTF-8
    std::vector<KeptId> m_keptXrefAt;
    std::vector<int> m_keptNumbers[2]; // kept ids of the form I<n> and F<n>, as numbers, sorted
    QSet<QString> m_oddIds;            // kept ids that begin as a generated one does, in another form
    QHash<QString, int> m_byXref;      // the ids kept families name, with their records
    QHash<QString, QString> m_noteTexts; // kept NOTE records by id, for the remark's notes
    QSet<QString> m_keptHeadTargets;     // kept SUBM and SUBN records, which the header may name
    long long m_keptFamiliesAlone = 0;   // kept FAM records written as they were kept, without members
    std::optional<QString> keptXrefOf(int record) const;
    void noteKeptId(const QString& xref);
    bool takenId(const QString& id) const;
    void resolveKeptChildren();
    std::vector<KeptFamily> m_keptFamilies;
    std::vector<QString> m_keptFamilyIds;
    QHash<long long, int> m_familyOfKept; // kept record -> family, NoOne for one left out
};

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

void Exporter::readNames()
{
    const RecordParts parts = RecordPart::Name | RecordPart::Sex | RecordPart::Parents | RecordPart::Kept;
    m_scan(parts, [&](const IndividualRecord& r) {
        m_names.add(r.name);
        m_father.push_back(parentCode(r.father));
        m_mother.push_back(parentCode(r.mother));
        const QString sex = r.sex.value_or(QString());
        m_sex.push_back(sex == QLatin1String("Male") ? 'M' : sex == QLatin1String("Female") ? 'F' : 0);
        for (const KeptRecord& kept : r.kept) {
            const QString xref = keptXref(kept.lines);
            if (xref.isEmpty() || keptTag(kept.lines) != QLatin1String("INDI")) continue;
            m_keptXrefAt.push_back({m_recordCount, static_cast<int>(m_keptXrefs.size())});
            m_keptXrefs += xref.toUtf8();
            break;
        }
        ++m_recordCount;
    });
    // A parent whose record comes after the child's is known now.
    for (std::vector<int>* codes : {&m_father, &m_mother}) {
        for (int& code : *codes) {
            if (code < NotKnown) {
                if (const int p = m_names.find(m_otherParents.at(-2 - code)); p != NoOne) code = p;
            }
        }
    }
    if (m_keptRows) {
        const KeptRows rows = m_keptRows();
        while (const auto kept = rows()) {
            const QString xref = keptXref(kept->lines);
            noteKeptId(xref);
            const QString tag = keptTag(kept->lines);
            if (tag == QLatin1String("NOTE") || tag == QLatin1String("SNOTE"))
                m_noteTexts.insert(xref, ReadKept(kept->lines).at(0).value);
            else if (tag == QLatin1String("SUBM") || tag == QLatin1String("SUBN"))
                m_keptHeadTargets.insert(xref);
        }
    }
    for (std::vector<int>& numbers : m_keptNumbers)
        std::sort(numbers.begin(), numbers.end());
    m_parentsFamily.assign(static_cast<size_t>(m_recordCount), NoOne);
}

// Generated ids are I<n> and F<n>, with -<k> after them where a kept record holds that id.
void Exporter::noteKeptId(const QString& xref)
{
    if (xref.size() < 2 || (xref[0] != QLatin1Char('I') && xref[0] != QLatin1Char('F')) || !xref[1].isDigit())
        return;
    bool number = false;
    const int n = xref.mid(1).toInt(&number);
    if (number && QString::number(n) == xref.mid(1))
        m_keptNumbers[xref[0] == QLatin1Char('F')].push_back(n);
    else
        m_oddIds.insert(xref);
}

bool Exporter::takenId(const QString& id) const
{
    bool number = false;
    const int n = id.mid(1).toInt(&number);
    if (!number) return m_oddIds.contains(id);
    const std::vector<int>& numbers = m_keptNumbers[id[0] == QLatin1Char('F')];
    return std::binary_search(numbers.begin(), numbers.end(), n);
}

// "I" or "F" and the number, made without a pattern: an export makes millions of them.
QString generatedId(QChar kind, int number)
{
    char16_t digits[12];
    int count = 0;
    for (unsigned n = static_cast<unsigned>(number); count == 0 || n > 0; n /= 10)
        digits[count++] = static_cast<char16_t>(u'0' + n % 10);
    QString id(count + 1, Qt::Uninitialized);
    QChar* at = id.data();
    *at++ = kind;
    while (count > 0)
        *at++ = QChar(digits[--count]);
    return id;
}

// A generated id that no kept record holds.
QString Exporter::freeId(QChar kind, int number) const
{
    const QString id = generatedId(kind, number);
    const std::vector<int>& numbers = m_keptNumbers[kind == QLatin1Char('F')];
    if (!std::binary_search(numbers.begin(), numbers.end(), number)) return id;
    QString free;
    for (int n = 1; free.isEmpty() || takenId(free); ++n)
        free = QStringLiteral("%1-%2").arg(id).arg(n);
    return free;
}

std::optional<QString> Exporter::keptXrefOf(int record) const
{
    const auto it = std::lower_bound(m_keptXrefAt.begin(), m_keptXrefAt.end(), record,
                                     [](const KeptId& k, int r) { return k.record < r; });
    if (it == m_keptXrefAt.end() || it->record != record) return std::nullopt;
    const int end = it + 1 == m_keptXrefAt.end() ? static_cast<int>(m_keptXrefs.size()) : (it + 1)->at;
    return QString::fromUtf8(m_keptXrefs.constData() + it->at, end - it->at);
}

QString Exporter::xrefOfPerson(int p) const
{
    if (const auto kept = keptXrefOf(p)) return *kept;
    return freeId(QLatin1Char('I'), p + 1);
}

QString Exporter::xrefOfFamily(int f) const
{
    const int kept = m_families[static_cast<size_t>(f)].kept;
    return kept == NoOne ? freeId(QLatin1Char('F'), f + 1) : m_keptFamilyIds[static_cast<size_t>(kept)];
}

// The person a kept pointer names: a kept id, or the id the export gives a record of its own.
int Exporter::personOfXref(const QString& xref) const
{
    if (const auto it = m_byXref.constFind(xref); it != m_byXref.cend() && *it != NoOne) return *it;
    bool number = false;
    const int p = xref.startsWith(QLatin1Char('I')) ? xref.mid(1).toInt(&number) - 1 : NoOne;
    return number && p >= 0 && p < m_names.size() && !keptXrefOf(p) ? p : NoOne;
}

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

void Exporter::readKeptFamilies(const IndividualRecord& record, int r)
{
    for (const KeptRecord& kept : record.kept) {
        if (keptTag(kept.lines) != QLatin1String("FAM")) continue;
        const GedcomRecord lines = ReadKept(kept.lines);
        KeptFamily family{r, kept.id, lines.at(0).xref, kept.partner, 0, {}, {}};
        for (const int c : lines.children(0)) {
            const GedcomLine& l = lines.at(c);
            if (l.tag == QLatin1String("HUSB") && !family.role) family.role = 'H';
            if (l.tag == QLatin1String("WIFE") && !family.role) family.role = 'W';
            // Partners are found by their ids too, to write them as the record has them.
            if ((l.tag == QLatin1String("HUSB") || l.tag == QLatin1String("WIFE")) && l.pointer &&
                !m_byXref.contains(l.value))
                m_byXref.insert(l.value, NoOne);
            if (l.tag == QLatin1String("CHIL") && l.pointer) {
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
            if (partner != NoOne && m_spouses.indexOf(kept.with, partner) >= 0)
                f = m_couples.value(qMakePair(std::min(kept.with, partner), std::max(kept.with, partner)),
                                    NoOne);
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

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString lineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (QChar& c : text) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t')) c = QLatin1Char(' ');
    }
    return text;
}

// A name an import made distinct ("Patrick Kennedy (1823)") without the part in parentheses, when another
// individual bears the name without it or it is "Unknown": the distinction is needed only in a family file.
QString Exporter::nameAsGiven(int p) const
{
    // One for each thread that writes a part.
    static thread_local const QRegularExpression distinct(QStringLiteral("\\A(.*\\S) \\([^()]+\\)\\z"));
    const QString name = m_names.at(p);
    if (!name.endsWith(QLatin1Char(')'))) return name;
    const auto m = distinct.match(name);
    if (!m.hasMatch()) return name;
    const QString base = m.captured(1);
    return base == UnknownPartner || m_names.find(base) != NoOne ? base : name;
}

// "/" marks the surname in a GEDCOM name, so a name that holds one is written there with blanks for its
// slashes and kept exactly in the GIVN and SURN parts, which an import prefers when they agree.
void Exporter::writeName(GedcomWriter& out, int p)
{
    const GedcomName name = SplitName(oneLine(nameAsGiven(p)));
    out.text(1, QStringLiteral("NAME"), name.value);
    if (!name.slashed) return;
    if (!name.given.isEmpty()) out.text(2, QStringLiteral("GIVN"), name.given);
    out.text(2, QStringLiteral("SURN"), name.surname);
    if (!name.suffix.isEmpty()) out.text(2, QStringLiteral("NSFX"), name.suffix);
    notCarried(p, QStringLiteral("the name holds \"/\", which marks the surname in GEDCOM; written as "
                                 "NAME %1, the exact name in GIVN and SURN")
                      .arg(name.value));
}

// No sex known writes no SEX line, as for a name only a relation holds, so that a second export of an
// imported family gives the same file.
void Exporter::writeSex(GedcomWriter& out, int p, const FieldValue& sex, QStringList& notes)
{
    if (!sex) return;
    const QString& text = *sex;
    out.text(1, QStringLiteral("SEX"),
             text == QLatin1String("Male")     ? QStringLiteral("M")
             : text == QLatin1String("Female") ? QStringLiteral("F")
                                               : QStringLiteral("U"));
    if (text != QLatin1String("Male") && text != QLatin1String("Female")) {
        notes << QStringLiteral("Sex: ") + text;
        notCarried(
            p,
            QStringLiteral("sex \"%1\" is neither Male nor Female; written as SEX U with a note").arg(text));
    }
}

// The day a date column holds; a text that is no date goes into a note.
std::optional<QDate> Exporter::dayOf(int r, const FieldValue& date, const QString& label, QStringList& notes)
{
    const auto day = date ? ParseDate(*date) : std::nullopt;
    if (date && !day) {
        notes << label + QStringLiteral(": ") + *date;
        notCarried(r, QStringLiteral("\"%1\" in the %2 date is not a date; written into a note")
                          .arg(*date, label.toLower()));
    }
    return day;
}

void Exporter::writeEvent(GedcomWriter& out, int r, const QString& tag, const FieldValue& date,
                          const FieldValue& place, const QString& label, QStringList& notes)
{
    const auto day = dayOf(r, date, label, notes);
    const bool hasPlace = place && !QStringView(*place).trimmed().isEmpty();
    if (!day && !hasPlace) return;
    out.text(1, tag);
    if (day) out.text(2, QStringLiteral("DATE"), GedcomDate(*day));
    if (hasPlace) out.text(2, QStringLiteral("PLAC"), oneLine(*place));
}

// A kept event with the column's date and place where they say something else: a typed day replaces a
// kept inexact date, an emptied column drops a kept exact one, and a date no column holds stays. Only an
// individual's events have a place column (place given, Null or not).
void Exporter::writeKeptEvent(GedcomWriter& out, const GedcomRecord& kept, int event,
                              std::optional<QDate> day, bool columnHolds,
                              const std::optional<FieldValue>& place)
{
    WriteLine(out, kept.at(event));
    const int level = kept.at(event).level + 1;
    const bool hasPlace = place && *place && !QStringView(**place).trimmed().isEmpty();
    bool dated = false, placed = false;
    for (const int c : kept.children(event)) {
        const GedcomLine& l = kept.at(c);
        if (l.tag == QLatin1String("DATE") && !dated) {
            dated = true;
            const auto keptDay = ExactGedcomDate(l.value.simplified());
            if (!columnHolds || (day ? keptDay == day : !keptDay))
                WriteSubtree(out, kept, c);
            else if (day)
                out.text(level, QStringLiteral("DATE"), GedcomDate(*day));
        } else if (l.tag == QLatin1String("PLAC") && !placed && place) {
            placed = true;
            if (hasPlace && **place == l.value.simplified())
                WriteSubtree(out, kept, c);
            else if (hasPlace)
                out.text(level, QStringLiteral("PLAC"), oneLine(**place));
        } else {
            WriteSubtree(out, kept, c);
        }
    }
    if (!dated && day && columnHolds) out.text(level, QStringLiteral("DATE"), GedcomDate(*day));
    if (!placed && hasPlace) out.text(level, QStringLiteral("PLAC"), oneLine(**place));
}

GedcomRecord Exporter::keptRecord(const QString& lines, int owner)
{
    GedcomRecord record = ReadKept(lines);
    QStringList left;
    To551(record, left);
    const GedcomLine& head = record.at(0);
    for (const QString& what : left) {
        if (owner != NoOne)
            notCarried(owner, what);
        else
            m_report.notCarried.push_back(
                {0, (head.xref.isEmpty() ? head.tag : QStringLiteral("@%1@ %2").arg(head.xref, head.tag)) +
                        QStringLiteral(": ") + what});
    }
    return record;
}

void Exporter::writeLinks(GedcomWriter& out, int p, const Lists& famc, const Lists& fams,
                          const QSet<int>& written)
{
    for (int k = famc.start[static_cast<size_t>(p)]; k < famc.start[static_cast<size_t>(p) + 1]; ++k) {
        const int f = famc.items[static_cast<size_t>(k)];
        if (!written.contains(f)) out.pointer(1, QStringLiteral("FAMC"), xrefOfFamily(f));
    }
    for (int k = fams.start[static_cast<size_t>(p)]; k < fams.start[static_cast<size_t>(p) + 1]; ++k) {
        const int f = fams.items[static_cast<size_t>(k)];
        if (!written.contains(~f)) out.pointer(1, QStringLiteral("FAMS"), xrefOfFamily(f));
    }
}

void Exporter::writeIndividual(GedcomWriter& out, int p, const IndividualRecord* record, const Lists& famc,
                               const Lists& fams)
{
    out.record(xrefOfPerson(p), QStringLiteral("INDI"));
    writeName(out, p);
    if (record) {
        const IndividualRecord& r = *record;
        QStringList notes;
        writeSex(out, p, r.sex, notes);
        writeEvent(out, p, QStringLiteral("BIRT"), r.birthDay, r.bornPlace, QStringLiteral("Born"), notes);
        writeEvent(out, p, QStringLiteral("DEAT"), r.deathDay, r.deadPlace, QStringLiteral("Died"), notes);
        if (r.remark) out.text(1, QStringLiteral("NOTE"), lineBreaks(*r.remark));
        for (const QString& note : notes)
            out.text(1, QStringLiteral("NOTE"), lineBreaks(note));
    }
    writeLinks(out, p, famc, fams);
}

// The remark without the lines the import added to it, which the kept record says in its own way.
QString userRemark(const FieldValue& remark, const QString& added)
{
    QStringList lines = remark.value_or(QString()).split(QLatin1Char('\n'));
    for (const QString& line : added.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.removeOne(line);
    return lines.join(QLatin1Char('\n')).trimmed();
}

RemarkNotes Exporter::remarkNotes(const GedcomRecord& kept, const QString& remark) const
{
    RemarkNotes notes;
    QStringList rest = remark.split(QLatin1Char('\n'));
    for (const int c : kept.children(0)) {
        const GedcomLine& l = kept.at(c);
        if (l.tag != QLatin1String("NOTE")) continue;
        const QString text = l.pointer ? m_noteTexts.value(l.value) : l.value;
        if (QStringView(text).trimmed().isEmpty()) continue;
        const QStringList block = lineBreaks(text).split(QLatin1Char('\n'));
        for (qsizetype at = 0; at + block.size() <= rest.size(); ++at) {
            if (rest.mid(at, block.size()) != block) continue;
            rest.remove(at, block.size());
            notes.kept.insert(c);
            break;
        }
    }
    notes.rest = rest.join(QLatin1Char('\n')).trimmed();
    return notes;
}

bool isNamePiece(const QString& tag)
{
    return tag == QLatin1String("GIVN") || tag == QLatin1String("SURN") || tag == QLatin1String("NSFX") ||
           tag == QLatin1String("NPFX") || tag == QLatin1String("SPFX");
}

// A name changed since the import, with what its kept NAME held below it: the pieces made to agree with
// the new name, the rest (nickname, married name, the name's sources and notes) as it was.
void Exporter::writeRenamed(GedcomWriter& out, int p, const GedcomRecord& kept, int nameLine,
                            const QString& before)
{
    const GedcomName name = SplitName(oneLine(nameAsGiven(p)));
    writeName(out, p);
    const QStringList words = oneLine(nameAsGiven(p)).simplified().split(QLatin1Char(' '));
    QStringList adjusted, dropped;
    for (const int c : kept.children(nameLine)) {
        const GedcomLine& l = kept.at(c);
        if (!isNamePiece(l.tag)) {
            WriteSubtree(out, kept, c);
            continue;
        }
        if (name.slashed) continue; // writeName gave the exact pieces
        const QString value = l.tag == QLatin1String("GIVN")   ? name.given
                              : l.tag == QLatin1String("SURN") ? name.surname
                              : l.tag == QLatin1String("NSFX") ? name.suffix
                              : words.contains(l.value.simplified()) ? l.value
                                                                   : QString();
        if (value.isEmpty()) {
            dropped << l.tag;
        } else {
            out.text(l.level, l.tag, value);
            if (value != l.value) adjusted << l.tag;
        }
    }
    QStringList said;
    if (!adjusted.isEmpty()) said << adjusted.join(QStringLiteral(", ")) + QStringLiteral(" made to agree with it");
    if (!dropped.isEmpty()) said << dropped.join(QStringLiteral(", ")) + QStringLiteral(" left out");
    if (!said.isEmpty())
        notCarried(p, QStringLiteral("the name was \"%1\" when imported; %2").arg(before, said.join(QStringLiteral("; "))));
}

// The kept record line by line, each line the columns hold taken from them where the user changed it;
// the links to families come after, as the families were built.
void Exporter::writeKeptIndividual(GedcomWriter& out, int p, const IndividualRecord& r,
                                   const KeptRecord& kept, const Lists& famc, const Lists& fams)
{
    const GedcomRecord lines = keptRecord(kept.lines, p);
    out.record(xrefOfPerson(p), QStringLiteral("INDI"));
    QStringList notes;
    const bool remarkAsImported = r.remark == kept.remark;
    const RemarkNotes remark =
        remarkAsImported ? RemarkNotes() : remarkNotes(lines, userRemark(r.remark, kept.added));
    // Lines the import added that the user has since removed from the remark.
    QStringList removed;
    if (!remarkAsImported) {
        const QStringList now = r.remark.value_or(QString()).split(QLatin1Char('\n'));
        for (const QString& line : kept.added.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (!now.contains(line)) removed << line;
        }
    }
    bool named = false, sexed = false, noted = false;
    int born = NoOne, died = NoOne;
    const auto birthDay = dayOf(p, r.birthDay, QStringLiteral("Born"), notes);
    const auto deathDay = dayOf(p, r.deathDay, QStringLiteral("Died"), notes);
    QSet<int> written; // families as child, and as partner complemented
    for (const int c : lines.children(0)) {
        const GedcomLine& l = lines.at(c);
        if (l.tag == QLatin1String("NAME") && !named) {
            named = true;
            const QString given = PersonalName(lines, c);
            if (given == nameAsGiven(p) || given == m_names.at(p) ||
                (given.isEmpty() && IsNamelessName(m_names.at(p))))
                WriteSubtree(out, lines, c);
            else
                writeRenamed(out, p, lines, c, given);
        } else if (l.tag == QLatin1String("NAME") &&
                   removed.contains(QStringLiteral("Also known as: ") + PersonalName(lines, c))) {
            // The user removed the name from the remark.
    } else if (l.tag == QLatin1String("SEX") && !sexed) {
            sexed = true;
            if (r.sex)
                writeSex(out, p, r.sex, notes);
            else
                WriteSubtree(out, lines, c);
        } else if (l.tag == QLatin1String("BIRT") && born == NoOne) {
            born = c;
            writeKeptEvent(out, lines, c, birthDay, true, r.bornPlace);
        } else if (l.tag == QLatin1String("DEAT") && died == NoOne) {
            died = c;
            writeKeptEvent(out, lines, c, deathDay, true, r.deadPlace);
        } else if (l.tag == QLatin1String("NOTE")) {
            if (remarkAsImported || remark.kept.contains(c)) {
                WriteSubtree(out, lines, c);
            } else if (!noted) {
                if (!remark.rest.isEmpty()) out.text(1, QStringLiteral("NOTE"), lineBreaks(remark.rest));
                noted = true;
            }
        } else if ((l.tag == QLatin1String("FAMC") || l.tag == QLatin1String("FAMS")) && l.pointer) {
            // A link with lines of its own goes back when the family does.
            const bool child = l.tag == QLatin1String("FAMC");
            const Lists& links = child ? famc : fams;
            for (int k = links.start[static_cast<size_t>(p)]; k < links.start[static_cast<size_t>(p) + 1];
                 ++k) {
                const int f = links.items[static_cast<size_t>(k)];
                if (xrefOfFamily(f) != l.value || written.contains(child ? f : ~f)) continue;
                written.insert(child ? f : ~f);
                WriteSubtree(out, lines, c);
                break;
            }
        } else {
            WriteSubtree(out, lines, c);
        }
    }
    if (!named && !IsNamelessName(m_names.at(p))) writeName(out, p);
    if (!sexed) writeSex(out, p, r.sex, notes);
    if (born == NoOne)
        writeEvent(out, p, QStringLiteral("BIRT"), r.birthDay, r.bornPlace, QStringLiteral("Born"), notes);
    if (died == NoOne)
        writeEvent(out, p, QStringLiteral("DEAT"), r.deathDay, r.deadPlace, QStringLiteral("Died"), notes);
    if (!noted && !remark.rest.isEmpty()) out.text(1, QStringLiteral("NOTE"), lineBreaks(remark.rest));
    notes.removeDuplicates();
    for (const QString& note : notes)
        out.text(1, QStringLiteral("NOTE"), lineBreaks(note));
    writeLinks(out, p, famc, fams, written);
}

// A partner with the lines the kept record has below that partner's pointer.
void Exporter::writePartner(GedcomWriter& out, const QString& tag, int person, const GedcomRecord* kept)
{
    if (person == NoOne) return;
    out.pointer(1, tag, xrefOfPerson(person));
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
void Exporter::writePartners(GedcomWriter& out, const Family& fam, const GedcomRecord* kept)
{
    bool husband = false, wife = false;
    if (kept) {
        for (const int c : kept->children(0)) {
            const GedcomLine& l = kept->at(c);
            if ((l.tag != QLatin1String("HUSB") && l.tag != QLatin1String("WIFE")) || !l.pointer) continue;
            const int p = personOfXref(l.value);
            bool& done = p != NoOne && p == fam.husband ? husband : wife;
            if (p == NoOne || (p != fam.husband && p != fam.wife) || done) continue;
            done = true;
            writePartner(out, l.tag, p, kept);
        }
    }
    if (!husband) writePartner(out, QStringLiteral("HUSB"), fam.husband, kept);
    if (!wife) writePartner(out, QStringLiteral("WIFE"), fam.wife, kept);
}

// The children of a kept record first, in its order.
void Exporter::writeChildren(GedcomWriter& out, const Family& fam, const GedcomRecord* kept)
{
    QSet<int> written;
    if (kept) {
        const QSet<int> members(fam.children.begin(), fam.children.end());
        for (const int c : kept->children(0)) {
            const GedcomLine& l = kept->at(c);
            if (l.tag != QLatin1String("CHIL") || !l.pointer) continue;
            const int child = personOfXref(l.value);
            if (!members.contains(child) || written.contains(child)) continue;
            written.insert(child);
            out.pointer(1, QStringLiteral("CHIL"), xrefOfPerson(child));
            for (const int part : kept->children(c))
                WriteSubtree(out, *kept, part);
        }
    }
    for (const int child : orderedChildren(fam)) {
        if (!written.contains(child)) out.pointer(1, QStringLiteral("CHIL"), xrefOfPerson(child));
    }
}

void Exporter::writeFamily(GedcomWriter& out, int f)
{
    const Family& fam = m_families[static_cast<size_t>(f)];
    out.record(xrefOfFamily(f), QStringLiteral("FAM"));
    writePartners(out, fam, nullptr);
    if (const auto start = fam.start ? ParseDate(*fam.start) : std::nullopt) {
        out.text(1, QStringLiteral("MARR"));
        out.text(2, QStringLiteral("DATE"), GedcomDate(*start));
    }
    // The end of a marriage need not be a divorce.
    if (const auto end = fam.end ? ParseDate(*fam.end) : std::nullopt) {
        out.text(1, QStringLiteral("EVEN"));
        out.text(2, QStringLiteral("TYPE"), QStringLiteral("Marriage ended"));
        out.text(2, QStringLiteral("DATE"), GedcomDate(*end));
    }
    writeChildren(out, fam, nullptr);
}

// The kept record with the partners the columns give in the place of its first member, the children in
// the place of its first child, and the marriage
// dates of the spouses' periods where a couple has them.
void Exporter::writeKeptFamily(GedcomWriter& out, int f, const GedcomRecord& kept)
{
    const Family& fam = m_families[static_cast<size_t>(f)];
    out.record(xrefOfFamily(f), QStringLiteral("FAM"));
    const bool couple = fam.husband != NoOne && fam.wife != NoOne;
    const auto start = fam.start ? ParseDate(*fam.start) : std::nullopt;
    const auto end = fam.end ? ParseDate(*fam.end) : std::nullopt;
    bool partners = false, children = false, married = false, ended = false;
    for (const int c : kept.children(0)) {
        const QString& tag = kept.at(c).tag;
        const bool child = tag == QLatin1String("CHIL");
        if (child || tag == QLatin1String("HUSB") || tag == QLatin1String("WIFE")) {
            if (!partners) writePartners(out, fam, &kept);
            if (child && !children) writeChildren(out, fam, &kept);
            partners = true;
            children = children || child;
        } else if (tag == QLatin1String("MARR") && !married) {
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
    if (!married && start && couple) {
        out.text(1, QStringLiteral("MARR"));
        out.text(2, QStringLiteral("DATE"), GedcomDate(*start));
    }
    if (!ended && end && couple) {
        out.text(1, QStringLiteral("EVEN"));
        out.text(2, QStringLiteral("TYPE"), QStringLiteral("Marriage ended"));
        out.text(2, QStringLiteral("DATE"), GedcomDate(*end));
    }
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

// Each person's families as child and as partner: the parents' family first, spouses in the order of
// the record's list, a family without a partner after them.
void Exporter::write(QIODevice& device, QDate today, Progress* progress)
{
    const int people = m_names.size();
    std::vector<int> famcCount(static_cast<size_t>(people) + 1, 0),
        famsCount(static_cast<size_t>(people) + 1, 0);
    for (const Family& f : m_families) {
        for (const int partner : {f.husband, f.wife}) {
            if (partner != NoOne) ++famsCount[static_cast<size_t>(partner) + 1];
        }
        for (const int child : f.children)
            ++famcCount[static_cast<size_t>(child) + 1];
    }
    Lists famc, fams;
    famc.start.resize(static_cast<size_t>(people) + 1);
    fams.start.resize(static_cast<size_t>(people) + 1);
    for (size_t p = 1; p <= static_cast<size_t>(people); ++p) {
        famc.start[p] = famc.start[p - 1] + famcCount[p];
        fams.start[p] = fams.start[p - 1] + famsCount[p];
    }
    famc.items.resize(static_cast<size_t>(famc.start.back()));
    fams.items.resize(static_cast<size_t>(fams.start.back()));
    std::vector<int> famcFill(famc.start.begin(), famc.start.end() - 1),
        famsFill(fams.start.begin(), fams.start.end() - 1);
    for (int f = 0; f < static_cast<int>(m_families.size()); ++f) {
        for (const int partner :
             {m_families[static_cast<size_t>(f)].husband, m_families[static_cast<size_t>(f)].wife}) {
            if (partner != NoOne)
                fams.items[static_cast<size_t>(famsFill[static_cast<size_t>(partner)]++)] = f;
        }
        for (const int child : m_families[static_cast<size_t>(f)].children)
            famc.items[static_cast<size_t>(famcFill[static_cast<size_t>(child)]++)] = f;
    }
    for (int p = 0; p < people; ++p) {
        auto rank = [&](int f) -> qsizetype {
            const Family& fam = m_families[static_cast<size_t>(f)];
            const int partner = fam.husband == p ? fam.wife : fam.husband;
            if (partner == NoOne) return 1 << 21;
            if (isRecord(p)) {
                if (const qsizetype i = m_spouses.indexOf(p, partner); i >= 0) return i;
            }
            return 1 << 20;
        };
        const auto first = fams.items.begin() + fams.start[static_cast<size_t>(p)];
        const auto last = fams.items.begin() + fams.start[static_cast<size_t>(p) + 1];
        std::stable_sort(first, last, [&](int a, int b) { return rank(a) < rank(b); });
        if (isRecord(p) && last - first > 1) placeFamiliesWithoutPartner(p, first, last);
        if (isRecord(p) && m_parentsFamily[static_cast<size_t>(p)] != NoOne)
            std::stable_partition(famc.items.begin() + famc.start[static_cast<size_t>(p)],
                                  famc.items.begin() + famc.start[static_cast<size_t>(p) + 1],
                                  [&](int f) { return f == m_parentsFamily[static_cast<size_t>(p)]; });
    }

    // The header kept from an import comes first of the kept records: the form of the places, the
    // copyright, the file's note and the submitter, who then stands in the header in the export's place.
    const KeptRows rows = m_keptRows ? m_keptRows() : KeptRows([] { return std::optional<KeptRecord>(); });
    std::optional<KeptRecord> next = rows();
    GedcomRecord head;
    if (next && keptTag(next->lines) == QLatin1String("HEAD")) {
        head = keptRecord(next->lines, NoOne);
        next = rows();
    }
    QString submitter = QStringLiteral("U1");
    std::vector<int> headLines;
    if (head.lines().size() > 0) {
        for (const int c : head.children(0)) {
            const GedcomLine& l = head.at(c);
            const bool submitterLine = l.tag == QLatin1String("SUBM");
            if (submitterLine || l.tag == QLatin1String("SUBN")) {
                // Only once, and only to a record kept beside.
                if (!l.pointer || !m_keptHeadTargets.contains(l.value) ||
                    (submitterLine && submitter != QLatin1String("U1")))
                    continue;
                if (submitterLine) {
                    submitter = l.value;
                    continue;
                }
            }
            headLines.push_back(c);
        }
    }
    GedcomWriter out(device);
    out.text(0, QStringLiteral("HEAD"));
    out.text(1, QStringLiteral("SOUR"), QStringLiteral("QUENDRY"));
    out.text(2, QStringLiteral("VERS"), QStringLiteral(QUENDRY_VERSION));
    out.text(2, QStringLiteral("NAME"), QStringLiteral("Quendry"));
    out.text(1, QStringLiteral("DATE"), GedcomDate(today));
    out.pointer(1, QStringLiteral("SUBM"), submitter);
    out.text(1, QStringLiteral("GEDC"));
    out.text(2, QStringLiteral("VERS"), QStringLiteral("5.5.1"));
    out.text(2, QStringLiteral("FORM"), QStringLiteral("LINEAGE-LINKED"));
    out.text(1, QStringLiteral("CHAR"), QStringLiteral("UTF-8"));
    for (const int c : headLines)
        WriteSubtree(out, head, c);
    if (submitter == QLatin1String("U1")) {
        out.record(QStringLiteral("U1"), QStringLiteral("SUBM"));
        out.text(1, QStringLiteral("NAME"), ExportSubmitterName);
    }

    const ProgressStep step(progress, QStringLiteral("Writing GEDCOM"), people);
    // The kept records go out in the order they were kept, so that importing the export keeps them in
    // that order again: the others of them (families, sources, notes) between the individuals' own.
    auto writeKeptBefore = [&](long long id) {
        for (; next && next->id < id; next = rows()) {
            const QString tag = keptTag(next->lines);
            if (tag == QLatin1String("INDI") || tag == QLatin1String("HEAD")) continue;
            const auto family = m_familyOfKept.constFind(next->id);
            if (family == m_familyOfKept.cend()) {
                WriteSubtree(out, keptRecord(next->lines, NoOne), 0);
                if (tag == QLatin1String("FAM")) ++m_keptFamiliesAlone;
            } else if (*family != NoOne) {
                writeKeptFamily(out, *family, keptRecord(next->lines, NoOne));
            }
        }
    };
    // Individuals without a kept record of their own, the persons only a relation names and the families
    // the import did not keep are written a batch at a time on other threads; what was kept goes out
    // here, in its place among them.
    PartWriters parts(out, m_report.notCarried);
    std::vector<std::pair<int, IndividualRecord>> batch;
    const auto writeBatch = [&] {
        if (batch.empty()) return;
        parts.add([this, &famc, &fams, records = std::move(batch)](GedcomWriter& part) {
            for (const auto& [person, record] : records)
                writeIndividual(part, person, &record, famc, fams);
        });
        batch.clear();
    };
    int p = 0;
    // The name and the links come from the earlier passes.
    m_scan(RecordPart::Sex | RecordPart::Events | RecordPart::Kept, [&](const IndividualRecord& record) {
        const auto own = std::find_if(record.kept.begin(), record.kept.end(), [](const KeptRecord& kept) {
            return keptTag(kept.lines) == QLatin1String("INDI");
        });
        if (own == record.kept.end()) {
            batch.emplace_back(p, record);
            if (batch.size() == BatchSize) writeBatch();
        } else {
            writeBatch();
            parts.finish();
            writeKeptBefore(own->id);
            writeKeptIndividual(out, p, record, *own, famc, fams);
        }
        Advance(progress, ++p);
    });
    writeBatch();
    parts.finish();
    writeKeptBefore(std::numeric_limits<long long>::max());
    for (; p < people; p = std::min(people, p + BatchSize)) {
        parts.add(
            [this, &famc, &fams, first = p, last = std::min(people, p + BatchSize)](GedcomWriter& part) {
                for (int q = first; q < last; ++q)
                    writeIndividual(part, q, nullptr, famc, fams);
            });
        Advance(progress, std::min(people, p + BatchSize));
    }
    const int families = static_cast<int>(m_families.size());
    for (int f = 0; f < families; f += BatchSize) {
        parts.add([this, first = f, last = std::min(families, f + BatchSize)](GedcomWriter& part) {
            for (int g = first; g < last; ++g) {
                if (m_families[static_cast<size_t>(g)].kept == NoOne) writeFamily(part, g);
            }
        });
    }
    parts.finish();
    out.text(0, QStringLiteral("TRLR"));
    out.flush();

    m_report.individuals = people;
    m_report.relativesOnly = people - m_recordCount;
    m_report.families = static_cast<long long>(m_families.size()) + m_keptFamiliesAlone;
}

} // namespace

Report ExportGedcom(const RecordScan& scan, const KeptScan& keptRows, QIODevice& out, Progress* progress,
                    QDate today)
{
    Report report;
    Exporter exporter(scan, keptRows, report);
    exporter.readNames();
    exporter.buildFamilies();
    exporter.write(out, today, progress);
    return report;
}

ExportResult ExportGedcom(const std::vector<IndividualRecord>& records, Progress* progress, QDate today,
                          const std::vector<KeptRecord>& fileKept)
{
    // Every kept record in the order of their numbers.
    std::vector<const KeptRecord*> kept;
    for (const KeptRecord& k : fileKept)
        kept.push_back(&k);
    for (const IndividualRecord& r : records) {
        for (const KeptRecord& k : r.kept)
            kept.push_back(&k);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const KeptRecord* a, const KeptRecord* b) { return a->id < b->id; });
    ExportResult result;
    QBuffer buffer(&result.gedcom);
    buffer.open(QIODevice::WriteOnly);
    result.report = ExportGedcom(
        [&](RecordParts, const std::function<void(const IndividualRecord&)>& each) {
            for (const IndividualRecord& r : records)
                each(r);
        },
        [&] {
            return KeptRows([&kept, at = size_t(0)]() mutable {
                return at < kept.size() ? std::optional(*kept[at++]) : std::nullopt;
            });
        },
        buffer, progress, today);
    return result;
}

ExportResult ExportGedcom(const ImportResult& imported, QDate today)
{
    return ExportGedcom(imported.records, nullptr, today, imported.fileKept);
}
