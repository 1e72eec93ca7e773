#include "importer.h"

#include "calendar.h"
#include "gedcomdate.h"
#include "gedcomerror.h"
#include "gedcomname.h"
#include "gedcomreader.h"
#include "keptlines.h"
#include "progress.h"
#include "recordlayout.h"

#include <QBuffer>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <bit>
#include <charconv>
#include <deque>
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
constexpr int OwnId = -1;
// Orders a link that one side forgot after every link the side itself gives.
constexpr int BackLink = 1 << 30;

enum class Kind : char { None, Person, Family, Note, Other };

// Every id the file defines or points to gets a number. Ids of a capital letter and a number ("I12",
// "F3"), as most programs write them, are found in a table by that number, one word each; others, and
// numbers far past the ids seen so far, in a hash.
class IdTable
{
public:
    int number(const QString& xref)
    {
        int* slot = serialSlot(xref, true);
        if (slot && *slot != 0) return *slot - 1;
        if (const int n = hashed(xref); n >= 0) return n;
        m_targets.emplace_back();
        const int n = static_cast<int>(m_targets.size()) - 1;
        if (slot)
            *slot = n + 1;
        else if (const auto key = packed(xref))
            m_short.insert(*key, n);
        else
            m_long.insert(xref, n);
        return n;
    }
    // One word for each id: the line of a person or family is in its own record.
    struct Target {
        Kind kind : 3 = Kind::None;
        int index : 29 = 0; // of the person or family; the line of any other record
        static Target of(Kind kind, int index, int line)
        {
            Target t;
            t.kind = kind;
            t.index = kind == Kind::Person || kind == Kind::Family ? index : line;
            return t;
        }
    };
    Target& operator[](int number) { return m_targets[static_cast<size_t>(number)]; }
    // The id of a number, as the file wrote it; rarely asked, so the reverse table is made when first
    // needed.
    QString text(int number)
    {
        if (m_keys.empty()) {
            m_keys.resize(m_targets.size());
            for (auto it = m_short.cbegin(); it != m_short.cend(); ++it)
                m_keys[static_cast<size_t>(*it)] = it.key();
            for (size_t letter = 0; letter < std::size(m_serial); ++letter) {
                for (size_t v = 0; v < m_serial[letter].size(); ++v) {
                    if (const int slot = m_serial[letter][v]) m_keys[static_cast<size_t>(slot - 1)] = Serial | letter << 32 | v;
                }
            }
            for (auto it = m_long.cbegin(); it != m_long.cend(); ++it)
                m_longText.insert(*it, it.key());
        }
        const quint64 key = m_keys[static_cast<size_t>(number)];
        if (key & Serial)
            return QChar(static_cast<char16_t>(u'A' + (key >> 32 & 0xFF))) + QString::number(key & 0xFFFFFFFF);
        if (key != 0) {
            QString id;
            for (quint64 k = key; k != 0; k >>= 8)
                id.prepend(QChar(static_cast<char16_t>(k & 0xFF)));
            return id;
        }
        return m_longText.value(number);
    }
    bool defined(const QString& xref)
    {
        const int* slot = serialSlot(xref, false);
        const int n = slot && *slot != 0 ? *slot - 1 : hashed(xref);
        return n >= 0 && m_targets[static_cast<size_t>(n)].kind != Kind::None;
    }

private:
    static constexpr quint64 Serial = quint64(1) << 63;
    // The place of a serial id in its letter's table, which grows to hold a number near the count of
    // ids seen so far, so that its size stays in proportion to them; nullptr for any other id.
    int* serialSlot(const QString& xref, bool grow)
    {
        if (xref.size() < 2 || xref.size() > 10 || xref[0] < u'A' || xref[0] > u'Z' || xref[1] < u'1' ||
            xref[1] > u'9')
            return nullptr;
        size_t v = 0;
        for (qsizetype i = 1; i < xref.size(); ++i) {
            if (xref[i] < u'0' || xref[i] > u'9') return nullptr;
            v = v * 10 + (xref[i].unicode() - u'0');
        }
        std::vector<int>& table = m_serial[xref[0].unicode() - u'A'];
        if (v < table.size()) return &table[v];
        if (!grow || v > 2 * m_targets.size() + 4096) return nullptr;
        table.resize(std::max(v + 1, 2 * table.size()));
        return &table[v];
    }
    int hashed(const QString& xref) const
    {
        const auto key = packed(xref);
        return key ? m_short.value(*key, -1) : m_long.value(xref, -1);
    }
    static std::optional<quint64> packed(const QString& xref)
    {
        if (xref.size() > 8) return std::nullopt;
        quint64 key = 0;
        for (const QChar c : xref) {
            if (c.unicode() > 0xFF) return std::nullopt;
            key = key << 8 | c.unicode();
        }
        return key;
    }
    std::vector<int> m_serial[26]; // for each letter, the number + 1 of the id by its serial, else 0
    QHash<quint64, int> m_short;
    QHash<QString, int> m_long;
    std::deque<Target> m_targets;
    std::vector<quint64> m_keys; // the packed id of each number, its letter and serial, or 0 for a long one
    QHash<int, QString> m_longText;
};

struct Event {
    QString date;
    int line = 0; // of the DATE line, else of the event
    std::optional<QString> place;
};

