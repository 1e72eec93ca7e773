#include "importer.h"

#include "gedcomdate.h"
#include "gedcomerror.h"
#include "gedcomtree.h"
#include "progress.h"
#include "recordlayout.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace
{

const QString UnknownPartner = QStringLiteral("Unknown");
constexpr int MaxSpouses = SpouseSlots.capacity();
constexpr int MaxChildren = ChildSlots.capacity();
constexpr int MaxSiblings = SiblingSlots.capacity();

struct Event {
    QString date;
    int line = 0;
    bool present = false;
};

struct Person {
    int index = 0; // line index of the INDI record
    QString name;
    QStringList notes;
    QString sex;
    int sexLine = 0;
    QString sexNote; // a "Sex: " note, as an export writes a sex GEDCOM has no letter for
    int sexNoteLine = 0;
    Event birth, death;
    QString bornPlace, deadPlace;
    bool hasBornPlace = false, hasDeadPlace = false;
    std::vector<int> famc, fams;
};

struct FamilyRecord {
    int husband = -1, wife = -1;
    std::vector<int> children;
    Event marriage, ended;
};

class Importer
{
public:
    explicit Importer(const GedcomTree& tree, Report& report) : m_tree(tree), m_report(report) {}
    std::vector<IndividualRecord> run(Progress* progress);

private:
    const GedcomLine& line(int i) const { return m_tree.at(i); }
    void skip(int i, const QString& path) { m_report.skipped[path + line(i).tag].push_back(line(i).line); }
    // The record a pointer line names, which must be of the kind asked for.
    int target(int i, const QString& kind) const;
    QString noteText(int i) const;
    Event event(int i, const QString& path, QString* place, bool* hasPlace);
    void readPerson(Person& p);
    void readFamily(int i, FamilyRecord& f);
    void giveNames();
    IndividualRecord build(int p);
    QString dateField(const Event& e, const QString& owner, const QString& label, QStringList& remark);
    void overflow(int p, const QStringList& names, int capacity, const QString& what, QStringList& kept,
                  QStringList& remark);

    const GedcomTree& m_tree;
    Report& m_report;
    std::vector<Person> m_people;
    std::vector<FamilyRecord> m_families;
    QHash<int, int> m_personOfLine, m_familyOfLine;
};

int Importer::target(int i, const QString& kind) const
{
    const GedcomLine& l = line(i);
    if (!l.pointer)
        throw GedcomError(l.line, QStringLiteral("%1 must point to a record, written @ID@").arg(l.tag));
    const int record = m_tree.record(l.value);
    if (record < 0)
        throw GedcomError(l.line,
                          QStringLiteral("%1 points to @%2@, but no record has that id").arg(l.tag, l.value));
    if (line(record).tag != kind)
        throw GedcomError(l.line,
                          QStringLiteral("%1 points to @%2@, a %3 record; it must point to a %4 record")
                              .arg(l.tag, l.value, line(record).tag, kind));
    return record;
}

QString Importer::noteText(int i) const
{
    if (line(i).pointer) return line(target(i, QStringLiteral("NOTE"))).value;
    return line(i).value;
}

Event Importer::event(int i, const QString& path, QString* place, bool* hasPlace)
{
    Event e;
    e.present = true;
    e.line = line(i).line;
    for (const int c : m_tree.children(i)) {
        if (line(c).tag == QLatin1String("DATE") && e.date.isEmpty()) {
            e.date = line(c).value.simplified();
            e.line = line(c).line;
        } else if (place && line(c).tag == QLatin1String("PLAC") && !*hasPlace) {
            *place = line(c).value.simplified();
            *hasPlace = true;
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

// "Given /Surname/ suffix" becomes "Given Surname suffix"; without a NAME value, its parts. Parts that
// hold a "/", which the NAME value cannot, give the name when they agree with it apart from the slashes.
QString personalName(const GedcomTree& tree, int nameLine)
{
    QStringList parts;
    for (const char* tag : {"NPFX", "GIVN", "SPFX", "SURN", "NSFX"}) {
        if (const int c = tree.child(nameLine, QString::fromLatin1(tag)); c >= 0) parts << tree.at(c).value;
    }
    const QString fromParts = parts.join(QLatin1Char(' ')).simplified();
    QString value = tree.at(nameLine).value;
    if (value.remove(QLatin1Char('/')).simplified().isEmpty()) return fromParts;
    if (fromParts.contains(QLatin1Char('/')) &&
        withoutSlashes(fromParts) == withoutSlashes(tree.at(nameLine).value))
        return fromParts;
    return value.simplified();
}

void Importer::readPerson(Person& p)
{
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
        } else if (tag == QLatin1String("BIRT") && !p.birth.present) {
            p.birth = event(c, path, &p.bornPlace, &p.hasBornPlace);
        } else if (tag == QLatin1String("DEAT") && !p.death.present) {
            p.death = event(c, path, &p.deadPlace, &p.hasDeadPlace);
        } else if (tag == QLatin1String("NOTE")) {
            const QString note = noteText(c);
            if (!note.trimmed().isEmpty()) p.notes << note;
            if (note.startsWith(QLatin1String("Sex: ")) && p.sexNote.isEmpty()) {
                p.sexNote = note.section(QLatin1Char('\n'), 0, 0);
                p.sexNoteLine = line(c).line;
            }
        } else if (tag == QLatin1String("FAMC")) {
            p.famc.push_back(target(c, QStringLiteral("FAM")));
        } else if (tag == QLatin1String("FAMS")) {
            p.fams.push_back(target(c, QStringLiteral("FAM")));
        } else {
            skip(c, path);
        }
    }
}

void Importer::readFamily(int i, FamilyRecord& f)
{
    const QString path = QStringLiteral("FAM.");
    for (const int c : m_tree.children(i)) {
        const QString& tag = line(c).tag;
        if (tag == QLatin1String("HUSB") && f.husband < 0) {
            f.husband = m_personOfLine.value(target(c, QStringLiteral("INDI")));
        } else if (tag == QLatin1String("WIFE") && f.wife < 0) {
            f.wife = m_personOfLine.value(target(c, QStringLiteral("INDI")));
        } else if (tag == QLatin1String("CHIL")) {
            const int child = m_personOfLine.value(target(c, QStringLiteral("INDI")));
            if (std::find(f.children.begin(), f.children.end(), child) == f.children.end())
                f.children.push_back(child);
        } else if (tag == QLatin1String("MARR") && !f.marriage.present) {
            f.marriage = event(c, path, nullptr, nullptr);
        } else if ((tag == QLatin1String("DIV") ||
                    (tag == QLatin1String("EVEN") && m_tree.child(c, QStringLiteral("TYPE")) >= 0 &&
                     line(m_tree.child(c, QStringLiteral("TYPE")))
                             .value.trimmed()
                             .compare(QLatin1String("Marriage ended"), Qt::CaseInsensitive) == 0)) &&
                   !f.ended.present) {
            f.ended = event(c, path, nullptr, nullptr);
        } else {
            skip(c, path);
        }
    }
}

// A family file tells individuals apart by name: the second and later of one name get their birth
// year or, without one, their GEDCOM id.
void Importer::giveNames()
{
    QSet<QString> taken;
    for (Person& p : m_people) {
        const QString id = line(p.index).xref;
        QString base = p.name.isEmpty() ? QStringLiteral("Unnamed") : p.name;
        if (p.name.isEmpty())
            m_report.notCarried.push_back(
                {line(p.index).line, QStringLiteral("@%1@ has no name; named %2").arg(id, base)});
        QString name = base;
        if (taken.contains(name)) {
            const int year = YearOfGedcomDate(p.birth.date);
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

QString Importer::dateField(const Event& e, const QString& owner, const QString& label, QStringList& remark)
{
    if (e.date.isEmpty()) return {};
    if (const auto day = ExactGedcomDate(e.date))
        return QString::asprintf("%04d-%02d-%02d", day->year(), day->month(), day->day());
    remark << label + QStringLiteral(": ") + e.date;
    m_report.inexact.push_back({e.line, QStringLiteral("%1: %2: %3").arg(owner, label, e.date)});
    return {};
}

FieldValue orNull(const QString& text)
{
    return text.isEmpty() ? FieldValue() : FieldValue(text);
}

void Importer::overflow(int p, const QStringList& names, int capacity, const QString& what, QStringList& kept,
                        QStringList& remark)
{
    kept = names.mid(0, capacity);
    if (names.size() <= capacity) return;
    const QStringList rest = names.mid(capacity);
    remark << QStringLiteral("Further %1: %2").arg(what, rest.join(QStringLiteral(", ")));
    m_report.overLimit.push_back(
        {line(m_people[p].index).line, QStringLiteral("%1 has %2 %3; %4 kept in the remark: %5")
                                           .arg(m_people[p].name)
                                           .arg(names.size())
                                           .arg(what)
                                           .arg(rest.size())
                                           .arg(rest.join(QStringLiteral(", ")))});
}

IndividualRecord Importer::build(int index)
{
    const Person& p = m_people[index];
    IndividualRecord r;
    r.name = p.name;
    QStringList remark = p.notes;
    if (p.sex == QLatin1String("M"))
        r.sex = QStringLiteral("Male");
    else if (p.sex == QLatin1String("F"))
        r.sex = QStringLiteral("Female");
    else if (!p.sex.isEmpty() && p.sex != QLatin1String("U")) {
        remark << QStringLiteral("Sex: ") + p.sex;
        m_report.notCarried.push_back(
            {p.sexLine, QStringLiteral("%1: SEX %2 is neither M nor F; Sex left empty, kept in the remark")
                            .arg(p.name, p.sex)});
    }
    if (!r.sex && !p.sexNote.isEmpty())
        m_report.notCarried.push_back(
            {p.sexNoteLine, QStringLiteral("%1: the note \"%2\" names a sex other than Male or Female; Sex "
                                           "left empty, the note kept in the remark")
                                .arg(p.name, p.sexNote)});
    r.birthDay = orNull(dateField(p.birth, p.name, QStringLiteral("Born"), remark));
    if (p.hasBornPlace) r.bornPlace = p.bornPlace;
    r.deathDay = orNull(dateField(p.death, p.name, QStringLiteral("Died"), remark));
    if (p.hasDeadPlace) r.deadPlace = p.deadPlace;

    QStringList siblings;
    for (size_t k = 0; k < p.famc.size(); ++k) {
        const FamilyRecord& f = m_families[p.famc[k]];
        if (k == 0) {
            // Father and Mother are set together: a partner the file does not know is "Unknown".
            if (f.husband >= 0 || f.wife >= 0) {
                r.father = f.husband >= 0 ? m_people[f.husband].name : UnknownPartner;
                r.mother = f.wife >= 0 ? m_people[f.wife].name : UnknownPartner;
            }
            for (const int c : f.children) {
                if (c != index) siblings << m_people[c].name;
            }
        } else if (f.husband >= 0 || f.wife >= 0) {
            const QString parents = QStringLiteral("%1 and %2")
                                        .arg(f.husband >= 0 ? m_people[f.husband].name : UnknownPartner,
                                             f.wife >= 0 ? m_people[f.wife].name : UnknownPartner);
            remark << QStringLiteral("Also the child of ") + parents;
            m_report.overLimit.push_back(
                {line(p.index).line,
                 QStringLiteral("%1 has further parents, kept in the remark: %2").arg(p.name, parents)});
        }
    }

    QStringList spouses, children;
    std::vector<IndividualRecord::Spouse> periods;
    QSet<int> seenChildren;
    for (const int fi : p.fams) {
        const FamilyRecord& f = m_families[fi];
        const int partner = f.husband == index ? f.wife : f.husband;
        if (partner >= 0 && partner != index) {
            const QString& name = m_people[partner].name;
            spouses << name;
            periods.push_back(
                {name, orNull(dateField(f.marriage, p.name, QStringLiteral("Married ") + name, remark)),
                 orNull(
                     dateField(f.ended, p.name, QStringLiteral("Marriage to %1 ended").arg(name), remark))});
            // A divorce without a date has no end date to hold, but it is said in the remark.
            if (f.ended.present && f.ended.date.isEmpty())
                remark << QStringLiteral("Marriage to %1 ended").arg(name);
        }
        for (const int c : f.children) {
            if (c != index && !seenChildren.contains(c)) {
                seenChildren.insert(c);
                children << m_people[c].name;
            }
        }
    }
    QStringList keptSpouses;
    overflow(index, spouses, MaxSpouses, QStringLiteral("spouses"), keptSpouses, remark);
    periods.resize(static_cast<size_t>(keptSpouses.size()));
    r.spouses = periods;
    overflow(index, children, MaxChildren, QStringLiteral("children"), r.children, remark);
    overflow(index, siblings, MaxSiblings, QStringLiteral("brothers and sisters"), r.siblings, remark);
    if (!remark.isEmpty()) r.remark = remark.join(QLatin1Char('\n'));
    return r;
}

std::vector<IndividualRecord> Importer::run(Progress* progress)
{
    const auto& lines = m_tree.lines();
    std::vector<int> familyLines;
    for (int i = 0; i < static_cast<int>(lines.size()); i = lines[i].end) {
        const QString& tag = lines[i].tag;
        if (tag == QLatin1String("INDI")) {
            m_personOfLine.insert(i, static_cast<int>(m_people.size()));
            m_people.push_back({});
            m_people.back().index = i;
        } else if (tag == QLatin1String("FAM")) {
            m_familyOfLine.insert(i, static_cast<int>(familyLines.size()));
            familyLines.push_back(i);
        } else if (tag != QLatin1String("HEAD") && tag != QLatin1String("TRLR") &&
                   tag != QLatin1String("SUBM") && tag != QLatin1String("SUBN") &&
                   tag != QLatin1String("NOTE")) {
            skip(i, {});
        }
    }
    if (!m_tree.unknownCharset().isEmpty())
        m_report.notCarried.push_back({m_tree.charLine() > 0 ? m_tree.charLine() : 1,
                                       QStringLiteral("character set %1 is not known here; read as %2")
                                           .arg(m_tree.unknownCharset(), CharsetName(m_tree.charset()))});

    if (progress) progress->begin(QStringLiteral("Reading GEDCOM"), static_cast<long long>(m_people.size()));
    m_families.resize(familyLines.size());
    for (size_t k = 0; k < familyLines.size(); ++k)
        readFamily(familyLines[k], m_families[k]);
    for (Person& p : m_people) {
        readPerson(p);
        for (int& f : p.famc)
            f = m_familyOfLine.value(f);
        for (int& f : p.fams)
            f = m_familyOfLine.value(f);
    }
    // Back-links that one side forgot still join the person to the family.
    for (int fi = 0; fi < static_cast<int>(m_families.size()); ++fi) {
        FamilyRecord& f = m_families[fi];
        for (const int partner : {f.husband, f.wife}) {
            if (partner >= 0 && std::find(m_people[partner].fams.begin(), m_people[partner].fams.end(), fi) ==
                                    m_people[partner].fams.end())
                m_people[partner].fams.push_back(fi);
        }
        for (const int c : f.children) {
            if (std::find(m_people[c].famc.begin(), m_people[c].famc.end(), fi) == m_people[c].famc.end())
                m_people[c].famc.push_back(fi);
        }
    }
    for (int pi = 0; pi < static_cast<int>(m_people.size()); ++pi) {
        for (const int fi : m_people[pi].famc) {
            auto& children = m_families[fi].children;
            if (std::find(children.begin(), children.end(), pi) == children.end()) children.push_back(pi);
        }
        auto& fams = m_people[pi].fams;
        for (auto it = fams.begin(); it != fams.end();) {
            FamilyRecord& f = m_families[*it];
            const bool wife = m_people[pi].sex == QLatin1String("F");
            if (f.husband == pi || f.wife == pi) {
                ++it;
            } else if (f.wife < 0 && (wife || f.husband >= 0)) {
                f.wife = pi, ++it;
            } else if (f.husband < 0) {
                f.husband = pi, ++it;
            } else {
                m_report.notCarried.push_back(
                    {line(m_people[pi].index).line,
                     QStringLiteral("FAMS points to a family that has two other partners")});
                it = fams.erase(it);
            }
        }
    }
    giveNames();

    std::vector<IndividualRecord> records;
    records.reserve(m_people.size());
    for (int pi = 0; pi < static_cast<int>(m_people.size()); ++pi) {
        records.push_back(build(pi));
        Advance(progress, pi + 1);
    }
    if (progress) progress->end();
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
