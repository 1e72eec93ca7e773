#pragma once

#include "importer.h"

#include "calendar.h"
#include "gedcomdate.h"
#include "gedcomerror.h"
#include "gedcomname.h"
#include "familylinks.h"
#include "gedcomreader.h"
#include "keptlines.h"
#include "progress.h"
#include "recordlayout.h"
#include "tags.h"

#include <QBuffer>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <bit>
#include <charconv>
#include <deque>
#include <optional>

// The import's own parts, shared by the files that read and build it: what links need of each record,
// held for the whole file, and the building of each record from its own lines.
namespace importing
{

constexpr int MaxSpouses = SpouseSlots.capacity();
constexpr int MaxChildren = ChildSlots.capacity();
constexpr int MaxSiblings = SiblingSlots.capacity();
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

// One record being built: its notes, and the lines the import adds to its remark so that the user sees
// what the columns cannot show.
struct Building {
    IndividualRecord record;
    QStringList notes;
    QStringList added;
};

Dated dated(const std::optional<Event>& e);

bool isLeaf(const GedcomRecord& record, int i);

// A date as the export writes one, so that writing it from the column gives it back unchanged.
bool isWrittenDate(const GedcomRecord& record, int i);

// An event the export writes from the columns as it stands: a date as it writes one, a place, nothing more.
bool isPlainEvent(const GedcomRecord& record, int i, bool withPlace);

// An end of a marriage as the export writes one.
bool isPlainEnd(const GedcomRecord& record, int i);

// The letter of a SEX value, M or F, else 0.
char sexLetter(const QString& value);

// The id is the one the export gives the individual of this index: I and its number.
bool isOwnId(const QString& xref, int index);

// The submitter an export names when the family has none of its own, which an import does not keep.
bool isExportSubmitter(const GedcomRecord& r);

// A member of a family: HUSB, WIFE or CHIL.
bool isMember(Tag tag);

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

    // The first reading of the file, which keeps of each record only what the links between them need.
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
        m_report.fault(kind).push_back({line, text});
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

    // The second reading, which builds each record from its own lines and the links the first one found.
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
    // The header's lines that speak of the family, if any.
    std::optional<KeptRecord> keptHeader(const GedcomRecord& r, bool seven) const;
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
    ListsByOwner m_children, m_famc, m_fams;
    // The individuals named so far by the hash of their name, open addressing: one word a slot.
    std::vector<int> m_taken;
    std::vector<bool> m_siblingsReported;
    QString m_exportSubmitter; // the id of that submitter, when the file has it
    int m_seq = 0;
};

} // namespace importing