// A date as a column takes it: the day when it is exact, else its text for the remark.
struct Dated {
    std::optional<QDate> day;
    const QString* text = nullptr; // of an inexact date
    int line = 0;
};

Dated dated(const std::optional<Event>& e)
{
    if (!e || e->date.isEmpty()) return {};
    const auto day = ExactGedcomDate(e->date);
    return {day, day ? nullptr : &e->date, e->line};
}

// A family's marriage or its end, held for the whole file.
struct FamilyEvent {
    qint64 day = 0; // the Julian day of an exact date, else 0
    int line = 0;
    int text = -1; // an inexact date's text, in the importer's store of them
    bool dated() const { return day != 0 || text >= 0; }
};

// What links need of an individual, held for the whole file.
struct Person {
    qsizetype nameAt = 0; // in the name store, UTF-8, followed there by the id this record is known by
    int line = 0;
    int nameSize = 0;
    int xrefSize = OwnId; // OwnId when it is the id the export gives it, which the store need not hold
    short birthYear = 0;
    char sex = 0; // the SEX letter, M or F
};

struct FamilyRecord {
    int line = 0;
    int husband = NoOne, wife = NoOne;
    int marriage = NoOne, ended = NoOne; // events, in their own store
    bool keep = false;                   // holds what the columns cannot, so its record is kept
};

// A pointer from a record to another, resolved when every record has been seen.
struct Link {
    enum Tag : char { Famc, Fams, Husb, Wife, Chil };
    int target;
    int line;
    int from : 28; // the person or the family whose record holds it
    unsigned tag : 3;
    unsigned detailed : 1; // lines below it, which the export cannot write from the columns
};

struct ChildEdge {
    int family, person;
    int familySeq, personSeq; // orders the family's children and the person's families
};

struct PartnerEdge {
    int person, family;
    int seq;
};

// Lists of ints by owner, stored flat.
struct Lists {
    std::vector<int> start{0};
    std::vector<int> items;
    int size(int owner) const
    {
        return start[static_cast<size_t>(owner) + 1] - start[static_cast<size_t>(owner)];
    }
    const int* begin(int owner) const { return items.data() + start[static_cast<size_t>(owner)]; }
    const int* end(int owner) const { return items.data() + start[static_cast<size_t>(owner) + 1]; }
};

template <typename Edges, typename Owner, typename Item>
Lists listsOf(const Edges& edges, int owners, Owner owner, Item item)
{
    Lists lists;
    lists.start.assign(static_cast<size_t>(owners) + 1, 0);
    for (const auto& e : edges)
        ++lists.start[static_cast<size_t>(owner(e)) + 1];
    for (size_t k = 1; k < lists.start.size(); ++k)
        lists.start[k] += lists.start[k - 1];
    lists.items.resize(edges.size());
    std::vector<int> fill(lists.start.begin(), lists.start.end() - 1);
    for (const auto& e : edges)
        lists.items[static_cast<size_t>(fill[static_cast<size_t>(owner(e))]++)] = item(e);
    return lists;
}

// One record being built: its notes, and the lines the import adds to its remark so that the user sees
// what the columns cannot show.
struct Building {
    IndividualRecord record;
    QStringList notes;
    QStringList added;
};

bool isLeaf(const GedcomRecord& record, int i)
{
    return record.at(i).end == i + 1;
}

// A date as the export writes one, so that writing it from the column gives it back unchanged.
bool isWrittenDate(const GedcomRecord& record, int i)
{
    return isLeaf(record, i) && IsWrittenGedcomDate(record.at(i).value);
}

// An event the export writes from the columns as it stands: a date as it writes one, a place, nothing more.
bool isPlainEvent(const GedcomRecord& record, int i, bool withPlace)
{
    if (!record.at(i).value.isEmpty() || isLeaf(record, i)) return false;
    bool dated = false, placed = false;
    for (const int c : record.children(i)) {
        const GedcomLine& l = record.at(c);
        if (IsTag(l.tag, "DATE") && !dated && isWrittenDate(record, c)) {
            dated = true;
        } else if (withPlace && IsTag(l.tag, "PLAC") && !placed && isLeaf(record, c) &&
                   !l.value.isEmpty() && IsSimplified(l.value)) {
            placed = true;
        } else {
            return false;
        }
    }
    return true;
}

// An end of a marriage as the export writes one.
bool isPlainEnd(const GedcomRecord& record, int i)
{
    const GedcomLine& l = record.at(i);
    if (!IsTag(l.tag, "EVEN") || !l.value.isEmpty()) return false;
    int typed = 0, dated = 0;
    for (const int c : record.children(i)) {
        if (IsTag(record.at(c).tag, "TYPE") && isLeaf(record, c) &&
            record.at(c).value == QLatin1String("Marriage ended"))
            ++typed;
        else if (IsTag(record.at(c).tag, "DATE") && isWrittenDate(record, c))
            ++dated;
        else
            return false;
    }
    return typed == 1 && dated == 1;
}

// The letter of a SEX value, M or F, else 0.
char sexLetter(const QString& value)
{
    const QStringView v = QStringView(value).trimmed();
    if (v.size() != 1) return 0;
    const char16_t u = v[0].unicode();
    return u == u'M' || u == u'm' ? 'M' : u == u'F' || u == u'f' ? 'F' : 0;
}

