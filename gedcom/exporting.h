#pragma once

#include "exporter.h"

#include "calendar.h"
#include "familylinks.h"
#include "gedcom551.h"
#include "gedcom7.h"
#include "gedcomdate.h"
#include "gedcomname.h"
#include "gedcomwriter.h"
#include "keptlines.h"
#include "living.h"
#include "orderedtasks.h"
#include "progress.h"
#include "recordlayout.h"
#include "sametext.h"
#include "tags.h"

#include <QBuffer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

// The export's own parts, shared by the files that build and write it: the persons and families it
// gathers from the family file, and the writing of each record.
namespace exporting
{

// Records' own fields copied for a part formatted on another thread, their bytes in one text.
class FieldsCopy
{
public:
    int person(std::size_t i) const { return m_records[i].person; }
    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    void add(int person, const RecordFields& r)
    {
        Entry& e = m_records.emplace_back();
        e.person = person;
        const std::optional<QByteArrayView>* fields[] = {&r.sex, &r.birthDay, &r.bornPlace, &r.deathDay, &r.deadPlace,
                                                         &r.remark};
        for (std::size_t k = 0; k < std::size(fields); ++k) {
            e.at[k] = *fields[k] ? static_cast<int>(m_text.size()) : -1;
            if (*fields[k]) m_text += **fields[k];
            e.size[k] = static_cast<int>(m_text.size()) - e.at[k];
        }
    }
    RecordFields at(std::size_t i) const
    {
        const Entry& e = m_records[i];
        const auto field = [&](std::size_t k) {
            return e.at[k] < 0 ? std::nullopt : std::optional(QByteArrayView(m_text.constData() + e.at[k], e.size[k]));
        };
        return {field(0), field(1), field(2), field(3), field(4), field(5), {}};
    }

private:
    struct Entry {
        int person;
        std::array<int, 6> at, size;
    };
    QByteArray m_text;
    std::vector<Entry> m_records;
};

// What a part of an export says it could not carry as it stood.
using Said = std::vector<ReportItem>;

// A part of the GEDCOM file formatted on a thread of its own, with what it could not carry.
struct WrittenPart {
    QByteArray lines;
    Said said;
};

template <class Write> WrittenPart FormatPart(GedcomVersion version, const Write& write)
{
    WrittenPart part;
    QBuffer buffer(&part.lines);
    buffer.open(QIODevice::WriteOnly);
    GedcomWriter out(buffer, version);
    write(out, part.said);
    out.flush();
    return part;
}

constexpr size_t LargeFamily = 32; // children of a family searched one by one; more keep a set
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

// Texts one after the other in one UTF-8 store: a million take a fraction of what as many strings would.
class TextStore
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

// The text is empty or only blanks.
inline bool IsBlankText(QByteArrayView utf8)
{
    for (const char c : utf8) {
        // Beyond ASCII, blanks are told by Unicode.
        if (static_cast<unsigned char>(c) >= 0x80) return QString::fromUtf8(utf8).trimmed().isEmpty();
        if (c != ' ' && (c < '\t' || c > '\r')) return false;
    }
    return true;
}

// The names of the persons, the first person of each name found through its hash in a table of open
// addressing: a million names cost a few words each, where a hash of nodes would allocate every one.
// Names are held, hashed and compared as their UTF-8 bytes, which QString::toUtf8 gives alike for equal
// texts.
class PersonNames
{
public:
    // A name with its hash, which tables of persons share.
    struct Hashed {
        Hashed(QByteArrayView name) : text(name), hash(hashOf(name)) {}
        QByteArrayView text;
        quint32 hash;
    };
    int size() const { return m_texts.size(); }
    QString at(int p) const { return m_texts.at(p); }
    QByteArrayView utf8(int p) const { return m_texts.utf8(p); }
    bool blank(int p) const { return IsBlankText(m_texts.utf8(p)); }
    // Adds a person of the name, found by it when no earlier person bears it.
    int add(const Hashed& name) { return add(name.text, name.hash, find(name) == NoOne); }
    int find(const Hashed& name) const { return find(name.text, name.hash); }
    int find(const QString& name) const { return find(QByteArrayView(name.toUtf8())); }
    // The first person of the name, added when there is none.
    int findOrAdd(const Hashed& name)
    {
        const int p = find(name);
        return p != NoOne ? p : add(name.text, name.hash, true);
    }
    // The slot a search for the name starts at, fetched into the cache ahead of it: the table of a large
    // family is far larger than the cache, and a record's names looked up one after the other would each
    // wait for memory in turn.
    void prefetch(const Hashed& name) const
    {
        if (!m_slots.empty()) __builtin_prefetch(&m_slots[name.hash & (m_slots.size() - 1)]);
    }

private:
    struct Slot {
        quint32 hash = 0;
        int person = NoOne;
    };
    // Names are short: eight bytes at a time, mixed at the end so that the low bits, which pick the
    // slot, depend on every byte. Cheaper than qHash, which costs a good part of an export's first pass.
    static quint32 hashOf(QByteArrayView name)
    {
        quint64 h = static_cast<quint64>(name.size());
        const char* at = name.data();
        qsizetype left = name.size();
        for (; left >= 8; at += 8, left -= 8) {
            quint64 word;
            std::memcpy(&word, at, 8);
            h = (std::rotl(h, 5) ^ word) * 0x517cc1b727220a95ULL;
        }
        if (left > 0) {
            quint64 word = 0;
            std::memcpy(&word, at, static_cast<size_t>(left));
            h = (std::rotl(h, 5) ^ word) * 0x517cc1b727220a95ULL;
        }
        h ^= h >> 31;
        h *= 0xbf58476d1ce4e5b9ULL;
        h ^= h >> 32;
        return static_cast<quint32>(h);
    }
    int add(QByteArrayView name, quint32 hash, bool first)
    {
        const int p = m_texts.add(name);
        if (first) {
            // At most half the slots are used, so that a search ends soon at a free one.
            if (2 * (m_used + 1) > m_slots.size()) grow();
            place({hash, p});
            ++m_used;
        }
        return p;
    }
    void place(Slot slot)
    {
        const size_t mask = m_slots.size() - 1;
        size_t at = slot.hash & mask;
        while (m_slots[at].person != NoOne)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
    void grow()
    {
        const std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<size_t>(1024, 2 * m_slots.size())));
        for (const Slot& s : old) {
            if (s.person != NoOne) place(s);
        }
    }
    int find(QByteArrayView name, quint32 hash) const
    {
        if (m_slots.empty()) return NoOne;
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask; m_slots[at].person != NoOne; at = (at + 1) & mask) {
            if (m_slots[at].hash == hash && m_texts.utf8(m_slots[at].person) == name) return m_slots[at].person;
        }
        return NoOne;
    }
    TextStore m_texts;
    std::vector<Slot> m_slots; // a power of two of them
    size_t m_used = 0;
};

