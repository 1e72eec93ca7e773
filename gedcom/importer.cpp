#include "importer.h"

#include "calendar.h"
#include "gedcomdate.h"
#include "gedcomerror.h"
#include "gedcomtree.h"
#include "progress.h"
#include "recordlayout.h"
#include "relations.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace
{

// The text for a parent or partner the file does not give; a real individual of that name is told
// apart like any second individual of one name.
const QString UnknownPartner = QStringLiteral("Unknown");
constexpr int MaxSpouses = SpouseSlots.capacity();
constexpr int MaxChildren = ChildSlots.capacity();
constexpr int MaxSiblings = SiblingSlots.capacity();
constexpr int NoOne = -1;

struct Event {
    QString date;
    int line = 0; // of the DATE line, else of the event
    std::optional<QString> place;
};

struct Person {
    int index = 0; // line index of the INDI record
    QString name;
    QStringList notes;
    QString sex;
    int sexLine = 0;
    QString sexNote; // a "Sex: " note, as an export writes a sex GEDCOM has no letter for
    int sexNoteLine = 0;
    std::optional<Event> birth, death;
    std::vector<int> famc, fams; // families, each once
};

struct FamilyRecord {
    int index = 0; // line index of the FAM record
    int husband = NoOne, wife = NoOne;
    std::vector<int> children; // each once
    std::optional<Event> marriage, ended;
    bool siblingsReported = false;
};

// One record being built, with the remark lines gathered for it.
struct Building {
    IndividualRecord record;
    QStringList remark;
};

class Importer
{
public:
    explicit Importer(const GedcomTree& tree, Report& report) : m_tree(tree), m_report(report) {}
    std::vector<IndividualRecord> run(Progress* progress);

private:
    // The phases of run, in order.
    void indexRecords();
    void readFamilies();
    void readPeople();
    void joinBackLinks();
    void giveNames();
    std::vector<IndividualRecord> buildRecords(Progress* progress);

    const GedcomLine& line(int i) const { return m_tree.at(i); }
    void skip(int i, const QString& path) { m_report.skipped[path + line(i).tag].push_back(line(i).line); }
    void readPast(const char* kind, int i, const QString& text)
    {
        m_report.readPast[QString::fromLatin1(kind)].push_back({line(i).line, text});
    }
    // The record a pointer line names, when it exists and is of the kind asked for; else the fault is
    // reported and the link dropped.
    std::optional<int> target(int i, const QString& kind);
    std::optional<int> person(int i);
    std::optional<int> family(int i);
    std::optional<QString> noteText(int i);
    Event event(int i, const QString& path, bool withPlace);
    void readPerson(int pi);
    void readFamily(int fi);
    // Each joins once, however often the file says it.
    void joinChild(int family, int child);
    void addFamc(int person, int family);
    void addFams(int person, int family);

    IndividualRecord build(int p);
    void buildSex(const Person& p, Building& b);
    void buildDates(const Person& p, Building& b);
    void buildParents(int index, Building& b);
    void buildCouples(int index, Building& b);
    QString partnerName(int p) const { return p == NoOne ? UnknownPartner : m_people[p].name; }
    FieldValue dateField(const std::optional<Event>& e, const QString& owner, const QString& label,
                         QStringList& remark);
    // The first names up to the capacity; the rest go into the remark and the report.
    QStringList withinLimit(const Person& p, const QStringList& names, int capacity, const QString& what,
                            QStringList& remark);

    const GedcomTree& m_tree;
    Report& m_report;
    std::vector<Person> m_people;
    std::vector<FamilyRecord> m_families;
    QHash<int, int> m_personOfLine, m_familyOfLine;
    // (family, person) pairs: the person is among the family's children, the family among the person's
    // FAMC families, among the person's FAMS families.
    QSet<QPair<int, int>> m_childOf, m_famcOf, m_famsOf;
};

std::optional<int> Importer::target(int i, const QString& kind)
{
    const GedcomLine& l = line(i);
    if (!l.pointer) {
        readPast(Fault::NotPointer, i, QStringLiteral("%1 %2").arg(l.tag, l.value));
        return std::nullopt;
    }
    const int record = m_tree.record(l.value);
    if (record < 0) {
        readPast(Fault::DanglingPointer, i, QStringLiteral("%1 @%2@").arg(l.tag, l.value));
        return std::nullopt;
    }
    if (line(record).tag != kind) {
        readPast(Fault::WrongKind, i,
                 QStringLiteral("%1 @%2@ is a %3 record, not a %4 record")
                     .arg(l.tag, l.value, line(record).tag, kind));
        return std::nullopt;
    }
    return record;
}

std::optional<int> Importer::person(int i)
{
    const auto record = target(i, QStringLiteral("INDI"));
    return record ? std::optional(m_personOfLine.value(*record)) : std::nullopt;
}

std::optional<int> Importer::family(int i)
{
    const auto record = target(i, QStringLiteral("FAM"));
    return record ? std::optional(m_familyOfLine.value(*record)) : std::nullopt;
}

std::optional<QString> Importer::noteText(int i)
{
    if (!line(i).pointer) return line(i).value;
    const auto record = target(i, QStringLiteral("NOTE"));
    return record ? std::optional(line(*record).value) : std::nullopt;
}

Event Importer::event(int i, const QString& path, bool withPlace)
{
    Event e;
    e.line = line(i).line;
    bool dated = false;
    for (const int c : m_tree.children(i)) {
        if (line(c).tag == QLatin1String("DATE") && !dated) {
            e.date = line(c).value.simplified();
            e.line = line(c).line;
            dated = !e.date.isEmpty();
        } else if (withPlace && line(c).tag == QLatin1String("PLAC") && !e.place) {
            e.place = line(c).value.simplified();
        } else if (line(c).tag != QLatin1String("TYPE")) {
            skip(c, path + line(i).tag + QLatin1Char('.'));
        }
    }
    return e;
}

QString withoutSlashes(QString text)
{
    return text.replace(QLatin1Char('/'), QLatin1Char(' ')).simplified();
}

// "Given /Surname/ suffix" becomes "Given Surname suffix", each slash a break between words; without a
// NAME value, its parts. Parts that hold a "/", which the NAME value cannot, give the name when they agree
// with it apart from the slashes.
QString personalName(const GedcomTree& tree, int nameLine)
{
    QStringList parts;
    for (const char* tag : {"NPFX", "GIVN", "SPFX", "SURN", "NSFX"}) {
        if (const int c = tree.child(nameLine, QString::fromLatin1(tag)); c >= 0) parts << tree.at(c).value;
    }
    const QString fromParts = parts.join(QLatin1Char(' ')).simplified();
    const QString value = withoutSlashes(tree.at(nameLine).value);
    if (value.isEmpty()) return fromParts;
    if (fromParts.contains(QLatin1Char('/')) && withoutSlashes(fromParts) == value) return fromParts;
    return value;
}

bool saysNo(const QString& value)
{
    const QString v = value.trimmed().toUpper();
    return v == QLatin1String("N") || v == QLatin1String("NO");
}

void Importer::readPerson(int pi)
{
    Person& p = m_people[pi];
    const QString path = QStringLiteral("INDI.");
    for (const int c : m_tree.children(p.index)) {
        const QString& tag = line(c).tag;
        if (tag == QLatin1String("NAME")) {
            const QString name = personalName(m_tree, c);
            if (p.name.isEmpty())
                p.name = name;
            else if (!name.isEmpty())
                p.notes << QStringLiteral("Also known as: ") + name;
            for (const int part : m_tree.children(c)) {
                static const QSet<QString> parts = {QStringLiteral("NPFX"), QStringLiteral("GIVN"),
                                                    QStringLiteral("SPFX"), QStringLiteral("SURN"),
                                                    QStringLiteral("NSFX")};
                if (!parts.contains(line(part).tag)) skip(part, QStringLiteral("INDI.NAME."));
            }
        } else if (tag == QLatin1String("SEX")) {
            p.sex = line(c).value.trimmed().toUpper();
            p.sexLine = line(c).line;
        } else if (tag == QLatin1String("BIRT") && !p.birth) {
            p.birth = event(c, path, true);
        } else if (tag == QLatin1String("DEAT") && !p.death) {
            p.death = event(c, path, true);
        } else if (tag == QLatin1String("NOTE")) {
            const QString note = noteText(c).value_or(QString());
            if (!note.trimmed().isEmpty()) p.notes << note;
            if (note.startsWith(QLatin1String("Sex: ")) && p.sexNote.isEmpty()) {
                p.sexNote = note.section(QLatin1Char('\n'), 0, 0);
                p.sexNoteLine = line(c).line;
            }
        } else if (tag == QLatin1String("FAMC")) {
            if (const auto f = family(c)) addFamc(pi, *f);
        } else if (tag == QLatin1String("FAMS")) {
            if (const auto f = family(c)) addFams(pi, *f);
        } else {
            skip(c, path);
        }
    }
}

bool isMarriageEnd(const GedcomTree& tree, int i)
{
    const GedcomLine& l = tree.at(i);
    if (l.tag == QLatin1String("DIV")) return !saysNo(l.value);
    if (l.tag != QLatin1String("EVEN")) return false;
    const int type = tree.child(i, QStringLiteral("TYPE"));
    return type >= 0 &&
           tree.at(type).value.trimmed().compare(QLatin1String("Marriage ended"), Qt::CaseInsensitive) == 0;
}

void Importer::readFamily(int fi)
{
    const QString path = QStringLiteral("FAM.");
    FamilyRecord& f = m_families[fi];
    for (const int c : m_tree.children(f.index)) {
        const QString& tag = line(c).tag;
        if (tag == QLatin1String("HUSB") && f.husband == NoOne) {
            f.husband = person(c).value_or(NoOne);
        } else if (tag == QLatin1String("WIFE") && f.wife == NoOne) {
            f.wife = person(c).value_or(NoOne);
        } else if (tag == QLatin1String("CHIL")) {
            if (const auto child = person(c)) joinChild(fi, *child);
        } else if (tag == QLatin1String("MARR") && !f.marriage) {
            f.marriage = event(c, path, false);
        } else if (tag == QLatin1String("DIV") && saysNo(line(c).value)) {
            continue; // "not divorced"
        } else if (isMarriageEnd(m_tree, c) && !f.ended) {
            f.ended = event(c, path, false);
        } else {
            skip(c, path);
        }
    }
}

void Importer::joinChild(int family, int child)
{
    if (m_childOf.contains({family, child})) return;
    m_childOf.insert({family, child});
    m_families[family].children.push_back(child);
}

void Importer::indexRecords()
{
    const auto& lines = m_tree.lines();
    for (int i = 0; i < static_cast<int>(lines.size()); i = lines[i].end) {
        const QString& tag = lines[i].tag;
        if (tag == QLatin1String("INDI")) {
            m_personOfLine.insert(i, static_cast<int>(m_people.size()));
            m_people.push_back({});
            m_people.back().index = i;
        } else if (tag == QLatin1String("FAM")) {
            m_familyOfLine.insert(i, static_cast<int>(m_families.size()));
            m_families.push_back({});
            m_families.back().index = i;
        } else if (tag != QLatin1String("HEAD") && tag != QLatin1String("TRLR") &&
                   tag != QLatin1String("SUBM") && tag != QLatin1String("SUBN") &&
                   tag != QLatin1String("NOTE")) {
            skip(i, {});
        }
    }
    if (!m_tree.unknownCharset().isEmpty())
        m_report.notCarried.push_back({m_tree.charLine() > 0 ? m_tree.charLine() : 1,
                                       QStringLiteral("character set %1 is not known here; read as %2")
                                           .arg(m_tree.unknownCharset(), m_tree.charset())});
}

void Importer::readFamilies()
{
    for (int fi = 0; fi < static_cast<int>(m_families.size()); ++fi)
        readFamily(fi);
}

void Importer::readPeople()
{
    for (int pi = 0; pi < static_cast<int>(m_people.size()); ++pi)
        readPerson(pi);
}

void Importer::addFamc(int person, int family)
{
    if (m_famcOf.contains({family, person})) return;
    m_famcOf.insert({family, person});
    m_people[person].famc.push_back(family);
}

void Importer::addFams(int person, int family)
{
    if (m_famsOf.contains({family, person})) return;
    m_famsOf.insert({family, person});
    m_people[person].fams.push_back(family);
}

// Back-links that one side forgot still join the person to the family.
void Importer::joinBackLinks()
{
    for (int fi = 0; fi < static_cast<int>(m_families.size()); ++fi) {
        const FamilyRecord& f = m_families[fi];
        for (const int partner : {f.husband, f.wife}) {
            if (partner != NoOne) addFams(partner, fi);
        }
        for (const int c : f.children)
            addFamc(c, fi);
    }
    for (int pi = 0; pi < static_cast<int>(m_people.size()); ++pi) {
        Person& p = m_people[pi];
        for (const int fi : p.famc)
            joinChild(fi, pi);
        for (auto it = p.fams.begin(); it != p.fams.end();) {
            FamilyRecord& f = m_families[*it];
            if (f.husband == pi || f.wife == pi) {
                ++it;
                continue;
            }
            if (f.wife == NoOne && (p.sex == QLatin1String("F") || f.husband != NoOne)) {
                f.wife = pi;
            } else if (f.husband == NoOne) {
                f.husband = pi;
            } else {
                m_report.readPast[QString::fromLatin1(Fault::CrowdedFamily)].push_back(
                    {line(p.index).line,
                     QStringLiteral("FAMS of %1 points to a family that has two other partners")
                         .arg(p.name)});
                it = p.fams.erase(it);
                continue;
            }
            ++it;
        }
    }
}

// A family file tells individuals apart by name: the second and later of one name get their birth
// year or, without one, their GEDCOM id. "Unknown" is taken from the start, since it stands for a parent
// or partner not known.
void Importer::giveNames()
{
    QSet<QString> taken = {UnknownPartner};
    for (Person& p : m_people) {
        const QString id = line(p.index).xref;
        QString base = p.name.isEmpty() ? QStringLiteral("Unnamed") : p.name;
        if (p.name.isEmpty())
            m_report.notCarried.push_back(
                {line(p.index).line, QStringLiteral("@%1@ has no name; named %2").arg(id, base)});
        QString name = base;
        if (taken.contains(name)) {
            const int year = p.birth ? YearOfGedcomDate(p.birth->date) : 0;
            if (year > 0 && !taken.contains(QStringLiteral("%1 (%2)").arg(base).arg(year)))
                name = QStringLiteral("%1 (%2)").arg(base).arg(year);
            else
                name = QStringLiteral("%1 (%2)").arg(base, id);
            for (int n = 2; taken.contains(name); ++n)
                name = QStringLiteral("%1 (%2 %3)").arg(base, id).arg(n);
            m_report.renamed.push_back({line(p.index).line, QStringLiteral("%1 becomes %2").arg(base, name)});
        }
        taken.insert(name);
        p.name = name;
    }
}

FieldValue Importer::dateField(const std::optional<Event>& e, const QString& owner, const QString& label,
                               QStringList& remark)
{
    if (!e || e->date.isEmpty()) return {};
    if (const auto day = ExactGedcomDate(e->date)) return IsoDate(*day);
    remark << label + QStringLiteral(": ") + e->date;
    m_report.inexact.push_back({e->line, QStringLiteral("%1: %2: %3").arg(owner, label, e->date)});
    return {};
}

QStringList Importer::withinLimit(const Person& p, const QStringList& names, int capacity,
                                  const QString& what, QStringList& remark)
{
    if (names.size() <= capacity) return names;
    const QStringList rest = names.mid(capacity);
    remark << QStringLiteral("Further %1: %2").arg(what, rest.join(QStringLiteral(", ")));
    m_report.overLimit.push_back(
        {line(p.index).line, QStringLiteral("%1 has %2 %3; %4 kept in the remark: %5")
                                 .arg(p.name)
                                 .arg(names.size())
                                 .arg(what)
                                 .arg(rest.size())
                                 .arg(rest.join(QStringLiteral(", ")))});
    return names.mid(0, capacity);
}

void Importer::buildSex(const Person& p, Building& b)
{
    if (p.sex == QLatin1String("M"))
        b.record.sex = QStringLiteral("Male");
    else if (p.sex == QLatin1String("F"))
        b.record.sex = QStringLiteral("Female");
    else if (!p.sex.isEmpty() && p.sex != QLatin1String("U")) {
        b.remark << QStringLiteral("Sex: ") + p.sex;
        m_report.notCarried.push_back(
            {p.sexLine, QStringLiteral("%1: SEX %2 is neither M nor F; Sex left empty, kept in the remark")
                            .arg(p.name, p.sex)});
    }
    if (!b.record.sex && !p.sexNote.isEmpty())
        m_report.notCarried.push_back(
            {p.sexNoteLine, QStringLiteral("%1: the note \"%2\" names a sex other than Male or Female; Sex "
                                           "left empty, the note kept in the remark")
                                .arg(p.name, p.sexNote)});
}

void Importer::buildDates(const Person& p, Building& b)
{
    b.record.birthDay = dateField(p.birth, p.name, QStringLiteral("Born"), b.remark);
    if (p.birth && p.birth->place) b.record.bornPlace = p.birth->place;
    b.record.deathDay = dateField(p.death, p.name, QStringLiteral("Died"), b.remark);
    if (p.death && p.death->place) b.record.deadPlace = p.death->place;
}

// Father and Mother come from the first family the person is a child of, brothers and sisters too; a
// family's children past the limit are reported once for the family, not in every child's remark.
void Importer::buildParents(int index, Building& b)
{
    const Person& p = m_people[index];
    for (size_t k = 0; k < p.famc.size(); ++k) {
        FamilyRecord& f = m_families[p.famc[k]];
        const bool parents = f.husband != NoOne || f.wife != NoOne;
        if (k > 0) {
            if (!parents) continue;
            const QString both = QStringLiteral("%1 and %2").arg(partnerName(f.husband), partnerName(f.wife));
            b.remark << QStringLiteral("Also the child of ") + both;
            m_report.overLimit.push_back(
                {line(p.index).line,
                 QStringLiteral("%1 has further parents, kept in the remark: %2").arg(p.name, both)});
            continue;
        }
        // Father and Mother are set together: a partner the file does not know is "Unknown".
        if (parents) {
            b.record.father = partnerName(f.husband);
            b.record.mother = partnerName(f.wife);
        }
        for (const int c : f.children) {
            if (b.record.siblings.size() == MaxSiblings) break;
            if (c != index) b.record.siblings << m_people[c].name;
        }
        if (static_cast<int>(f.children.size()) > MaxSiblings + 1 && !f.siblingsReported) {
            f.siblingsReported = true;
            m_report.overLimit.push_back(
                {line(f.index).line, QStringLiteral("this family has %1 children; each keeps the first %2 of "
                                                    "them as brothers and sisters")
                                         .arg(f.children.size())
                                         .arg(MaxSiblings)});
        }
    }
}

void Importer::buildCouples(int index, Building& b)
{
    const Person& p = m_people[index];
    QStringList spouses, children;
    std::vector<IndividualRecord::Spouse> periods;
    QSet<int> seenChildren;
    for (const int fi : p.fams) {
        const FamilyRecord& f = m_families[fi];
        const int partner = f.husband == index ? f.wife : f.husband;
        if (partner != NoOne && partner != index) {
            const QString& name = m_people[partner].name;
            spouses << name;
            periods.push_back(
                {name, dateField(f.marriage, p.name, QStringLiteral("Married ") + name, b.remark),
                 dateField(f.ended, p.name, QStringLiteral("Marriage to %1 ended").arg(name), b.remark)});
            // A divorce without a date has no end date to hold, but it is said in the remark.
            if (f.ended && f.ended->date.isEmpty())
                b.remark << QStringLiteral("Marriage to %1 ended").arg(name);
        }
        for (const int c : f.children) {
            if (c != index && !seenChildren.contains(c)) {
                seenChildren.insert(c);
                children << m_people[c].name;
            }
        }
    }
    const QStringList kept = withinLimit(p, spouses, MaxSpouses, QStringLiteral("spouses"), b.remark);
    periods.resize(static_cast<size_t>(kept.size()));
    b.record.spouses = std::move(periods);
    b.record.children = withinLimit(p, children, MaxChildren, QStringLiteral("children"), b.remark);
}

IndividualRecord Importer::build(int index)
{
    const Person& p = m_people[index];
    Building b;
    b.record.name = p.name;
    b.remark = p.notes;
    buildSex(p, b);
    buildDates(p, b);
    buildParents(index, b);
    buildCouples(index, b);
    if (!b.remark.isEmpty()) b.record.remark = b.remark.join(QLatin1Char('\n'));
    return std::move(b.record);
}

std::vector<IndividualRecord> Importer::buildRecords(Progress* progress)
{
    if (progress) progress->begin(QStringLiteral("Reading GEDCOM"), static_cast<long long>(m_people.size()));
    std::vector<IndividualRecord> records;
    records.reserve(m_people.size());
    for (int pi = 0; pi < static_cast<int>(m_people.size()); ++pi) {
        records.push_back(build(pi));
        Advance(progress, pi + 1);
    }
    if (progress) progress->end();
    return records;
}

std::vector<IndividualRecord> Importer::run(Progress* progress)
{
    m_report.readPast = m_tree.faults();
    indexRecords();
    readFamilies();
    readPeople();
    joinBackLinks();
    giveNames();
    std::vector<IndividualRecord> records = buildRecords(progress);
    m_report.individuals = static_cast<long long>(m_people.size());
    m_report.families = static_cast<long long>(m_families.size());
    return records;
}

} // namespace

ImportResult ImportGedcom(const QByteArray& bytes, Progress* progress)
{
    const GedcomTree tree = GedcomTree::parse(bytes);
    ImportResult result;
    Importer importer(tree, result.report);
    result.records = importer.run(progress);
    return result;
}