// The id is the one the export gives the individual of this index: I and its number.
bool isOwnId(const QString& xref, int index)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, index + 1).ptr;
    return xref.size() == 1 + (end - digits) && xref.front() == QLatin1Char('I') &&
           QStringView(xref).sliced(1) == QLatin1String(digits, end);
}

// The submitter an export names when the family has none of its own, which an import does not keep.
bool isExportSubmitter(const GedcomRecord& r)
{
    return IsTag(r.at(0).tag, "SUBM") && r.lines().size() == 2 && IsTag(r.at(1).tag, "NAME") &&
           r.at(1).value == ExportSubmitterName;
}

bool isMember(const QString& tag)
{
    return IsTag(tag, "HUSB") || IsTag(tag, "WIFE") || IsTag(tag, "CHIL");
}

class Importer
{
public:
    Importer(QIODevice& in, Report& report) : m_in(in), m_start(in.pos()), m_report(report) {}
    void run(const std::function<void(IndividualRecord&&)>& sink, const KeptSink& keptSink,
             Progress* progress);

private:
    // The phases of run, in order: the first reading keeps what links need, the second builds each
    // record from its own lines and the links.
    void readLinks(Progress* progress);
    void resolveLinks();
    void joinFamilies();
    void markKeptFamilies();
    void giveNames();
    void buildRecords(const std::function<void(IndividualRecord&&)>& sink, const KeptSink& keptSink,
                      Progress* progress);

    // First reading.
    // Gives the record's id its target; the id the record is known by, its own when an earlier record
    // has the same.
    QString define(const GedcomRecord& r, Kind kind, int index);
    int lineOf(const IdTable::Target& t) const
    {
        return t.kind == Kind::Person   ? m_people[static_cast<size_t>(t.index)].line
               : t.kind == Kind::Family ? m_families[static_cast<size_t>(t.index)].line
                                        : t.index;
    }
    // Reads what links need of a person; its name.
    QString linkPerson(const GedcomRecord& r, int pi);
    void readFamily(const GedcomRecord& r, int fi);
    void addLink(const GedcomRecord& r, int i, Link::Tag tag, int from);
    Event event(const GedcomRecord& r, int i, const QString& path, bool withPlace);
    void skip(const GedcomRecord& r, int i, const QString& path)
    {
        m_report.skipped[path + r.at(i).tag].push_back(r.at(i).line);
    }
    void readPast(const char* kind, int line, const QString& text)
    {
        m_report.readPast[QString::fromLatin1(kind)].push_back({line, text});
    }

    QString name(int p) const
    {
        const Person& person = m_people[static_cast<size_t>(p)];
        return QString::fromUtf8(m_names.constData() + person.nameAt, person.nameSize);
    }
    void setName(Person& p, const QString& name, QByteArrayView xref);
    bool taken(QByteArrayView utf8) const;
    bool taken(const QString& name) const { return taken(QByteArrayView(name.toUtf8())); }
    QString partnerName(int p) const { return p == NoOne ? UnknownPartner : name(p); }
    int addFamilyEvent(const Event& e);
    Dated familyDate(int event) const
    {
        if (event == NoOne) return {};
        const FamilyEvent& e = m_events[static_cast<size_t>(event)];
        if (e.day != 0) return {QDate::fromJulianDay(e.day), nullptr, e.line};
        return {std::nullopt, e.text >= 0 ? &m_dateTexts[static_cast<size_t>(e.text)] : nullptr, e.line};
    }

    // Second reading.
    IndividualRecord build(const GedcomRecord& r, int index);
    QString xref(int p) const
    {
        const Person& person = m_people[static_cast<size_t>(p)];
        if (person.xrefSize == OwnId) return QLatin1Char('I') + QString::number(p + 1);
        return QString::fromUtf8(m_names.constData() + person.nameAt + person.nameSize, person.xrefSize);
    }
    bool ownId(int p) const { return m_people[static_cast<size_t>(p)].xrefSize == OwnId; }
    bool plainIndividual(const GedcomRecord& r, int index, const Building& b) const;
    QString keptIndividual(const GedcomRecord& r, int index) const;
    KeptRecord keptFamily(const GedcomRecord& r, int fi, long long& with) const;
    void readNotesAndEvents(const GedcomRecord& r, const QString& name, Building& b);
    void buildSex(const GedcomRecord& r, const QString& name, Building& b);
    void buildParents(int index, Building& b);
    void buildCouples(int index, Building& b);
    // The label, a callable, is made only for a date the column cannot hold.
    template <typename Label>
    FieldValue dateField(const Dated& date, const QString& owner, const Label& label, QStringList& remark);
    // The first names up to the capacity; the rest go into the remark and the report.
    QStringList withinLimit(int p, const QStringList& names, int capacity, const QString& what,
                            QStringList& remark);

    QIODevice& m_in;
    const qint64 m_start;
    Report& m_report;
    // Deques grow without copying what they hold, so the peak stays near what is held.
    IdTable m_ids;
    std::deque<Person> m_people;
    QByteArray m_names;
    std::deque<FamilyRecord> m_families;
    QHash<int, QString> m_familyIds; // families known by another id than their record's, which was taken
    std::deque<FamilyEvent> m_events;
    std::vector<QString> m_dateTexts; // the families' inexact dates
    QHash<QString, QString> m_notes; // NOTE records by id
    std::deque<Link> m_links;
    // Deques, as the links: the memory of the links let go holds the edges made of them.
    std::deque<ChildEdge> m_childEdges;
    std::deque<PartnerEdge> m_partnerEdges;
    Lists m_children, m_famc, m_fams;
    // The individuals named so far by the hash of their name, open addressing: one word a slot.
    std::vector<int> m_taken;
    std::vector<bool> m_siblingsReported;
    QString m_exportSubmitter; // the id of that submitter, when the file has it
    int m_seq = 0;
};

