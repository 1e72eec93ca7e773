#pragma once

#include "familychecknames.h"
#include "filestamp.h"
#include "recordlayout.h"
#include "recordset.h"

#include <QDate>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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
    // Children of the same two parents who list each other on neither side; a is the first of them,
    // the children concerned are listed in refs(finding).
    SiblingsUnlisted,
    // A record naming itself; c says as what (a SelfRelation).
    NamesItself,
    // a and b each recorded as the other's parent.
    ParentsOfEachOther,
    // A list holding one name twice: a the record, b the name, c the Relation.
    ListedTwice,
    // Names. a is a NameId; the records or names involved are listed in refs(finding).
    NameWithoutRecord,
    NamesAlike,
    SameName,
    // Records of people born within two years of one another whose names sound alike but are not
    // alike; the records are listed in refs(finding), a is the first of them.
    SoundsAlike,
    // Dates. a is the record; b a parent's record or the spouse's name, c the partner concerned.
    DeathBeforeBirth,
    BornBeforeParentWas12,
    BornAfterFatherDied,
    BornAfterMotherDied,
    MarriedBefore12,
    MarriedAfterDeath,
    OlderThan120,
    // A birth or a death still to come: the record view would show a negative age.
    BornAfterToday,
    DiedAfterToday,
};

enum class SelfRelation : std::uint8_t { Father, Mother, Spouse, Child, Sibling };

// Gaps: dates to fill in rather than dates in conflict.
enum class FindingGroup : std::uint8_t { OneSided, NoRecord, Alike, SameName, SoundsAlike, Dates, Gaps };
FindingGroup groupOf(FindingKind kind);
QString groupTitle(FindingGroup group);

// Whether the finding can be mended without guessing, and if not, why: No is the reason its kind
// gives (a contradiction, a date, a name to look at), the others say what would have to be guessed.
enum class Mendable : std::uint8_t {
    No,
    Yes,
    NoRoom,
    SharedName,          // a name the mend would write or follow is borne by two records
    BlankName,           // the name to be written is blank
    SexUnknown,          // the lister's Sex is not recorded: father and mother cannot be told apart
    SexUnread,           // a Sex that is neither Male nor Female
    SameSex,             // both parents recorded with one sex
    OtherParentUnknown,  // no spouse of the lister lists the child too
    TwoCouples,          // parents of two couples list the child
    AlikeListedTogether, // one record lists two of the names: replacing would list one person twice
    AlikeInList,         // the list to be added to holds another form of the name
    AlikeBorne,          // none, or more than one, of the names is borne by a record
    RepeatDiffers,       // the repeated spouse has two periods
};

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
    enum class Kind { SetParents, AddChild, AddSpouse, AddSibling, ReplaceName, DropRepeat };
    Kind kind;
    long long target = 0; // the rowid written; none for ReplaceName
    QString name;         // the father, child, spouse or brother or sister; the name replaced
    QString other;        // the mother; the name put in its place
    FieldValue start;     // the spouse's period, as stored
    FieldValue end;
    Relation relation = Relation::Children; // the list a DropRepeat shortens
};

// Gives the memory freed so far back to the system. The allocator keeps what a large check or mend
// frees for later use, which keeps a million-person family's hundreds of megabytes in the process.
void ReleaseFreedMemory();

class FamilyCheck
{
public:
    // Reads every record of the open file once. today decides the ages of the living. progress, when
    // given, hears the share of the check done, in per mille, every some thousand records and at the
    // end; an exception it throws leaves the constructor.
    // The pass over the records runs on as many threads as the processors the process may use, or on
    // `threads` when given; the findings are the same whatever their number.
    FamilyCheck(Database& db, QDate today, const std::function<void(int)>& progress = {},
                unsigned threads = 0);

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
    // Every finding's mend, each change once. With replaceNames, only the name replacements when there
    // are any: the other mends are found again on the names they leave, so that none is made twice.
    std::vector<MendStep> allMendSteps(bool replaceNames) const;