// Where a person stands in a list of a record's, for sorting by it: a relative the record does not list
// comes after those it lists, and a family without a partner after those.
constexpr qsizetype NotListed = 1 << 20;
constexpr qsizetype WithoutPartner = NotListed + 1;

// The kept notes that the remark, as the user left it, still holds whole, and the rest of the remark: a
// shared note stays shared while its text stands unchanged.
struct RemarkNotes {
    QSet<int> kept; // lines of the kept record
    QString rest;
};

class Exporter
{
public:
    // The rule, in a private mode, says who may be alive.
    Exporter(const LinksScan& links, const FieldsScan& fields, const KeptScan& keptRows, Report& report,
             const ExportOptions& options, const LivingRule* living = nullptr)
        : m_links(links), m_fields(fields), m_keptRows(keptRows), m_report(report), m_options(options),
          m_living(living)
    {
    }

    // The phases, in order: one reading of the family file for the names and the links, the families
    // built from what it held, then a second reading that writes.
    void readRecords();
    void buildFamilies();
    void write(QIODevice& device, QDate today, Progress* progress);

private:
    bool isRecord(int person) const { return person >= 0 && person < m_recordCount; }
    bool blank(int person) const { return m_names.blank(person); }
    // The first record that bears the name, as moving by double-click finds it, else a name-only person.
    int person(QByteArrayView name);
    // A relative's name while the records are read, as a code: the first record that bears it when an
    // earlier record does, else, from -2 down, the name kept in m_laterNames until every name is known.
    int relativeCode(const PersonNames::Hashed& name);
    // The person a code stands for once every record is read.
    int relative(int code);
    // Father and Mother as codes and as persons: NoOne for a parent not known, which "Unknown" is, even
    // where a record bears that name.
    int parentCode(const std::optional<PersonNames::Hashed>& name);
    int parent(int code);
    int father(int r) { return parent(m_father[static_cast<size_t>(r)]); }
    int mother(int r) { return parent(m_mother[static_cast<size_t>(r)]); }
    int parentsFamily(int record);
    int coupleFamily(int a, int b, bool rolesGiven);
    void addChild(int family, int child);
    void moveChildren(int from, int to, const std::vector<int>& children);
    void readKeptFamilies(std::span<const KeptRecord> kept, int r);
    void claimKeptFamilies();
    bool beyondBothSlots(int a, int b) const;
    int personOfXref(const QString& xref) const;
    QString xrefOfPerson(int p) const;
    QString xrefOfFamily(int f) const;
    // The id the export makes for a person (I) or family (F) where no kept record holds that id: nearly
    // every one, which is written without a string of its own.
    struct MadeId {
        char text[16];
        qsizetype size = 0;
        QLatin1StringView view() const { return {text, size}; }
    };
    std::optional<MadeId> madeId(char kind, int index) const;
    void writeRecordOf(GedcomWriter& out, char kind, int index, QStringView tag) const;
    void writePointerTo(GedcomWriter& out, int level, QStringView tag, char kind, int index) const;
    QString freeId(QChar kind, int number) const;
    // The names of a record's relatives, hashed and their slots fetched before any is looked up.
    void hashNames(const RecordLinks& record);
    void readRelatives(const RecordLinks& record);
    void addSpouses(int r);
    void addChildren(int r);
    void addSiblings(int r);
    void addChildrenAlone();
    void placeFamiliesWithoutPartner(int p, std::vector<int>::iterator first,
                                     std::vector<int>::iterator last) const;
    // Into the list of the part being written on this thread, if any.
    // What the individual's record could not carry, into the list given: the report's, or a part's.
    template <class List> void say(List& said, int r, const QString& what) const
    {
        said.push_back({0, m_names.at(r) + QStringLiteral(": ") + what});
    }
    void notCarried(int r, const QString& what) { say(m_report.notCarried, r, what); }
    std::vector<int> orderedChildren(const Family& f) const;
    void writeIndividual(GedcomWriter& out, int p, const RecordFields* record, const ListsByOwner& famc,
                         const ListsByOwner& fams, Said& said) const;
    // The kept record's lines as keptRecord gave them.
    void writeKeptIndividual(GedcomWriter& out, int p, const IndividualRecord& record, const KeptRecord& kept,
                             const GedcomRecord& lines, const ListsByOwner& famc, const ListsByOwner& fams,
                             Said& said) const;
    void writeRenamed(GedcomWriter& out, int p, const GedcomRecord& kept, int nameLine, const QString& before,
                      Said& items) const;
    RemarkNotes remarkNotes(const GedcomRecord& kept, const QString& remark) const;
    // A kept record as the export writes it; what has no place in the export is reported for the owner, an
    // individual, or for the record itself (NoOne).
    GedcomRecord keptRecord(const QString& lines, int owner);
    void writeLinks(GedcomWriter& out, int p, const ListsByOwner& famc, const ListsByOwner& fams,
                    const QSet<int>& written = {}) const;
    void writeFamily(GedcomWriter& out, int f) const;
    void writeKeptFamily(GedcomWriter& out, int f, const GedcomRecord& kept) const;
    void writePartners(GedcomWriter& out, const Family& fam, const GedcomRecord* kept) const;
    void writePartner(GedcomWriter& out, const QString& tag, int person, const GedcomRecord* kept) const;
    void writeChildren(GedcomWriter& out, const Family& fam, const GedcomRecord* kept) const;
    QString nameAsGiven(int p) const;
    void writeName(GedcomWriter& out, int p, Said& said) const;
    void writeSex(GedcomWriter& out, int p, const FieldValue& sex, QStringList& notes, Said& said) const;
    void writeSex(GedcomWriter& out, int p, const std::optional<QByteArrayView>& sex, QStringList& notes,
                  Said& said) const;
    std::optional<QDate> dayOf(int r, const FieldValue& date, const QString& label, QStringList& notes,
                               Said& said) const;
    void writeEvent(GedcomWriter& out, int r, const QString& tag, const FieldValue& date,
                    const FieldValue& place, const QString& label, QStringList& notes, Said& said) const;
    // The same from the columns' bytes, most of them written as they are.
    void writeEvent(GedcomWriter& out, int r, const QString& tag, const std::optional<QByteArrayView>& date,
                    const std::optional<QByteArrayView>& place, const QString& label, QStringList& notes,
                    Said& said) const;
    void writeKeptEvent(GedcomWriter& out, const GedcomRecord& kept, int event, std::optional<QDate> day,
                        bool columnHolds, const std::optional<FieldValue>& place) const;

