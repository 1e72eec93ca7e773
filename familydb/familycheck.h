#pragma once

#include "familychecknames.h"
#include "recordset.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// What the family check finds. Relatives are held as names, so a relation entered on one side only,
// a name typed two ways or a name no record bears is possible; the check reads the family in one pass
// and lists each of them.
enum class FindingKind : std::uint8_t {
    // One-sided relations. a is the record that lists, b the record that lacks the other side.
    ChildWithoutParents,
    ChildNamesOtherParents,
    ParentWithoutChild,
    SpouseOneSided,
    SpousePeriodsDiffer,
    SiblingOneSided,
    // Children of the same two parents; a and b list each other on neither side.
    SiblingsUnlisted,
    // Names. a is a NameId; the records or names involved are listed in refs(finding).
    NameWithoutRecord,
    NamesAlike,
    SameName,
    // Dates. a is the record; b a parent's record or the spouse's name, c the partner concerned.
    DeathBeforeBirth,
    BornBeforeParentWas12,
    BornAfterFatherDied,
    BornAfterMotherDied,
    MarriedBefore12,
    MarriedAfterDeath,
    OlderThan120,
    // A birth still to come: the record view would show a negative age.
    BornAfterToday,
};

enum class FindingGroup : std::uint8_t { OneSided, NoRecord, Alike, SameName, Dates };
FindingGroup groupOf(FindingKind kind);
QString groupTitle(FindingGroup group);

// Whether the finding can be mended without guessing.
enum class Mendable : std::uint8_t { No, Yes, NoRoom, OtherParentUnknown };

// Sixteen bytes: a family of a million people has millions of findings. For the names findings, b is
// where their list of records or names starts in the check's block of lists and c how many it holds.
struct Finding {
    FindingKind kind;
    Mendable mend;
    std::uint32_t a;
    std::uint32_t b;
    std::uint32_t c;
};

// One change a mend makes to the family file.
struct MendStep {
    enum class Kind { SetParents, AddChild, AddSpouse, AddSibling, ReplaceName };
    Kind kind;
    long long target = 0; // the rowid written; none for ReplaceName
    QString name;         // the father, child, spouse or brother or sister; the name replaced
    QString other;        // the mother; the name put in its place
    FieldValue start;     // the spouse's period, as stored
    FieldValue end;
};

class FamilyCheck
{
public:
    // Reads every record of the open file once. today decides the ages of the living. progress, when
    // given, hears the share of the check done, in per mille, every some thousand records and at the
    // end; an exception it throws leaves the constructor.
    FamilyCheck(Database& db, QDate today, const std::function<void(int)>& progress = {});

    // In group order, each group in the order of the records.
    const std::vector<Finding>& findings() const noexcept { return m_findings; }
    std::size_t count(FindingGroup group) const;
    // The line of the check window naming the individuals involved.
    QString text(const Finding& finding) const;
    // Whether and why not it can be mended, for the column beside the line.
    QString mendText(const Finding& finding) const;
    // The record a double-click on the finding shows.
    long long rowidToShow(const Finding& finding) const;
    // The changes that mend the finding; none when it cannot be mended.
    std::vector<MendStep> mendSteps(const Finding& finding) const;
    // Every finding's mend, each change once; name replacements only when asked for.
    std::vector<MendStep> allMendSteps(bool replaceNames) const;

    std::size_t recordCount() const noexcept { return m_records.size(); }
    QString recordName(std::uint32_t record) const { return m_names.qtext(m_records[record].name); }
    long long rowid(std::uint32_t record) const { return m_records[record].rowid; }

private:
    // A record as the check needs it. Relatives sit in m_relatives from relativesBegin: each spouse as
    // three entries (name, start, end; dates as yyyymmdd, 0 for none), then the children, then the
    // brothers and sisters.
    struct Record {
        long long rowid;
        NameId name;
        NameId father = NoName;
        NameId mother = NoName;
        std::uint32_t birth = 0;
        std::uint32_t death = 0;
        std::uint32_t relativesBegin = 0;
        std::uint8_t sex = 0; // 1 male, 2 female
        std::uint8_t spouses = 0;
        std::uint8_t children = 0;
        std::uint8_t siblings = 0;
    };
    struct Spouse {
        NameId name;
        std::uint32_t start;
        std::uint32_t end;
    };

    void read(Database& db, const std::function<void(int)>& progress);
    // The first record bearing the name; NoRecord when none, and then the namer is noted.
    std::uint32_t resolve(NameId name, std::uint32_t namer,
                          std::vector<std::pair<NameId, std::uint32_t>>& laterNamers);
    void findRelations(std::uint32_t record, std::vector<std::pair<NameId, std::uint32_t>>& laterNamers);
    void findSiblingsUnlisted();
    void findNames(std::vector<std::pair<NameId, std::uint32_t>>& laterNamers);
    // today as yyyymmdd.
    void findDates(std::uint32_t record, std::uint32_t today, std::vector<Finding>& dates) const;

    const Spouse* spouses(const Record& r) const;
    const NameId* children(const Record& r) const;
    const NameId* siblings(const Record& r) const;
    bool lists(const NameId* begin, int count, NameId name) const;
    const Spouse* spouseEntry(const Record& r, NameId name) const;
    // The first record that bears the name, as moving to the name reaches it; NoRecord when none.
    std::uint32_t recordOf(NameId name) const { return m_firstBearer[name]; }
    void add(FindingKind kind, Mendable mend, std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);
    void addWithRefs(FindingKind kind, Mendable mend, std::uint32_t a,
                     const std::vector<std::uint32_t>& refs);
    QString name(NameId id) const { return m_names.qtext(id); }
    QString nameOfRecord(std::uint32_t record) const { return name(m_records[record].name); }
    QString refList(const Finding& finding, bool records) const;
    QString periodText(const Spouse& s) const;
    void settleParentProposals();
    std::vector<MendStep> replacementSteps(const Finding& finding) const;

    static constexpr std::uint32_t NoRecord = UINT32_MAX;

    NameTable m_names;
    std::vector<Record> m_records;
    std::vector<std::uint32_t> m_relatives;
    std::vector<std::uint32_t> m_firstBearer;
    // For a name no record bears, the first record naming it; only while checking.
    std::vector<std::uint32_t> m_firstNamer;
    std::vector<std::uint8_t> m_bearers; // records bearing each name, 2 meaning two or more
    std::vector<Finding> m_findings;
    std::vector<std::uint32_t> m_refs;
    int m_thisYear = 0;
};