// ---- The first reading ---------------------------------------------------------------------------

QString Importer::define(const GedcomRecord& r, Kind kind, int index)
{
    const GedcomLine& head = r.at(0);
    if (head.xref.isEmpty()) return {};
    if (IdTable::Target& target = m_ids[m_ids.number(head.xref)]; target.kind == Kind::None) {
        target = IdTable::Target::of(kind, index, head.line);
        return head.xref;
    }
    QString xref = head.xref;
    {
        const int first = lineOf(m_ids[m_ids.number(xref)]);
        xref = QStringLiteral("%1-%2").arg(head.xref).arg(head.line);
        for (int n = 2; m_ids.defined(xref); ++n)
            xref = QStringLiteral("%1-%2-%3").arg(head.xref).arg(head.line).arg(n);
        readPast(Fault::DuplicateId, head.line,
                 QStringLiteral("@%1@ is already the id of line %2; this %3 record is kept as @%4@")
                     .arg(head.xref)
                     .arg(first)
                     .arg(head.tag, xref));
    }
    m_ids[m_ids.number(xref)] = IdTable::Target::of(kind, index, head.line);
    return xref;
}

void Importer::addLink(const GedcomRecord& r, int i, Link::Tag tag, int from)
{
    const GedcomLine& l = r.at(i);
    if (!l.pointer) {
        readPast(Fault::NotPointer, l.line, QStringLiteral("%1 %2").arg(l.tag, l.value));
        return;
    }
    m_links.push_back({m_ids.number(l.value), l.line, from, static_cast<unsigned>(tag),
                       static_cast<unsigned>(l.end > i + 1)});
}

QString Importer::linkPerson(const GedcomRecord& r, int pi)
{
    Person& p = m_people[static_cast<size_t>(pi)];
    QString personName;
    bool born = false;
    for (const int c : r.children(0)) {
        const QString& tag = r.at(c).tag;
        if (IsTag(tag, "NAME") && personName.isEmpty()) {
            personName = PersonalName(r, c);
        } else if (IsTag(tag, "SEX")) {
            p.sex = sexLetter(r.at(c).value);
        } else if (IsTag(tag, "BIRT") && !born) {
            born = true;
            if (const int date = r.child(c, QStringLiteral("DATE")); date >= 0)
                p.birthYear = static_cast<short>(std::min(YearOfGedcomDate(r.at(date).value), 9999));
        } else if (IsTag(tag, "FAMC")) {
            addLink(r, c, Link::Famc, pi);
        } else if (IsTag(tag, "FAMS")) {
            addLink(r, c, Link::Fams, pi);
        }
    }
    return personName;
}