    bool is70() const { return m_options.version == GedcomVersion::V70; }
    // A place column as the version writes it.
    QString placeText(const QString& place) const;
    // The tag of the record an id names in a 7.0 export, empty for none.
    QString recordTag70(const QString& xref) const;
    void writeHeader(GedcomWriter& out, QDate today, const QString& submitter, const QStringList& schema) const;
    // The extension tags that the 7.0 form of the kept records makes, as the header documents them.
    QStringList madeExtensions() const;

    const LinksScan& m_links;
    const FieldsScan& m_fields;
    const KeptScan& m_keptRows;
    Report& m_report;
    const ExportOptions m_options;
    const LivingRule* m_living;
    std::unique_ptr<Gedcom70> m_to70;   // the conversion of kept records for a 7.0 export
    QHash<QString, QString> m_keptTags; // kept records by id, with their 7.0 tags, for a 7.0 export
    QHash<QString, QString> m_restore;  // extension tags of a 7.0 export and the tags they were
    bool m_from70 = false;              // the kept records are those of a 7.0 file
    QString m_ownSubmitter = QStringLiteral("U1"); // the id of the submitter the export writes when none is kept
    QHash<QString, GedcomRecord> m_inline; // records a 7.0 export made of inline ones, in 5.5.1 form
    // Kept media records of several files, with the ids of the records their further files get in 5.5.1.
    QHash<QString, QStringList> m_media;
    void nameFurtherMedia(const QSet<QString>& taken);
    int m_recordCount = 0;
    PersonNames m_names;                       // records, then the name-only persons
    std::vector<char> m_sex;             // of each record: M, F or 0
    std::vector<int> m_father, m_mother; // of each record, as parentCode gives them
    // Relatives' names that no record read before bore, each once: a child is named by both parents
    // and every brother and sister before its own record comes.
    PersonNames m_laterNames;
    // The record's own name, its parents, spouses, children and siblings in turn, as hashNames gives them.
    std::vector<PersonNames::Hashed> m_hashed;
    std::optional<PersonNames::Hashed> m_hashedFather, m_hashedMother;
    std::vector<int> m_laterPersons; // the person each of them is, once looked up
    // Of each record in the record's order: as codes until the families are built, then as persons.
    ListsByOwner m_spouses, m_children;
    ListsByOwner m_siblings; // as codes, until the families are built
    // The period of a marriage that has one, by its place in m_spouses; each date a text in m_periodTexts,
    // or NoOne for Null.
    struct SpousePeriod {
        int at, start, end;
    };
    std::vector<SpousePeriod> m_periods;
    TextStore m_periodTexts;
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
    long long m_keptFamiliesAlone = 0; // kept FAM records written as they were kept, without members
    std::optional<QString> keptXrefOf(int record) const;
    void noteKeptId(const QString& xref);
    bool takenId(const QString& id) const;
    void resolveKeptChildren();
    std::vector<KeptFamily> m_keptFamilies;
    std::vector<QString> m_keptFamilyIds;
    QHash<long long, int> m_familyOfKept; // kept record -> family, NoOne for one left out
};

// The id a kept record names itself by, and the tag of its level-0 line.
QString keptXref(const QString& lines);
QString keptTag(const QString& lines);

// A marriage with its start, and its end, as the export writes them from the columns.
void writeMarriage(GedcomWriter& out, QDate start);
void writeMarriageEnd(GedcomWriter& out, QDate end);

} // namespace exporting
