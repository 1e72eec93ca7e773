#include "exporter.h"

#include "calendar.h"
#include "gedcomdate.h"
#include "gedcomwriter.h"
#include "progress.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace
{

const QString UnknownPartner = QStringLiteral("Unknown");
constexpr int NoOne = -1;

struct Family {
    int husband = NoOne;
    int wife = NoOne;
    std::vector<int> children;
    FieldValue start, end;
    bool rolesFromParents = false;
};

class Exporter
{
public:
    Exporter(const std::vector<IndividualRecord>& records, Report& report)
        : m_records(records), m_report(report)
    {
        for (int r = 0; r < static_cast<int>(records.size()); ++r) {
            m_names.push_back(records[r].name);
            if (!m_byName.contains(records[r].name)) m_byName.insert(records[r].name, r);
        }
        m_parentsFamily.assign(records.size(), NoOne);
    }

    void buildFamilies();
    QByteArray write(QDate today, Progress* progress);

private:
    bool isRecord(int person) const { return person >= 0 && person < static_cast<int>(m_records.size()); }
    // The first record that bears the name, as moving by double-click finds it, else a name-only person.
    int person(const QString& name);
    // Father and Mother as persons; "Unknown" is a parent not known, even where a record bears that name.
    int parent(const FieldValue& name);
    int parentsFamily(int record);
    int coupleFamily(int a, int b, bool rolesGiven);
    void addChild(int family, int child);
    void addSpouses(int r);
    void addChildren(int r);
    void addSiblings(int r);
    void notCarried(int r, const QString& what)
    {
        m_report.notCarried.push_back({0, m_names[r] + QStringLiteral(": ") + what});
    }
    std::vector<int> orderedChildren(const Family& f) const;
    void writeIndividual(GedcomWriter& out, int p, const std::vector<int>& famc,
                         const std::vector<int>& fams);
    QString nameAsGiven(int p) const;
    void writeName(GedcomWriter& out, int p);
    void writeEvent(GedcomWriter& out, int r, const QString& tag, const FieldValue& date,
                    const FieldValue& place, const QString& label, QStringList& notes);

    const std::vector<IndividualRecord>& m_records;
    Report& m_report;
    std::vector<QString> m_names; // records, then the name-only persons
    QHash<QString, int> m_byName;
    std::vector<Family> m_families;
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

int Exporter::parent(const FieldValue& name)
{
    if (!name || name->trimmed().isEmpty() || *name == UnknownPartner) return NoOne;
    return person(*name);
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
    auto sex = [&](int p) { return isRecord(p) ? m_records[p].sex.value_or(QString()) : QString(); };
    const bool aWife = sex(a) == QLatin1String("Female") ||
                       (sex(a) != QLatin1String("Male") && sex(b) == QLatin1String("Male"));
    f.husband = aWife ? b : a;
    f.wife = aWife ? a : b;
    return index;
}

void Exporter::addChild(int family, int child)
{
    std::vector<int>& children = m_families[family].children;
    if (std::find(children.begin(), children.end(), child) == children.end()) children.push_back(child);
}

int Exporter::parentsFamily(int r)
{
    if (m_parentsFamily[r] != NoOne) return m_parentsFamily[r];
    int father = parent(m_records[r].father);
    int mother = parent(m_records[r].mother);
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
    for (const IndividualRecord::Spouse& s : m_records[r].spouses) {
        const int p = person(s.name);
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

void Exporter::addChildren(int r)
{
    for (const QString& name : m_records[r].children) {
        const int c = person(name);
        if (c == r || name.trimmed().isEmpty()) {
            notCarried(r, QStringLiteral("child \"%1\" is the record itself or blank, left out").arg(name));
            continue;
        }
        // A child whose record names this one as a parent belongs with both its parents.
        if (isRecord(c) && (parent(m_records[c].father) == r || parent(m_records[c].mother) == r)) {
            if (parentsFamily(c) != NoOne) continue;
        }
        addChild(coupleFamily(r, NoOne, false), c);
    }
}

void Exporter::addSiblings(int r)
{
    if (m_records[r].siblings.isEmpty()) return;
    int f = parentsFamily(r);
    if (f == NoOne) {
        f = m_noParents.value(r, NoOne);
        for (qsizetype i = 0; f == NoOne && i < m_records[r].siblings.size(); ++i)
            f = m_noParents.value(person(m_records[r].siblings[i]), NoOne);
        if (f == NoOne) {
            f = static_cast<int>(m_families.size());
            m_families.emplace_back();
        }
        m_noParents.insert(r, f);
        addChild(f, r);
    }
    for (const QString& name : m_records[r].siblings) {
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

void Exporter::buildFamilies()
{
    if (const auto unknown = m_byName.constFind(UnknownPartner); unknown != m_byName.cend())
        notCarried(*unknown,
                   QStringLiteral("is written as an individual of that name, but a Father or Mother "
                                  "\"%1\" is written as a parent not known, never as this individual")
                       .arg(UnknownPartner));
    for (int r = 0; r < static_cast<int>(m_records.size()); ++r) {
        parentsFamily(r);
        addSpouses(r);
        addChildren(r);
        addSiblings(r);
    }
}

// Children in the order a parent's record lists them, so the lists come back as they were.
std::vector<int> Exporter::orderedChildren(const Family& f) const
{
    auto rank = [&](int child) -> qsizetype {
        for (const int parent : {f.husband, f.wife}) {
            if (isRecord(parent)) {
                if (const qsizetype i = m_records[parent].children.indexOf(m_names[child]); i >= 0) return i;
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

void Exporter::writeIndividual(GedcomWriter& out, int p, const std::vector<int>& famc,
                               const std::vector<int>& fams)
{
    out.record(xrefOfPerson(p), QStringLiteral("INDI"));
    writeName(out, p);
    if (isRecord(p)) {
        const IndividualRecord& r = m_records[p];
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
    for (const int f : famc)
        out.pointer(1, QStringLiteral("FAMC"), xrefOfFamily(f));
    for (const int f : fams)
        out.pointer(1, QStringLiteral("FAMS"), xrefOfFamily(f));
}

QByteArray Exporter::write(QDate today, Progress* progress)
{
    const int people = static_cast<int>(m_names.size());
    std::vector<std::vector<int>> famc(people), fams(people);
    for (int f = 0; f < static_cast<int>(m_families.size()); ++f) {
        for (const int partner : {m_families[f].husband, m_families[f].wife}) {
            if (partner != NoOne) fams[partner].push_back(f);
        }
        for (const int child : m_families[f].children)
            famc[child].push_back(f);
    }
    for (int p = 0; p < people; ++p) {
        // Spouses in the order of the record's list, a family without a partner after them.
        auto rank = [&](int f) -> qsizetype {
            const Family& fam = m_families[f];
            const int partner = fam.husband == p ? fam.wife : fam.husband;
            if (partner == NoOne) return 1 << 21;
            if (isRecord(p)) {
                const auto& spouses = m_records[p].spouses;
                for (size_t i = 0; i < spouses.size(); ++i) {
                    if (spouses[i].name == m_names[partner]) return static_cast<qsizetype>(i);
                }
            }
            return 1 << 20;
        };
        std::stable_sort(fams[p].begin(), fams[p].end(), [&](int a, int b) { return rank(a) < rank(b); });
        if (isRecord(p) && m_parentsFamily[p] != NoOne) {
            auto& list = famc[p];
            std::stable_partition(list.begin(), list.end(), [&](int f) { return f == m_parentsFamily[p]; });
        }
    }

    GedcomWriter out;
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
    for (int p = 0; p < people; ++p) {
        writeIndividual(out, p, famc[p], fams[p]);
        Advance(progress, p + 1);
    }
    for (int f = 0; f < static_cast<int>(m_families.size()); ++f) {
        const Family& fam = m_families[f];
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
    if (progress) progress->end();

    m_report.individuals = people;
    m_report.relativesOnly = people - static_cast<long long>(m_records.size());
    m_report.families = static_cast<long long>(m_families.size());
    return out.bytes();
}

} // namespace

ExportResult ExportGedcom(const std::vector<IndividualRecord>& records, Progress* progress, QDate today)
{
    ExportResult result;
    Exporter exporter(records, result.report);
    exporter.buildFamilies();
    result.gedcom = exporter.write(today, progress);
    return result;
}