    // One change that a mend makes, in the check's own terms: the record written, names by their ids.
    struct Change {
        std::uint32_t record;
        MendStep::Kind kind;
        Relation relation; // the list a DropRepeat shortens
        NameId name;       // as a MendStep's name and other
        NameId other;
        std::uint32_t start; // the spouse's period, yyyymmdd, 0 for none
        std::uint32_t end;
    };
    // Every finding's mend but the name replacements, each change once, in the order of the findings.
    std::vector<Change> allChanges() const;
    MendStep stepOf(const Change& change) const;
    // The rows that changes make, each with the columns it sets and their values, in rowid order.
    struct RowWrites {
        struct Row {
            long long rowid;
            std::uint64_t columns; // bits by position
            std::uint32_t first;   // its first value in values
        };
        std::vector<Row> rows;
        // A NameId, NullValue, or StoredText with the index of a text in texts.
        std::vector<std::uint32_t> values;
        std::vector<std::string> texts;
        static constexpr std::uint32_t NullValue = UINT32_MAX, StoredText = 0x80000000u;
    };
    // Makes the changes record by record on what the check holds, rather than on each record read
    // again, and gives the rows to write; the findings are gone until findAgain. made marks each
    // change that fitted its record. Reads the file only for the periods of spouses moved up.
    RowWrites take(Database& db, const std::vector<Change>& changes, std::vector<bool>& made);
    // Writes the rows, in the open write transaction; done hears how many are written every some
    // thousand, and the writing stops when stop is set. Only reads what the check holds, so the check
    // may find again meanwhile, on another thread.
    void write(Database& db, const RowWrites& writes, const std::function<void(std::size_t)>& done,
               const std::atomic<bool>& stop) const;
    // Finds anew on what the check holds, what a fresh check of the file finds.
    void findAgain(QDate today, const std::function<void(int)>& progress = {}, unsigned threads = 0);
    // The check shows the file as it is now, the transaction that wrote into it committed.
    void restamp(Database& db) { m_stamp = StampOf(db); }