Event Importer::event(const GedcomRecord& r, int i, const QString& path, bool withPlace)
{
    Event e;
    e.line = r.at(i).line;
    bool dated = false;
    for (const int c : r.children(i)) {
        const GedcomLine& l = r.at(c);
        if (IsTag(l.tag, "DATE") && !dated) {
            e.date = Simplified(l.value);
            e.line = l.line;
            dated = !e.date.isEmpty();
        } else if (withPlace && IsTag(l.tag, "PLAC") && !e.place) {
            e.place = Simplified(l.value);
        } else if (!IsTag(l.tag, "TYPE")) {
            skip(r, c, path + r.at(i).tag + QLatin1Char('.'));
        }
    }
    return e;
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

void Importer::readFamily(const GedcomRecord& r, int fi)
{
    const QString path = QStringLiteral("FAM.");
    FamilyRecord& f = m_families[static_cast<size_t>(fi)];
    for (const int c : r.children(0)) {
        const QString& tag = r.at(c).tag;
        if (isMember(tag) && !isLeaf(r, c)) f.keep = true;
        if (IsTag(tag, "HUSB")) {
            addLink(r, c, Link::Husb, fi);
        } else if (IsTag(tag, "WIFE")) {
            addLink(r, c, Link::Wife, fi);
        } else if (IsTag(tag, "CHIL")) {
            addLink(r, c, Link::Chil, fi);
        } else if (IsTag(tag, "MARR") && f.marriage == NoOne) {
            f.marriage = addFamilyEvent(event(r, c, path, false));
            f.keep = f.keep || !isPlainEvent(r, c, false);
        } else if (IsTag(tag, "DIV") && SaysNo(r.at(c).value)) {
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

void Importer::readLinks(Progress* progress)
{
    GedcomReader reader(m_in);
    const ProgressStep step(progress, QStringLiteral("Reading GEDCOM"), m_in.size() - m_start);
    long long records = 0;
    while (const GedcomRecord* r = reader.next()) {
        const QString& tag = r->at(0).tag;
        if (IsTag(tag, "INDI")) {
            const int pi = static_cast<int>(m_people.size());
            m_people.push_back({});
            Person& p = m_people.back();
            p.line = r->at(0).line;
            const QString xref = define(*r, Kind::Person, pi);
            const QString personName = linkPerson(*r, pi);
            if (isOwnId(xref, pi)) {
                setName(p, personName, {});
            } else {
                const QByteArray utf8 = xref.toUtf8();
                p.xrefSize = static_cast<int>(utf8.size());
                setName(p, personName, utf8);
            }
        } else if (IsTag(tag, "FAM")) {
            const int fi = static_cast<int>(m_families.size());
            m_families.push_back({});
            m_families.back().line = r->at(0).line;
            if (const QString xref = define(*r, Kind::Family, fi); xref != r->at(0).xref)
                m_familyIds.insert(fi, xref);
            readFamily(*r, fi);
        } else if (IsTag(tag, "NOTE")) {
            if (const QString id = define(*r, Kind::Note, 0); !id.isEmpty())
                m_notes.insert(id, r->at(0).value);
        } else {
            define(*r, Kind::Other, 0);
            if (isExportSubmitter(*r))
                m_exportSubmitter = r->at(0).xref;
            else if (!IsTag(tag, "HEAD"))
                skip(*r, 0, {});
        }
        if (progress && ++records % 1024 == 0) progress->advance(reader.position() - m_start);
    }
    if (!reader.unknownCharset().isEmpty())
        m_report.notCarried.push_back({reader.charLine() > 0 ? reader.charLine() : 1,
                                       QStringLiteral("character set %1 is not known here; read as %2")
                                           .arg(reader.unknownCharset(), reader.charset())});
    for (const int bad : reader.badLines())
        readPast(Fault::BadBytes, bad,
                 QStringLiteral("a byte that is no character in %1").arg(reader.charset()));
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
    // One edge for each family and child, each order from the link that came first.
    std::sort(m_childEdges.begin(), m_childEdges.end(), [](const ChildEdge& a, const ChildEdge& b) {
        return std::tie(a.family, a.person) < std::tie(b.family, b.person);
    });
    std::deque<ChildEdge> children = std::move(m_childEdges);
    size_t unique = 0;
    for (const ChildEdge& e : children) {
        if (unique > 0 && children[unique - 1].family == e.family && children[unique - 1].person == e.person) {
            ChildEdge& first = children[unique - 1];
            first.familySeq = std::min(first.familySeq, e.familySeq);
            first.personSeq = std::min(first.personSeq, e.personSeq);
        } else {
            children[unique++] = e;
        }
    }
    children.resize(unique);
    std::stable_sort(children.begin(), children.end(), [](const ChildEdge& a, const ChildEdge& b) {
        return std::tie(a.family, a.familySeq) < std::tie(b.family, b.familySeq);
    });
    m_children = listsOf(
        children, static_cast<int>(m_families.size()), [](const ChildEdge& e) { return e.family; },
        [](const ChildEdge& e) { return e.person; });
    std::stable_sort(children.begin(), children.end(), [](const ChildEdge& a, const ChildEdge& b) {
        return std::tie(a.person, a.personSeq) < std::tie(b.person, b.personSeq);
    });
    m_famc = listsOf(
        children, static_cast<int>(m_people.size()), [](const ChildEdge& e) { return e.person; },
        [](const ChildEdge& e) { return e.family; });
    children = {};

    std::sort(m_partnerEdges.begin(), m_partnerEdges.end(), [](const PartnerEdge& a, const PartnerEdge& b) {
        return std::tie(a.person, a.family, a.seq) < std::tie(b.person, b.family, b.seq);
    });
    m_partnerEdges.erase(std::unique(m_partnerEdges.begin(), m_partnerEdges.end(),
                                     [](const PartnerEdge& a, const PartnerEdge& b) {
                                         return a.person == b.person && a.family == b.family;
                                     }),
                         m_partnerEdges.end());
    std::stable_sort(m_partnerEdges.begin(), m_partnerEdges.end(),
                     [](const PartnerEdge& a, const PartnerEdge& b) {
                         return std::tie(a.person, a.seq) < std::tie(b.person, b.seq);
                     });
    // A person whose FAMS the family does not name takes a free place in it, else the link is dropped.
    std::deque<PartnerEdge> kept;
    for (const PartnerEdge& e : m_partnerEdges) {
        FamilyRecord& f = m_families[static_cast<size_t>(e.family)];
        const Person& p = m_people[static_cast<size_t>(e.person)];
        if (f.husband != e.person && f.wife != e.person) {
            if (f.wife == NoOne && (p.sex == 'F' || f.husband != NoOne)) {
                f.wife = e.person;
            } else if (f.husband == NoOne) {
                f.husband = e.person;
            } else {
                readPast(Fault::CrowdedFamily, p.line,
                         QStringLiteral("FAMS of %1 points to a family that has two other partners")
                             .arg(name(e.person)));
                continue;
            }
        }
        kept.push_back(e);
    }
    m_partnerEdges = {};
    m_fams = listsOf(
        kept, static_cast<int>(m_people.size()), [](const PartnerEdge& e) { return e.person; },
        [](const PartnerEdge& e) { return e.family; });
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
    if (utf8 == QByteArrayView("Unknown")) return true;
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

// ---- The second reading --------------------------------------------------------------------------

template <typename Label>
FieldValue Importer::dateField(const Dated& date, const QString& owner, const Label& label, QStringList& remark)
{
    if (date.day) return IsoDate(*date.day);
    if (!date.text) return {};
    const QString text = label();
    remark << text + QStringLiteral(": ") + *date.text;
    m_report.inexact.push_back({date.line, QStringLiteral("%1: %2: %3").arg(owner, text, *date.text)});
    return {};
}

QStringList Importer::withinLimit(int p, const QStringList& names, int capacity, const QString& what,
                                  QStringList& remark)
{
    if (names.size() <= capacity) return names;
    const QStringList rest = names.mid(capacity);
    remark << QStringLiteral("Further %1: %2").arg(what, rest.join(QStringLiteral(", ")));
    m_report.overLimit.push_back(
        {m_people[static_cast<size_t>(p)].line, QStringLiteral("%1 has %2 %3; %4 kept in the remark: %5")
                                                    .arg(name(p))
                                                    .arg(names.size())
                                                    .arg(what)
                                                    .arg(rest.size())
                                                    .arg(rest.join(QStringLiteral(", ")))});
    return names.mid(0, capacity);
}

void Importer::buildSex(const GedcomRecord& r, const QString& name, Building& b)
{
    QString sexNote;
    int sexAt = -1, sexNoteLine = 0;
    for (const int c : r.children(0)) {
        const GedcomLine& l = r.at(c);
        if (IsTag(l.tag, "SEX")) {
            sexAt = c;
        } else if (IsTag(l.tag, "NOTE") && !l.pointer &&
                   l.value.startsWith(QLatin1String("Sex: ")) && sexNote.isEmpty()) {
            // A "Sex: " note, as an export writes a sex GEDCOM has no letter for.
            sexNote = l.value.section(QLatin1Char('\n'), 0, 0);
            sexNoteLine = l.line;
        }
    }
    const char letter = sexAt < 0 ? 0 : sexLetter(r.at(sexAt).value);
    if (letter == 'M') {
        b.record.sex = QStringLiteral("Male");
    } else if (letter == 'F') {
        b.record.sex = QStringLiteral("Female");
    } else if (sexAt >= 0) {
        const QString sex = r.at(sexAt).value.trimmed().toUpper();
        if (!sex.isEmpty() && sex != QLatin1String("U")) {
            b.added << QStringLiteral("Sex: ") + sex;
            m_report.notCarried.push_back(
                {r.at(sexAt).line,
                 QStringLiteral("%1: SEX %2 is neither M nor F; Sex left empty, kept in the remark")
                     .arg(name, sex)});
        }
    }
    if (!b.record.sex && !sexNote.isEmpty())
        m_report.notCarried.push_back(
            {sexNoteLine, QStringLiteral("%1: the note \"%2\" names a sex other than Male or Female; Sex "
                                         "left empty, the note kept in the remark")
                              .arg(name, sexNote)});
}

void Importer::readNotesAndEvents(const GedcomRecord& r, const QString& name, Building& b)
{
    const QString path = QStringLiteral("INDI.");
    std::optional<Event> birth, death;
    bool named = false;
    for (const int c : r.children(0)) {
        const GedcomLine& l = r.at(c);
        if (IsTag(l.tag, "NAME")) {
            if (!named && isLeaf(r, c)) {
                named = HasName(l.value); // the record's name, which the links already gave it
            } else {
                const QString other = PersonalName(r, c);
                if (named && !other.isEmpty()) b.added << QStringLiteral("Also known as: ") + other;
                named = named || !other.isEmpty();
            }
            for (const int part : r.children(c)) {
                static const QSet<QString> parts = {QStringLiteral("NPFX"), QStringLiteral("GIVN"),
                                                    QStringLiteral("SPFX"), QStringLiteral("SURN"),
                                                    QStringLiteral("NSFX")};
                if (!parts.contains(r.at(part).tag)) skip(r, part, QStringLiteral("INDI.NAME."));
            }
        } else if (IsTag(l.tag, "BIRT") && !birth) {
            birth = event(r, c, path, true);
        } else if (IsTag(l.tag, "DEAT") && !death) {
            death = event(r, c, path, true);
        } else if (IsTag(l.tag, "NOTE")) {
            std::optional<QString> note = l.value;
            if (l.pointer) {
                const auto it = m_notes.constFind(l.value);
                note = it == m_notes.cend() ? std::nullopt : std::optional(*it);
                if (!note) readPast(Fault::DanglingPointer, l.line, QStringLiteral("NOTE @%1@").arg(l.value));
            }
            if (note && !QStringView(*note).trimmed().isEmpty()) b.notes << *note;
        } else if (!IsTag(l.tag, "SEX") && !IsTag(l.tag, "FAMC") &&
                   !IsTag(l.tag, "FAMS")) {
            skip(r, c, path);
        }
    }
    b.record.birthDay = dateField(dated(birth), name, [] { return QStringLiteral("Born"); }, b.added);
    if (birth && birth->place) b.record.bornPlace = birth->place;
    b.record.deathDay = dateField(dated(death), name, [] { return QStringLiteral("Died"); }, b.added);
    if (death && death->place) b.record.deadPlace = death->place;
}

// Father and Mother come from the first family the person is a child of, brothers and sisters too; a
// family's children past the limit are reported once for the family, not in every child's remark.
void Importer::buildParents(int index, Building& b)
{
    bool first = true;
    for (const int* fi = m_famc.begin(index); fi != m_famc.end(index); ++fi) {
        const FamilyRecord& f = m_families[static_cast<size_t>(*fi)];
        const bool parents = f.husband != NoOne || f.wife != NoOne;
        if (!first) {
            if (!parents) continue;
            const QString both = QStringLiteral("%1 and %2").arg(partnerName(f.husband), partnerName(f.wife));
            b.added << QStringLiteral("Also the child of ") + both;
            m_report.overLimit.push_back(
                {m_people[static_cast<size_t>(index)].line,
                 QStringLiteral("%1 has further parents, kept in the remark: %2").arg(name(index), both)});
            continue;
        }
        first = false;
        // Father and Mother are set together: a partner the file does not know is "Unknown".
        if (parents) {
            b.record.father = partnerName(f.husband);
            b.record.mother = partnerName(f.wife);
        }
        for (const int* c = m_children.begin(*fi); c != m_children.end(*fi); ++c) {
            if (b.record.siblings.size() == MaxSiblings) break;
            if (*c != index) b.record.siblings << name(*c);
        }
        if (m_children.size(*fi) > MaxSiblings + 1 && !m_siblingsReported[static_cast<size_t>(*fi)]) {
            m_siblingsReported[static_cast<size_t>(*fi)] = true;
            m_report.overLimit.push_back(
                {f.line, QStringLiteral("this family has %1 children; each keeps the first %2 of them as "
                                        "brothers and sisters")
                             .arg(m_children.size(*fi))
                             .arg(MaxSiblings)});
        }
    }
}

void Importer::buildCouples(int index, Building& b)
{
    const QString& own = b.record.name;
    QStringList spouses, children;
    std::vector<IndividualRecord::Spouse> periods;
    // A child is in one family once; only a partner in several families can meet a child twice.
    const bool several = m_fams.size(index) > 1;
    QSet<int> seenChildren;
    spouses.reserve(m_fams.size(index));
    periods.reserve(static_cast<size_t>(m_fams.size(index)));
    qsizetype childCount = 0;
    for (const int* fi = m_fams.begin(index); fi != m_fams.end(index); ++fi)
        childCount += m_children.size(*fi);
    children.reserve(childCount);
    for (const int* fi = m_fams.begin(index); fi != m_fams.end(index); ++fi) {
        const FamilyRecord& f = m_families[static_cast<size_t>(*fi)];
        const int partner = f.husband == index ? f.wife : f.husband;
        if (partner != NoOne && partner != index) {
            const QString partnerName = name(partner);
            spouses << partnerName;
            periods.push_back(
                {partnerName,
                 dateField(
                     familyDate(f.marriage), own, [&] { return QStringLiteral("Married ") + partnerName; },
                     b.added),
                 dateField(
                     familyDate(f.ended), own,
                     [&] { return QStringLiteral("Marriage to %1 ended").arg(partnerName); }, b.added)});
            // A divorce without a date has no end date to hold, but it is said in the remark.
            if (f.ended != NoOne && !m_events[static_cast<size_t>(f.ended)].dated())
                b.added << QStringLiteral("Marriage to %1 ended").arg(partnerName);
        }
        // Only so many children can be kept, and a parent of thousands is not read thousands of times.
        for (const int* c = m_children.begin(*fi); c != m_children.end(*fi); ++c) {
            if (*c == index) continue;
            if (several) {
                if (seenChildren.contains(*c)) continue;
                seenChildren.insert(*c);
            }
            children << name(*c);
        }
    }
    const QStringList kept = withinLimit(index, spouses, MaxSpouses, QStringLiteral("spouses"), b.added);
    periods.resize(static_cast<size_t>(kept.size()));
    b.record.spouses = std::move(periods);
    b.record.children = withinLimit(index, children, MaxChildren, QStringLiteral("children"), b.added);
}

IndividualRecord Importer::build(const GedcomRecord& r, int index)
{
    Building b;
    b.record.name = name(index);
    readNotesAndEvents(r, b.record.name, b);
    buildSex(r, b.record.name, b);
    buildParents(index, b);
    buildCouples(index, b);
    // A line the notes already hold, as a second import of our own export finds them, is not added again.
    QStringList added;
    if (!b.added.isEmpty()) {
        QSet<QString> noteLines;
        for (const QString& note : std::as_const(b.notes)) {
            for (const QString& line : note.split(QLatin1Char('\n')))
                noteLines.insert(line);
        }
        for (const QString& line : std::as_const(b.added)) {
            if (!noteLines.contains(line)) added << line;
            noteLines.insert(line);
        }
    }
    if (!b.notes.isEmpty() || !added.isEmpty()) b.record.remark = (b.notes + added).join(QLatin1Char('\n'));
    if (!plainIndividual(r, index, b)) {
        b.record.kept.push_back(
            {keptIndividual(r, index), {}, b.record.remark, added.join(QLatin1Char('\n'))});
    }
    return std::move(b.record);
}

// A record the export gives back from the columns alone: its own id and only what the columns hold, as
// the export writes it.
bool Importer::plainIndividual(const GedcomRecord& r, int index, const Building& b) const
{
    if (!b.added.isEmpty() || b.notes.size() > 1 || !ownId(index)) return false;
    bool named = false, sexed = false, born = false, died = false, noted = false;
    for (const int c : r.children(0)) {
        const GedcomLine& l = r.at(c);
        const bool leaf = isLeaf(r, c);
        bool* once = nullptr;
        if (IsTag(l.tag, "NAME")) {
            // A NAME without parts gives a name without slashes.
            if (!leaf || !IsWrittenName(l.value)) return false;
            once = &named;
        } else if (IsTag(l.tag, "SEX")) {
            if (!leaf || (l.value != QLatin1String("M") && l.value != QLatin1String("F") &&
                          l.value != QLatin1String("U")))
                return false;
            once = &sexed;
        } else if (IsTag(l.tag, "BIRT") || IsTag(l.tag, "DEAT")) {
            if (!isPlainEvent(r, c, true)) return false;
            once = IsTag(l.tag, "BIRT") ? &born : &died;
        } else if (IsTag(l.tag, "NOTE")) {
            if (!leaf || l.pointer || QStringView(l.value).trimmed().isEmpty() ||
                l.value.startsWith(QLatin1String("Sex: ")))
                return false;
            once = &noted;
        } else if (!IsTag(l.tag, "FAMC") && !IsTag(l.tag, "FAMS")) {
            return false;
        } else if (!leaf) {
            return false;
        }
        if (once && *once) return false;
        if (once) *once = true;
    }
    return named;
}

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
            for (const int* c = m_children.begin(fi); c != m_children.end(fi); ++c)
                writeMember(QStringLiteral("CHIL"), *c);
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

// The second reading writes each record as it comes, and what is kept of the family records and the
// file's other records beside them. A family kept with an individual not yet written waits for it.
void Importer::buildRecords(const std::function<void(IndividualRecord&&)>& sink, const KeptSink& keptSink,
                            Progress* progress)
{
    if (!m_in.seek(m_start)) throw GedcomError(1, QStringLiteral("the file cannot be read a second time"));
    GedcomReader reader(m_in);
    const ProgressStep step(progress, QStringLiteral("Writing the family file"),
                            static_cast<long long>(m_people.size()));
    QHash<long long, std::vector<KeptRecord>> waiting;
    int pi = 0, fi = 0;
    while (const GedcomRecord* r = reader.next()) {
        const QString& tag = r->at(0).tag;
        if (IsTag(tag, "INDI")) {
            IndividualRecord record = build(*r, pi);
            if (const auto it = waiting.find(pi); it != waiting.end()) {
                for (KeptRecord& kept : *it)
                    record.kept.push_back(std::move(kept));
                waiting.erase(it);
            }
            sink(std::move(record));
            Advance(progress, ++pi);
        } else if (IsTag(tag, "FAM")) {
            if (m_families[static_cast<size_t>(fi)].keep) {
                long long with = NoOne;
                KeptRecord kept = keptFamily(*r, fi, with);
                if (with >= pi)
                    waiting[with].push_back(std::move(kept));
                else
                    keptSink(with, std::move(kept));
            }
            ++fi;
        } else if (IsTag(tag, "HEAD")) {
            // The form of the places, the copyright, the file's note and its submitter speak of the family;
            // the export writes the rest of its own.
            std::vector<int> kept;
            for (const int c : r->children(0)) {
                const QString& line = r->at(c).tag;
                if ((IsTag(line, "PLAC") && !isLeaf(*r, c)) || IsTag(line, "COPR") || IsTag(line, "NOTE") ||
                    ((IsTag(line, "SUBM") || IsTag(line, "SUBN")) && r->at(c).pointer &&
                     r->at(c).value != m_exportSubmitter))
                    kept.push_back(c);
            }
            if (!kept.empty())
                keptSink(NoOne, {KeptText([&](GedcomWriter& out) {
                                     WriteLine(out, r->at(0));
                                     for (const int c : kept)
                                         WriteSubtree(out, *r, c);
                                 }),
                                 {},
                                 {},
                                 {}});
        } else if (!isExportSubmitter(*r)) {
            keptSink(NoOne, {KeptText([&](GedcomWriter& out) { WriteSubtree(out, *r, 0); }), {}, {}, {}});
        }
    }
}

void Importer::run(const std::function<void(IndividualRecord&&)>& sink, const KeptSink& keptSink,
                   Progress* progress)
{
    readLinks(progress);
    resolveLinks();
    joinFamilies();
    giveNames();
    buildRecords(sink, keptSink, progress);
    m_report.individuals = static_cast<long long>(m_people.size());
    m_report.families = static_cast<long long>(m_families.size());
    for (auto& items : m_report.readPast)
        std::stable_sort(items.begin(), items.end(),
                         [](const ReportItem& a, const ReportItem& b) { return a.line < b.line; });
}

} // namespace

Report ImportGedcom(QIODevice& in, const std::function<void(IndividualRecord&&)>& sink,
                    const KeptSink& keptSink, Progress* progress)
{
    Report report;
    Importer(in, report).run(sink, keptSink, progress);
    return report;
}

ImportResult ImportGedcom(const QByteArray& bytes, Progress* progress)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ImportResult result;
    // Kept records are numbered as a family file's table numbers its rows.
    long long kept = 0;
    result.report = ImportGedcom(
        buffer,
        [&](IndividualRecord&& r) {
            for (KeptRecord& own : r.kept)
                own.id = ++kept;
            result.records.push_back(std::move(r));
        },
        [&](long long with, KeptRecord&& family) {
            family.id = ++kept;
            if (with < 0)
                result.fileKept.push_back(std::move(family));
            else
                result.records[static_cast<size_t>(with)].kept.push_back(std::move(family));
        },
        progress);
    return result;
}
