#include "exporter.h"

#include "calendar.h"
#include "gedcomdate.h"
#include "gedcomwriter.h"
#include "progress.h"

#include <QBuffer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace
{

const QString UnknownPartner = QStringLiteral("Unknown");
constexpr int NoOne = -1;
constexpr size_t LargeFamily = 32;

struct Family {
    int husband = NoOne;
    int wife = NoOne;
    std::vector<int> children;
    FieldValue start, end;
    bool rolesFromParents = false;
};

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

// A parent named in a record: no one, a record, or a name no record bears (kept aside).
constexpr int NotKnown = -1;

class Exporter
{
public:
    Exporter(const RecordScan& scan, Report& report) : m_scan(scan), m_report(report) {}

    // The phases, in order: names, parents, families, then writing.
    void readNames();
    void readParents();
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
    void addSpouses(const IndividualRecord& record, int r);
    void addChildren(const IndividualRecord& record, int r);
    void addSiblings(const IndividualRecord& record, int r);
    void notCarried(int r, const QString& what)
    {
        m_report.notCarried.push_back({0, m_names[static_cast<size_t>(r)] + QStringLiteral(": ") + what});
    }
    std::vector<int> orderedChildren(const Family& f) const;
    void writeIndividual(GedcomWriter& out, int p, const IndividualRecord* record, const Lists& famc,
                         const Lists& fams);
    QString nameAsGiven(int p) const;
    void writeName(GedcomWriter& out, int p);
    void writeEvent(GedcomWriter& out, int r, const QString& tag, const FieldValue& date,
                    const FieldValue& place, const QString& label, QStringList& notes);

    const RecordScan& m_scan;
    Report& m_report;
    int m_recordCount = 0;
    std::vector<QString> m_names; // records, then the name-only persons
    QHash<QString, int> m_byName;
    std::vector<char> m_sex;             // of each record: M, F or 0
    std::vector<int> m_father, m_mother; // of each record, as parentCode gives them
    QStringList m_otherParents;          // parent names no record bears
    Lists m_spouses, m_children;         // of each record, as persons in the record's order
    std::vector<Family> m_families;
    QHash<int, QSet<int>> m_largeFamilies; // the children of each family of LargeFamily or more
    QHash<QPair<int, int>, int> m_couples;
    QHash<int, int> m_noParents; // person -> the family of brothers and sisters without parents
    std::vector<int> m_parentsFamily;
};

int Exporter::person(const QString& name)
{
    if (const auto it = m_byName.constFind(name); it != m_byName.cend()) return *it;
    const int p = static_cast<int>(m_names.size());
    m_names.push_back(name);
    m_byName.insert(name, p);
    return p;
}

int Exporter::parentCode(const FieldValue& name)
{
    if (!name || name->trimmed().isEmpty() || *name == UnknownPartner) return NotKnown;
    if (const auto it = m_byName.constFind(*name); it != m_byName.cend()) return *it;
    m_otherParents << *name;
    return -2 - static_cast<int>(m_otherParents.size() - 1);
}

int Exporter::parent(int code)
{
    if (code == NotKnown) return NoOne;
    return code >= 0 ? code : person(m_otherParents[-2 - code]);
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
        if (p == r || s.name.trimmed().isEmpty()) {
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
        if (c == r || name.trimmed().isEmpty()) {
            notCarried(r, QStringLiteral("child \"%1\" is the record itself or blank, left out").arg(name));
            continue;
        }
        // A child whose record names this one as a parent belongs with both its parents.
        if (isRecord(c) && (father(c) == r || mother(c) == r)) {
            if (parentsFamily(c) != NoOne) continue;
        }
        addChild(coupleFamily(r, NoOne, false), c);
    }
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
        if (s == r || name.trimmed().isEmpty()) {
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
    m_scan([&](const IndividualRecord& r) {
        m_names.push_back(r.name);
        if (!m_byName.contains(r.name)) m_byName.insert(r.name, m_recordCount);
        const QString sex = r.sex.value_or(QString());
        m_sex.push_back(sex == QLatin1String("Male") ? 'M' : sex == QLatin1String("Female") ? 'F' : 0);
        ++m_recordCount;
    });
    m_parentsFamily.assign(static_cast<size_t>(m_recordCount), NoOne);
}

void Exporter::readParents()
{
    m_father.reserve(static_cast<size_t>(m_recordCount));
    m_mother.reserve(static_cast<size_t>(m_recordCount));
    m_scan([&](const IndividualRecord& r) {
        m_father.push_back(parentCode(r.father));
        m_mother.push_back(parentCode(r.mother));
    });
}

void Exporter::buildFamilies()
{
    if (const auto unknown = m_byName.constFind(UnknownPartner); unknown != m_byName.cend())
        notCarried(*unknown,
                   QStringLiteral("is written as an individual of that name, but a Father or Mother "
                                  "\"%1\" is written as a parent not known, never as this individual")
                       .arg(UnknownPartner));
    int r = 0;
    m_scan([&](const IndividualRecord& record) {
        parentsFamily(r);
        addSpouses(record, r);
        m_spouses.close();
        addChildren(record, r);
        m_children.close();
        addSiblings(record, r);
        ++r;
    });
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

QString xrefOfPerson(int p)
{
    return QStringLiteral("I%1").arg(p + 1);
}
QString xrefOfFamily(int f)
{
    return QStringLiteral("F%1").arg(f + 1);
}

// The words that follow a surname in a name ("John Kennedy Jr."), not part of it.
bool isSuffix(const QString& word)
{
    static const QRegularExpression suffix(
        QStringLiteral("\\A(?:(?:Jr|JR|jr|Sr|SR|sr|Esq)\\.?|[IVX]{2,})\\z"));
    return suffix.match(word).hasMatch();
}

// A name an import made distinct ("Patrick Kennedy (1823)") without the part in parentheses, when another
// individual bears the name without it or it is "Unknown": the distinction is needed only in a family file.
QString Exporter::nameAsGiven(int p) const
{
    static const QRegularExpression distinct(QStringLiteral("\\A(.*\\S) \\([^()]+\\)\\z"));
    const auto m = distinct.match(m_names[p]);
    if (!m.hasMatch()) return m_names[p];
    const QString base = m.captured(1);
    return base == UnknownPartner || m_byName.contains(base) ? base : m_names[p];
}

// "/" marks the surname in a GEDCOM name, so a name that holds one is written there with blanks for its
// slashes and kept exactly in the GIVN and SURN parts, which an import prefers when they agree.
void Exporter::writeName(GedcomWriter& out, int p)
{
    const QString flat = oneLine(nameAsGiven(p)).simplified();
    QStringList words = flat.split(QLatin1Char(' '));
    QString suffix;
    if (words.size() > 2 && isSuffix(words.back())) suffix = words.takeLast();
    const QString surname = words.takeLast();
    const QString given = words.join(QLatin1Char(' '));
    auto plain = [](QString part) { return part.replace(QLatin1Char('/'), QLatin1Char(' ')).simplified(); };
    QString name = (plain(given).isEmpty() ? QString() : plain(given) + QLatin1Char(' ')) + QLatin1Char('/') +
                   plain(surname) + QLatin1Char('/');
    if (!suffix.isEmpty()) name += QLatin1Char(' ') + plain(suffix);
    out.text(1, QStringLiteral("NAME"), name);
    if (!flat.contains(QLatin1Char('/'))) return;
    if (!given.isEmpty()) out.text(2, QStringLiteral("GIVN"), given);
    out.text(2, QStringLiteral("SURN"), surname);
    if (!suffix.isEmpty()) out.text(2, QStringLiteral("NSFX"), suffix);
    notCarried(p, QStringLiteral("the name holds \"/\", which marks the surname in GEDCOM; written as "
                                 "NAME %1, the exact name in GIVN and SURN")
                      .arg(name));
}

void Exporter::writeEvent(GedcomWriter& out, int r, const QString& tag, const FieldValue& date,
                          const FieldValue& place, const QString& label, QStringList& notes)
{
    const auto day = date ? ParseDate(*date) : std::nullopt;
    const bool hasPlace = place && !place->trimmed().isEmpty();
    if (date && !day) {
        notes << label + QStringLiteral(": ") + *date;
        notCarried(r, QStringLiteral("\"%1\" in the %2 date is not a date; written into a note")
                          .arg(*date, label.toLower()));
    }
    if (!day && !hasPlace) return;
    out.text(1, tag);
    if (day) out.text(2, QStringLiteral("DATE"), GedcomDate(*day));
    if (hasPlace) out.text(2, QStringLiteral("PLAC"), oneLine(*place));
}

void Exporter::writeIndividual(GedcomWriter& out, int p, const IndividualRecord* record, const Lists& famc,
                               const Lists& fams)
{
    out.record(xrefOfPerson(p), QStringLiteral("INDI"));
    writeName(out, p);
    if (record) {
        const IndividualRecord& r = *record;
        QStringList notes;
        const QString sex = r.sex.value_or(QString());
        out.text(1, QStringLiteral("SEX"),
                 sex == QLatin1String("Male")     ? QStringLiteral("M")
                 : sex == QLatin1String("Female") ? QStringLiteral("F")
                                                  : QStringLiteral("U"));
        if (r.sex && sex != QLatin1String("Male") && sex != QLatin1String("Female")) {
            notes << QStringLiteral("Sex: ") + sex;
            notCarried(p,
                       QStringLiteral("sex \"%1\" is neither Male nor Female; written as SEX U with a note")
                           .arg(sex));
        }
        writeEvent(out, p, QStringLiteral("BIRT"), r.birthDay, r.bornPlace, QStringLiteral("Born"), notes);
        writeEvent(out, p, QStringLiteral("DEAT"), r.deathDay, r.deadPlace, QStringLiteral("Died"), notes);
        if (r.remark) out.text(1, QStringLiteral("NOTE"), lineBreaks(*r.remark));
        for (const QString& note : notes)
            out.text(1, QStringLiteral("NOTE"), lineBreaks(note));
    }
    for (int k = famc.start[static_cast<size_t>(p)]; k < famc.start[static_cast<size_t>(p) + 1]; ++k)
        out.pointer(1, QStringLiteral("FAMC"), xrefOfFamily(famc.items[static_cast<size_t>(k)]));
    for (int k = fams.start[static_cast<size_t>(p)]; k < fams.start[static_cast<size_t>(p) + 1]; ++k)
        out.pointer(1, QStringLiteral("FAMS"), xrefOfFamily(fams.items[static_cast<size_t>(k)]));
}

// Each person's families as child and as partner: the parents' family first, spouses in the order of
// the record's list, a family without a partner after them.
void Exporter::write(QIODevice& device, QDate today, Progress* progress)
{
    const int people = static_cast<int>(m_names.size());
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
        if (isRecord(p) && m_parentsFamily[static_cast<size_t>(p)] != NoOne)
            std::stable_partition(famc.items.begin() + famc.start[static_cast<size_t>(p)],
                                  famc.items.begin() + famc.start[static_cast<size_t>(p) + 1],
                                  [&](int f) { return f == m_parentsFamily[static_cast<size_t>(p)]; });
    }

    GedcomWriter out(device);
    out.text(0, QStringLiteral("HEAD"));
    out.text(1, QStringLiteral("SOUR"), QStringLiteral("QUENDRY"));
    out.text(2, QStringLiteral("VERS"), QStringLiteral(QUENDRY_VERSION));
    out.text(2, QStringLiteral("NAME"), QStringLiteral("Quendry"));
    out.text(1, QStringLiteral("DATE"), GedcomDate(today));
    out.pointer(1, QStringLiteral("SUBM"), QStringLiteral("U1"));
    out.text(1, QStringLiteral("GEDC"));
    out.text(2, QStringLiteral("VERS"), QStringLiteral("5.5.1"));
    out.text(2, QStringLiteral("FORM"), QStringLiteral("LINEAGE-LINKED"));
    out.text(1, QStringLiteral("CHAR"), QStringLiteral("UTF-8"));
    out.record(QStringLiteral("U1"), QStringLiteral("SUBM"));
    out.text(1, QStringLiteral("NAME"), QStringLiteral("Quendry"));

    if (progress) progress->begin(QStringLiteral("Writing GEDCOM"), people);
    int p = 0;
    m_scan([&](const IndividualRecord& record) {
        writeIndividual(out, p, &record, famc, fams);
        Advance(progress, ++p);
    });
    for (; p < people; ++p) {
        writeIndividual(out, p, nullptr, famc, fams);
        Advance(progress, p + 1);
    }
    for (int f = 0; f < static_cast<int>(m_families.size()); ++f) {
        const Family& fam = m_families[static_cast<size_t>(f)];
        out.record(xrefOfFamily(f), QStringLiteral("FAM"));
        if (fam.husband != NoOne) out.pointer(1, QStringLiteral("HUSB"), xrefOfPerson(fam.husband));
        if (fam.wife != NoOne) out.pointer(1, QStringLiteral("WIFE"), xrefOfPerson(fam.wife));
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
        for (const int child : orderedChildren(fam))
            out.pointer(1, QStringLiteral("CHIL"), xrefOfPerson(child));
    }
    out.text(0, QStringLiteral("TRLR"));
    out.flush();
    if (progress) progress->end();

    m_report.individuals = people;
    m_report.relativesOnly = people - m_recordCount;
    m_report.families = static_cast<long long>(m_families.size());
}

} // namespace

Report ExportGedcom(const RecordScan& scan, QIODevice& out, Progress* progress, QDate today)
{
    Report report;
    Exporter exporter(scan, report);
    exporter.readNames();
    exporter.readParents();
    exporter.buildFamilies();
    exporter.write(out, today, progress);
    return report;
}

ExportResult ExportGedcom(const std::vector<IndividualRecord>& records, Progress* progress, QDate today)
{
    ExportResult result;
    QBuffer buffer(&result.gedcom);
    buffer.open(QIODevice::WriteOnly);
    result.report = ExportGedcom(
        [&](const std::function<void(const IndividualRecord&)>& each) {
            for (const IndividualRecord& r : records)
                each(r);
        },
        buffer, progress, today);
    return result;
}