    // Whether the file is still as the check read it: not reopened, nor changed by anyone since.
    bool current(Database& db) const { return StampOf(db) == m_stamp; }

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
        std::uint8_t sex = 0; // 1 male, 2 female, 3 a value that is neither
        std::uint8_t spouses = 0;
        std::uint8_t children = 0;
        std::uint8_t siblings = 0;
        // A bit for each list (SpousesHidden...) that holds names after its first empty slot.
        std::uint8_t hidden = 0;
    };
    static constexpr std::uint8_t SpousesHidden = 1, ChildrenHidden = 2, SiblingsHidden = 4;
    struct Spouse {
        NameId name;
        std::uint32_t start;
        std::uint32_t end;
    };

    // What the pass finds in one run of records; the runs' findings, joined in record order, are what
    // one pass over all of them finds.
    struct Pass {
        std::vector<Finding> findings;
        // The date findings wait in a list of their own, since their group comes last.
        std::vector<Finding> dates;
        // Each mention of a name no record bears, with the record that makes it.
        std::vector<std::pair<NameId, std::uint32_t>> namings;
        void add(FindingKind kind, Mendable mend, std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0)
        {
            findings.push_back({kind, mend, a, b, c});
        }
    };

    void check(Database& db, QDate today, const std::function<void(int)>& progress, unsigned threads);
    // Everything after the reading; progress hears from `from` per mille on.
    void find(QDate today, const std::function<void(int)>& progress, int from, unsigned threads);
    // The order in which a fresh reading would have met the name first: its id, unless the check
    // took in changes since.
    std::uint32_t rank(NameId name) const { return m_rank.empty() ? name : m_rank[name]; }
    void rankNames();
    void read(Database& db, const std::function<void(int)>& progress);
    // Rows as the scan read them: for each row, `fields` places in at and size, size -1 for Null.
    struct Batch {
        std::string text;
        std::vector<std::uint32_t> at;
        std::vector<std::int32_t> size;
        std::vector<long long> rowids;
        std::vector<std::uint8_t> hidden;
    };
    void make(const Batch& batch, int fields);
    // The records from..to; progress, when given, hears how many of them are done.
    void passOver(std::uint32_t from, std::uint32_t to, std::uint32_t today, Pass& pass,
                  const std::function<void(std::uint32_t)>& progress) const;
    // The first record bearing the name; NoRecord when none, and then the mention is noted.
    std::uint32_t resolve(NameId name, std::uint32_t namer, Pass& pass) const;
    void findRelations(std::uint32_t record, Pass& pass) const;
    void findParentsOf(std::uint32_t record, Pass& pass) const;
    void findChildrenOf(std::uint32_t record, Pass& pass) const;
    void findRepeats(std::uint32_t record, Pass& pass) const;
    Mendable parentsMend(const Record& lister, NameId child, NameId& other) const;
    // For a mendable ChildWithoutParents: whether the record that lists the child is its father.
    bool listerIsFather(const Finding& f) const;
    // Whether the record's name can be written into another record's list: it is not blank and no
    // other record bears it.
    Mendable writable(const Record& r) const;
    // The first record bearing the name other than self, for a name that a record bears.
    std::uint32_t firstOther(NameId name, std::uint32_t self) const;
    template <class Test> bool anyBearer(NameId name, std::uint32_t self, Test test) const;
    bool blank(NameId name) const;
    bool placeholder(NameId name) const { return name == m_placeholder && recordOf(name) == NoRecord; }
    // The missing pairs of brothers and sisters among the records from..to of a couple.
    void siblingPairs(const std::uint32_t* records, std::uint32_t count,
                      const std::function<void(std::uint32_t, std::uint32_t)>& pair) const;
    void findSiblingsUnlisted();
    // namings: every mention of a name no record bears, in record order; it is sorted here.
    void findNames(std::vector<std::pair<NameId, std::uint32_t>>& namings);
    // The lines of records whose names sound alike, each as its first record and all of its records.
    // It reads only what the reading built, so it runs beside the pass over the records.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> soundsAlike() const;
    // today as yyyymmdd.
    void findDates(std::uint32_t record, std::uint32_t today, std::vector<Finding>& dates) const;

    const Spouse* spouses(const Record& r) const;
    const NameId* children(const Record& r) const;
    const NameId* siblings(const Record& r) const;
    bool lists(const NameId* begin, int count, NameId name) const;
    const Spouse* spouseEntry(const Record& r, NameId name) const;
    // The first record that bears the name, as moving to the name reaches it; NoRecord when none.
    std::uint32_t recordOf(NameId name) const { return m_firstBearer[name]; }
    // The record bearing the name when it is the only one; NoRecord otherwise.
    std::uint32_t only(NameId name) const { return m_bearers[name] == 1 ? m_firstBearer[name] : NoRecord; }
    void add(FindingKind kind, Mendable mend, std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);
    void addWithRefs(FindingKind kind, Mendable mend, std::uint32_t a,
                     const std::vector<std::uint32_t>& refs);
    QString name(NameId id) const { return m_names.qtext(id); }
    QString nameOfRecord(std::uint32_t record) const { return name(m_records[record].name); }
    QString refList(const Finding& finding, bool records) const;
    QString sharedName(const Finding& finding) const;
    std::uint32_t fullRecord(const Finding& finding) const;
    QString periodText(const Spouse& s) const;
    void settleParentProposals();
    std::vector<MendStep> replacementSteps(const Finding& finding) const;
    // The changes that mend the finding, a name replacement's excepted.
    void changesOf(const Finding& finding, std::vector<Change>& out) const;

    static constexpr std::uint32_t NoRecord = UINT32_MAX;

    NameTable m_names;
    std::vector<Record> m_records;
    std::vector<std::uint32_t> m_relatives;
    std::vector<std::uint32_t> m_firstBearer;
    std::vector<std::uint8_t> m_bearers; // records bearing each name, 2 meaning two or more
    std::vector<bool> m_blank;           // the name is empty or only blanks, told once for every name
    // The records of the names borne more than once, by name, kept for finding again.
    std::vector<std::pair<NameId, std::uint32_t>> m_sharedBearers;
    // "Unknown", which the GEDCOM import writes for a parent or partner its file does not give.
    NameId m_placeholder = NoName;
    std::vector<Finding> m_findings;
    std::vector<std::uint32_t> m_rank;
    // The groups of names alike and the lines of names that sound alike depend on the names and the
    // births alone, which the changes taken in leave as they are: finding again takes them from the
    // findings before rather than work them out again, which takes a hundred megabytes at a million.
    struct Kept {
        std::vector<std::vector<NameId>> alike;
        std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> sounds;
    };
    std::unique_ptr<Kept> m_kept;
    FileStamp m_stamp;
    std::vector<std::uint32_t> m_refs;
    int m_thisYear = 0;
};
