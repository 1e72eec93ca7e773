/*
 * Checks a whole family for records that contradict each other and words the results. The
 * constructor does all the searching: it reads the table once into compact records whose names are
 * replaced by ids, compares the records through those ids, and collects findings in the order in
 * which their groups are shown. A finding holds only numbers, whose meaning (record index, name
 * id, spouse slot or range in m_refs) depends on its kind. The later methods turn findings into
 * sentences, a rowid to show, or mend steps from memory alone; a step describes a change and
 * writes nothing.
 */
#include "familycheck.h"

#include "calendar.h"
#include "relations.h"
#include "rename.h"
#include "storage.h"
#include "transaction.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>

namespace
{

constexpr std::uint32_t Male = 1;
constexpr std::uint32_t Female = 2;
// Dates are held as yyyymmdd, so adding years is adding multiples of 10000.
constexpr std::uint32_t Years = 10000;

// A statement on the raw handle: the scan reads some fifty million columns, and each one through a
// wrapper object would cost more than reading it.
class Scan
{
public:
    Scan(sqlite3* db, const std::string& sql) : m_db(db)
    {
        // Throwing here skips the destructor, but nothing leaks: sqlite3_prepare_v2 leaves the
        // statement null when it fails.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_statement, nullptr) != SQLITE_OK) fail();
    }
    ~Scan() { sqlite3_finalize(m_statement); }
    Scan(const Scan&) = delete;
    Scan& operator=(const Scan&) = delete;
    bool step()
    {
        // False means the rows are used up and nothing else; a lock or a damaged page met halfway
        // throws, so a partial read cannot pass for a complete one.
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail();
        return false;
    }
    // The column's text; nullopt for Null. One call for a Null column, two for a text.
    std::optional<std::string_view> field(int column) const
    {
        // The text is asked for before its length, so that the length is that of the UTF-8 form.
        // The view points into SQLite's memory and is good only until the next step, so callers
        // copy or parse it before moving on.
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        if (!t) return std::nullopt;
        return std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
    }
    long long integer(int column) const { return sqlite3_column_int64(m_statement, column); }

private:
    [[noreturn]] void fail() const
    {
        throw StorageError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// The caller makes sure that t reaches from + count. UINT32_MAX marks a character that is no
// digit; the two to four digits read here cannot produce it as a value.
std::uint32_t digits(std::string_view t, std::size_t from, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (t[i] < '0' || t[i] > '9') return UINT32_MAX;
        value = value * 10 + static_cast<std::uint32_t>(t[i] - '0');
    }
    return value;
}

std::uint32_t dateNumber(QDate date)
{
    // 3 May 1987 becomes 1987 * 10000 + 5 * 100 + 3 = 19870503. Comparing two such numbers
    // compares the dates.
    return static_cast<std::uint32_t>(date.year()) * Years + static_cast<std::uint32_t>(date.month()) * 100 +
           static_cast<std::uint32_t>(date.day());
}

// A date field as yyyymmdd, 0 when it holds no date. Stored dates are ISO text; anything else goes
// through the date test.
std::uint32_t dateOf(const Scan& scan, int column)
{
    const std::optional<std::string_view> field = scan.field(column);
    if (!field) return 0;
    const std::string_view t = *field;
    // The quick path takes only real calendar dates from the year 100 on. Text of the right shape
    // that fails, such as 2001-02-30, is not rejected here but goes on to ParseDate like any other
    // text.
    if (t.size() == 10 && t[4] == '-' && t[7] == '-') {
        const std::uint32_t y = digits(t, 0, 4), m = digits(t, 5, 2), d = digits(t, 8, 2);
        if (y != UINT32_MAX && m != UINT32_MAX && d != UINT32_MAX &&
            QDate::isValid(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)) && y >= 100)
            return y * Years + m * 100 + d;
    }
    const std::optional<QDate> date =
        ParseDate(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
    return date ? dateNumber(*date) : 0;
}

// Takes the number apart again: 19870503 / 100 % 100 is 198705 % 100, month 5. The date must not
// be 0, which stands for no date; callers test for that first.
QString dateText(std::uint32_t date)
{
    return FormatDate(QDate(static_cast<int>(date / Years), static_cast<int>(date / 100 % 100),
                            static_cast<int>(date % 100)));
}

FieldValue isoOrNull(std::uint32_t date)
{
    // An unknown end of a period stays Null in the mend step instead of becoming an invalid date.
    if (date == 0) return std::nullopt;
    return IsoDate(QDate(static_cast<int>(date / Years), static_cast<int>(date / 100 % 100),
                         static_cast<int>(date % 100)));
}

std::uint8_t sexOf(std::string_view sex)
{
    // The sex box stores one of these two; anything else is looked at more closely.
    if (sex == "Male") return Male;
    if (sex == "Female") return Female;
    // " male " still counts as Male after trimming and ignoring case. Whatever is left gives 0,
    // sex unknown, which later keeps a parent from being put forward as father or mother.
    const QString s = QString::fromUtf8(sex.data(), static_cast<qsizetype>(sex.size())).trimmed();
    if (s.compare(QLatin1String("Male"), Qt::CaseInsensitive) == 0) return Male;
    if (s.compare(QLatin1String("Female"), Qt::CaseInsensitive) == 0) return Female;
    return 0;
}

// Columns of the scan, after rowid.
enum ScanColumn { ColName = 1, ColSex, ColBirth, ColDeath, ColFather, ColMother, ColSpouses };
constexpr int SpouseCapacity = SpouseSlots.capacity();
constexpr int ChildCapacity = ChildSlots.capacity();
constexpr int SiblingCapacity = SiblingSlots.capacity();
// Each spouse takes three columns: name, start, end. ColSpouses is 7, so spouse slot 2 has its
// name in column 13 and its dates in 14 and 15. These offsets must agree with the order in which
// read() builds its column list.
constexpr int ColChildren = ColSpouses + 3 * SpouseCapacity;
constexpr int ColSiblings = ColChildren + ChildCapacity;

} // namespace

FindingGroup groupOf(FindingKind kind)
{
    // Depends on the declaration order of FindingKind: the one-sided kinds come first and
    // SiblingsUnlisted is the last of them. A kind that is neither among those nor named in the
    // switch counts as a date finding.
    if (kind <= FindingKind::SiblingsUnlisted) return FindingGroup::OneSided;
    switch (kind) {
    case FindingKind::NameWithoutRecord:
        return FindingGroup::NoRecord;
    case FindingKind::NamesAlike:
        return FindingGroup::Alike;
    case FindingKind::SameName:
        return FindingGroup::SameName;
    default:
        return FindingGroup::Dates;
    }
}

QString groupTitle(FindingGroup group)
{
    switch (group) {
    case FindingGroup::OneSided:
        return QStringLiteral("Relations listed on one side only");
    case FindingGroup::NoRecord:
        return QStringLiteral("Names that no record bears");
    case FindingGroup::Alike:
        return QStringLiteral("Names that differ only by letter case, accents or blanks");
    case FindingGroup::SameName:
        return QStringLiteral("Records of the same name");
    case FindingGroup::Dates:
        break;
    }
    return QStringLiteral("Dates that cannot both be right");
}

FamilyCheck::FamilyCheck(Database& db, QDate today, const std::function<void(int)>& progress)
{
    // Reading the family takes about two thirds of the time, the pass over the records a quarter.
    constexpr int Read = 650, Passed = 880, SiblingsFound = 930;
    // Progress is told in thousandths of the whole check, and the callback may be empty.
    const auto tell = [&](int permille) {
        if (progress) progress(permille);
    };
    // read() reports 0 to 1000 for its own part, which is scaled to its share: 500 there is 325
    // here.
    read(db, [&](int permille) { tell(permille * Read / 1000); });
    // One pass over the records finds the relations, who names the names no record bears, and the
    // dates; the date findings wait in a list of their own, since their group comes last.
    std::vector<Finding> dates;
    // Pairs of a name without a record and a further record naming it; the first such record is
    // kept in m_firstNamer. findNames() brings the two together.
    std::vector<std::pair<NameId, std::uint32_t>> laterNamers;
    const std::uint32_t day = dateNumber(today);
    const std::uint32_t records = static_cast<std::uint32_t>(m_records.size());
    for (std::uint32_t i = 0; i < records; ++i) {
        findRelations(i, laterNamers);
        findDates(i, day, dates);
        // Reports once in 16384 records. The product is formed in 64 bits because i * 230 would
        // overflow 32 bits beyond some 18 million records. With i = 16383 of 32768 it tells 650 +
        // 114 = 764.
        if ((i & 0x3fff) == 0x3fff)
            tell(Read + static_cast<int>(std::uint64_t(i) * (Passed - Read) / records));
    }
    tell(Passed);
    findSiblingsUnlisted();
    tell(SiblingsFound);
    // Needs the findings of the complete pass, since the parents who list one child may stand
    // anywhere in the file.
    settleParentProposals();
    findNames(laterNamers);
    tell(1000);
    m_findings.insert(m_findings.end(), dates.begin(), dates.end());
    m_thisYear = today.year();
    m_firstNamer = {};
}

void FamilyCheck::read(Database& db, const std::function<void(int)>& progress)
{
    sqlite3* handle = db.sql().getHandle();
    const QStringList names = ColumnNames(db);
    const auto column = [&](int position) { return quoted(names[position]); };
    // Finds a column by its name, ignoring case, and throws NoSuchField when the table lacks it.
    // The relation columns further down are taken by position instead.
    const auto named = [&](const char* field) {
        for (int i = 0; i < names.size(); ++i) {
            if (names[i].compare(QLatin1String(field), Qt::CaseInsensitive) == 0) return column(i);
        }
        throw NoSuchField();
    };
    QStringList columns{QStringLiteral("rowid")};
    for (const NamedField& field : {NameField, SexField, BirthDayField, DeathDayField})
        columns << named(field.name);
    columns << column(FatherPosition) << column(MotherPosition);
    for (int i = 0; i < SpouseCapacity; ++i)
        columns << column(SpouseSlots.base + i) << column(periodStartPosition(i))
                << column(periodEndPosition(i));
    // Children go before siblings, as ColChildren and ColSiblings expect.
    for (const Relation relation : {Relation::Children, Relation::Siblings}) {
        for (int slot = slotRange(relation).base; slot <= slotRange(relation).last; ++slot)
            columns << column(slot);
    }
    // Serves only as the divisor for progress, so it may be read before the view begins. In an
    // empty table max(rowid) is Null and reads as 0; starting from 1 keeps the division valid.
    long long lastRowid = 1;
    {
        Scan last(handle, "SELECT max(rowid) FROM Individual");
        if (last.step()) lastRowid = std::max(1LL, last.integer(0));
    }
    // One view of the file for the whole pass.
    Transaction view(db, Transaction::Kind::Read);
    // Rowid order makes a record's index follow its rowid, and what is called the first record of
    // a name is therefore the one with the lowest rowid.
    Scan rows(
        handle,
        QStringLiteral("SELECT %1 FROM Individual ORDER BY rowid").arg(columns.join(u',')).toStdString());
    // The names go into the table some thousands at a time, so that their lookups overlap: until
    // then the texts wait in a block of their own, and the records hold their places in it.
    std::string batch;
    // End positions are kept rather than views, because the block may move while it grows. "Ann"
    // and "Bob" are held as "AnnBob" with the ends 3 and 6.
    std::vector<std::size_t> ends;
    std::vector<std::string_view> texts;
    std::vector<NameId> ids;
    std::uint32_t batchFirst = 0;
    // Exchanges the waiting texts for ids and hands these out to the records of the batch. No id
    // says where it belongs, so this must walk the fields in exactly the order in which the row
    // loop kept them: name, both parents, spouses, children, siblings. A change to one side needs
    // the same change on the other.
    const auto intern = [&] {
        texts.clear();
        std::size_t from = 0;
        for (const std::size_t end : ends) {
            texts.push_back(std::string_view(batch).substr(from, end - from));
            from = end;
        }
        ids.resize(texts.size());
        m_names.intern(texts.data(), ids.data(), texts.size());
        std::size_t k = 0;
        for (std::uint32_t i = batchFirst; i < m_records.size(); ++i) {
            Record& r = m_records[i];
            r.name = ids[k++];
            // A father other than NoName means that two parent texts were kept, even if one of
            // them was Null. That one then gets the id of the empty text, so NoName in father
            // means that neither parent is stored.
            if (r.father != NoName) {
                r.father = ids[k++];
                r.mother = ids[k++];
            }
            // The block of a record holds three entries per spouse, then one per child, then one
            // per sibling. Only the first of a spouse's three is a name; the other two already
            // hold the dates.
            NameId* relatives = m_relatives.data() + r.relativesBegin;
            for (int s = 0; s < r.spouses; ++s)
                relatives[3 * s] = ids[k++];
            relatives += 3 * r.spouses;
            for (int j = 0; j < r.children + r.siblings; ++j)
                relatives[j] = ids[k++];
        }
        batch.clear();
        ends.clear();
        batchFirst = static_cast<std::uint32_t>(m_records.size());
    };
    const auto keep = [&](std::string_view text) {
        batch.append(text);
        ends.push_back(batch.size());
    };
    while (rows.step()) {
        // Keeps the text of a column, or returns false for Null and keeps nothing. The loops below
        // stop at that false, so a list ends at its first Null slot and the count is also the
        // number of texts kept.
        const auto take = [&](int col) {
            const std::optional<std::string_view> t = rows.field(col);
            if (t) keep(*t);
            return t.has_value();
        };
        Record r;
        r.rowid = rows.integer(0);
        keep(rows.field(ColName).value_or(std::string_view()));
        if (const auto sex = rows.field(ColSex)) r.sex = sexOf(*sex);
        r.birth = dateOf(rows, ColBirth);
        r.death = dateOf(rows, ColDeath);
        const auto father = rows.field(ColFather);
        const auto mother = rows.field(ColMother);
        if (father || mother) {
            // Any name but NoName: the place of the parents' names is taken.
            r.father = 0;
            keep(father.value_or(std::string_view()));
            keep(mother.value_or(std::string_view()));
        }
        // An index and not a pointer, since m_relatives moves while it grows.
        r.relativesBegin = static_cast<std::uint32_t>(m_relatives.size());
        // NoName holds the place of the spouse's name until the batch is interned; the dates are
        // final at once.
        for (; r.spouses < SpouseCapacity && take(ColSpouses + 3 * r.spouses); ++r.spouses) {
            m_relatives.insert(m_relatives.end(), {NoName, dateOf(rows, ColSpouses + 3 * r.spouses + 1),
                                                   dateOf(rows, ColSpouses + 3 * r.spouses + 2)});
        }
        while (r.children < ChildCapacity && take(ColChildren + r.children))
            ++r.children;
        while (r.siblings < SiblingCapacity && take(ColSiblings + r.siblings))
            ++r.siblings;
        // Makes room for the ids of the children and siblings, which intern fills in later.
        m_relatives.resize(m_relatives.size() + r.children + r.siblings);
        m_records.push_back(r);
        // Tested only after a whole record has been added, so the texts of one record are never
        // split between two batches.
        if (ends.size() >= 4096) intern();
        if ((m_records.size() & 0x3fff) == 0) progress(static_cast<int>(r.rowid * 1000 / lastRowid));
    }
    // Takes in the last, partly filled batch. It has to come before freeLookup() and before the
    // tables below, which are sized by the final number of names.
    intern();
    view.commit();
    m_names.freeLookup();
    m_firstBearer.assign(m_names.size(), NoRecord);
    m_firstNamer.assign(m_names.size(), NoRecord);
    m_bearers.assign(m_names.size(), 0);
    for (std::uint32_t i = 0; i < m_records.size(); ++i) {
        const NameId n = m_records[i].name;
        // The first bearer is the record a name leads to; later records of the same name cannot be
        // reached through it.
        if (m_firstBearer[n] == NoRecord) m_firstBearer[n] = i;
        // Counts only to 2, meaning two or more; callers ask no more than whether a name has no
        // bearer, one or several.
        if (m_bearers[n] < 2) ++m_bearers[n];
    }
}

// The helpers of the pass over the records are inline: in a position-independent library the
// compiler calls, rather than inlines, a function it is not told it may inline.
inline const FamilyCheck::Spouse* FamilyCheck::spouses(const Record& r) const
{
    // Reads the entries in place, so Spouse must consist of exactly a name, a start and an end,
    // each as wide as a NameId. The pointer stays good because m_relatives no longer grows once
    // read() is done.
    return reinterpret_cast<const Spouse*>(m_relatives.data() + r.relativesBegin);
}

inline const NameId* FamilyCheck::children(const Record& r) const
{
    return m_relatives.data() + r.relativesBegin + 3 * r.spouses;
}

inline const NameId* FamilyCheck::siblings(const Record& r) const
{
    return children(r) + r.children;
}

inline bool FamilyCheck::lists(const NameId* begin, int count, NameId name) const
{
    return std::find(begin, begin + count, name) != begin + count;
}

inline const FamilyCheck::Spouse* FamilyCheck::spouseEntry(const Record& r, NameId name) const
{
    // The first entry of that name wins when a spouse is listed more than once.
    const Spouse* s = spouses(r);
    for (int i = 0; i < r.spouses; ++i) {
        if (s[i].name == name) return s + i;
    }
    return nullptr;
}

inline void FamilyCheck::add(FindingKind kind, Mendable mend, std::uint32_t a, std::uint32_t b,
                             std::uint32_t c)
{
    // What a, b and c mean is settled by the kind; text(), mendSteps() and rowidToShow() must read
    // them the way the finder wrote them.
    m_findings.push_back({kind, mend, a, b, c});
}

void FamilyCheck::addWithRefs(FindingKind kind, Mendable mend, std::uint32_t a,
                              const std::vector<std::uint32_t>& refs)
{
    // For these kinds b is where the references start in m_refs and c is their number. The size
    // has to be taken before the references are appended. Whether they are records or name ids
    // again depends on the kind.
    m_findings.push_back(
        {kind, mend, a, static_cast<std::uint32_t>(m_refs.size()), static_cast<std::uint32_t>(refs.size())});
    m_refs.insert(m_refs.end(), refs.begin(), refs.end());
}

inline std::uint32_t FamilyCheck::resolve(NameId name, std::uint32_t namer,
                                          std::vector<std::pair<NameId, std::uint32_t>>& laterNamers)
{
    // If records 4, 9 and 9 again name someone without a record, 4 goes into m_firstNamer and 9
    // into laterNamers twice; findNames() removes the repetition. Most such names need no pair at
    // all if they are named by a single record.
    const std::uint32_t j = m_firstBearer[name];
    if (j != NoRecord) return j;
    if (m_firstNamer[name] == NoRecord)
        m_firstNamer[name] = namer;
    else if (m_firstNamer[name] != namer)
        laterNamers.emplace_back(name, namer);
    return NoRecord;
}

void FamilyCheck::findRelations(std::uint32_t i, std::vector<std::pair<NameId, std::uint32_t>>& laterNamers)
{
    const Record& a = m_records[i];
    // A name standing in both parent fields is looked at once, so it does not give the same
    // finding twice.
    for (const NameId parent : {a.father, a.mother == a.father ? NoName : a.mother}) {
        if (parent == NoName || m_names.text(parent).empty()) continue;
        const std::uint32_t j = resolve(parent, i, laterNamers);
        // A name without a record has been noted by resolve(), and a record naming itself has no
        // other side to compare.
        if (j == NoRecord || j == i) continue;
        const Record& p = m_records[j];
        if (!lists(children(p), p.children, a.name))
            add(FindingKind::ParentWithoutChild,
                p.children < ChildCapacity ? Mendable::Yes : Mendable::NoRoom, i, j);
    }
    const Spouse* wed = spouses(a);
    for (int s = 0; s < a.spouses; ++s) {
        const std::uint32_t j = resolve(wed[s].name, i, laterNamers);
        if (j == NoRecord || j == i) continue;
        const Record& b = m_records[j];
        const Spouse* back = spouseEntry(b, a.name);
        // The mend writes into b's list, so b's free slots decide. c is the slot in a's list, from
        // which the period is taken later. Differing periods are seen from both records and are
        // reported only from the one with the lower index.
        if (!back)
            add(FindingKind::SpouseOneSided, b.spouses < SpouseCapacity ? Mendable::Yes : Mendable::NoRoom, i,
                j, static_cast<std::uint32_t>(s));
        else if ((back->start != wed[s].start || back->end != wed[s].end) && i < j)
            add(FindingKind::SpousePeriodsDiffer, Mendable::No, i, j, static_cast<std::uint32_t>(s));
    }
    const NameId* kids = children(a);
    for (int k = 0; k < a.children; ++k) {
        const std::uint32_t j = resolve(kids[k], i, laterNamers);
        if (j == NoRecord || j == i) continue;
        const Record& child = m_records[j];
        // NoName means that the child's record stores neither parent. A child that has only one
        // parent stored goes to the other branch.
        if (child.father == NoName) {
            // c: the other parent, when a has exactly one spouse and a known sex.
            const bool known = a.sex != 0 && a.spouses == 1;
            add(FindingKind::ChildWithoutParents, known ? Mendable::Yes : Mendable::OtherParentUnknown, i, j,
                known ? wed[0].name : NoName);
        } else if (child.father != a.name && child.mother != a.name) {
            add(FindingKind::ChildNamesOtherParents, Mendable::No, i, j);
        }
    }
    const NameId* sibs = siblings(a);
    for (int s = 0; s < a.siblings; ++s) {
        const std::uint32_t j = resolve(sibs[s], i, laterNamers);
        if (j == NoRecord || j == i) continue;
        const Record& b = m_records[j];
        // Only the one-sided case is found here. Brothers and sisters who both leave each other
        // out are the business of findSiblingsUnlisted().
        if (!lists(siblings(b), b.siblings, a.name))
            add(FindingKind::SiblingOneSided, b.siblings < SiblingCapacity ? Mendable::Yes : Mendable::NoRoom,
                i, j);
    }
}

void FamilyCheck::findSiblingsUnlisted()
{
    // Records with parents, keyed by the two parents' names, so that each couple's children sit together.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> byParents;
    for (std::uint32_t i = 0; i < m_records.size(); ++i) {
        // Father id 5 and mother id 9 give the key 5 * 2^32 + 9. A missing parent has the id of
        // the empty text, so children with the same father and no mother stored are grouped too.
        if (m_records[i].father != NoName)
            byParents.emplace_back(std::uint64_t(m_records[i].father) << 32 | m_records[i].mother, i);
    }
    // Equal keys are ordered by record index, so the first record of a pair is always the earlier
    // one.
    std::sort(byParents.begin(), byParents.end());
    for (std::size_t from = 0; from < byParents.size();) {
        std::size_t to = from + 1;
        while (to < byParents.size() && byParents[to].first == byParents[from].first)
            ++to;
        for (std::size_t x = from; x < to; ++x) {
            for (std::size_t y = x + 1; y < to; ++y) {
                const Record& rx = m_records[byParents[x].second];
                const Record& ry = m_records[byParents[y].second];
                // If one of the two does list the other, the pair is one-sided and belongs to
                // findRelations().
                if (rx.name == ry.name || lists(siblings(rx), rx.siblings, ry.name) ||
                    lists(siblings(ry), ry.siblings, rx.name))
                    continue;
                // The mend adds a name to both lists, so both need a free slot.
                const bool room = rx.siblings < SiblingCapacity && ry.siblings < SiblingCapacity;
                add(FindingKind::SiblingsUnlisted, room ? Mendable::Yes : Mendable::NoRoom,
                    byParents[x].second, byParents[y].second);
            }
        }
        from = to;
    }
}

// Two parents who are not one couple may both list a child that names none: then neither is a mend,
// since choosing would be a guess.
void FamilyCheck::settleParentProposals()
{
    std::unordered_map<std::uint32_t, std::pair<NameId, NameId>> proposed;
    std::unordered_map<std::uint32_t, bool> disputed;
    const auto proposal = [&](const Finding& f) {
        const Record& parent = m_records[f.a];
        // Puts the father first whoever made the finding. Father 3 with wife 8 and mother 8 with
        // husband 3 both propose (3, 8) and agree; a proposal of (5, 9) for the same child is a
        // dispute.
        return parent.sex == Male ? std::pair(parent.name, f.c) : std::pair(f.c, parent.name);
    };
    for (const Finding& f : m_findings) {
        if (f.kind != FindingKind::ChildWithoutParents || f.mend != Mendable::Yes) continue;
        // emplace leaves an earlier proposal in place, so each later one is compared with the
        // first.
        const auto [at, inserted] = proposed.emplace(f.b, proposal(f));
        if (!inserted && at->second != proposal(f)) disputed[f.b] = true;
    }
    // A second pass, because a dispute also takes the mend from findings that came before it was
    // noticed.
    for (Finding& f : m_findings) {
        if (f.kind == FindingKind::ChildWithoutParents && f.mend == Mendable::Yes && disputed.count(f.b))
            f.mend = Mendable::No;
    }
}

void FamilyCheck::findNames(std::vector<std::pair<NameId, std::uint32_t>>& laterNamers)
{
    const std::vector<std::vector<NameId>> alike = m_names.alikeGroups();

    // Names no record bears, in the order in which the records first name them -- the order of their
    // ids, since the scan met them in that order -- each with the records that name it.
    std::sort(laterNamers.begin(), laterNamers.end());
    // Sorting has put repeated pairs side by side; without this, a record naming someone twice
    // would be listed twice.
    laterNamers.erase(std::unique(laterNamers.begin(), laterNamers.end()), laterNamers.end());
    std::vector<std::uint32_t> refs;
    // Moves along with n through the sorted pairs. None is skipped, because resolve() stores a
    // later namer only for a name that already has a first one.
    auto later = laterNamers.begin();
    for (NameId n = 0; n < m_names.size(); ++n) {
        if (m_firstNamer[n] == NoRecord) continue;
        refs.assign(1, m_firstNamer[n]);
        for (; later != laterNamers.end() && later->first == n; ++later)
            refs.push_back(later->second);
        addWithRefs(FindingKind::NameWithoutRecord, Mendable::No, n, refs);
    }
    laterNamers = {};

    for (const std::vector<NameId>& group : alike) {
        int borne = 0;
        int onlyOneRecord = 0;
        for (const NameId n : group) {
            borne += m_bearers[n] != 0;
            onlyOneRecord += m_bearers[n] == 1;
        }
        // Replacement needs one spelling borne by exactly one record. "Ann Lee" with one record
        // and "ann lee" with none gives 1 and 1, replaceable. Two borne spellings give borne = 2,
        // and one spelling with two records gives onlyOneRecord = 0; neither says which person is
        // meant.
        const bool replaceable = borne == 1 && onlyOneRecord == 1;
        // The references here are name ids, not records as in the other two kinds of this method.
        addWithRefs(FindingKind::NamesAlike, replaceable ? Mendable::Yes : Mendable::No, group.front(),
                    std::vector<std::uint32_t>(group.begin(), group.end()));
    }

    std::vector<std::pair<NameId, std::uint32_t>> shared;
    for (std::uint32_t i = 0; i < m_records.size(); ++i) {
        // Keyed by the first bearer's index, so the groups follow the file's order and each starts
        // with the record its name leads to.
        if (m_bearers[m_records[i].name] > 1) shared.emplace_back(m_firstBearer[m_records[i].name], i);
    }
    std::sort(shared.begin(), shared.end());
    for (std::size_t from = 0; from < shared.size();) {
        refs.clear();
        std::size_t to = from;
        for (; to < shared.size() && shared[to].first == shared[from].first; ++to)
            refs.push_back(shared[to].second);
        addWithRefs(FindingKind::SameName, Mendable::No, m_records[refs.front()].name, refs);
        from = to;
    }
}

void FamilyCheck::findDates(std::uint32_t i, std::uint32_t today, std::vector<Finding>& dates) const
{
    const Record& r = m_records[i];
    const auto found = [&](FindingKind kind, std::uint32_t b = 0, std::uint32_t c = 0) {
        dates.push_back({kind, Mendable::No, i, b, c});
    };
    if (r.birth && r.death && r.death < r.birth) found(FindingKind::DeathBeforeBirth);
    // Compares years only: someone born in 1900 is reported from 2021 on, not during 2020. An
    // unknown birth needs the test, since 0 would count as very old.
    if (r.birth && !r.death && today / Years > r.birth / Years + 120) found(FindingKind::OlderThan120);
    if (r.birth > today) found(FindingKind::BornAfterToday);
    if (r.birth && r.father != NoName) {
        for (const NameId parent : {r.father, r.mother == r.father ? NoName : r.mother}) {
            const std::uint32_t j = parent == NoName ? NoRecord : recordOf(parent);
            if (j == NoRecord || j == i) continue;
            const Record& p = m_records[j];
            // A parent born on 19800615 gives the limit 19920615; a birth on 19920614 is reported,
            // one on the limit is not.
            if (p.birth && r.birth < p.birth + 12 * Years) found(FindingKind::BornBeforeParentWas12, j);
            // A child may be born up to a year after its father's death: with a death on 19500310,
            // births to 19510310 pass. For the mother there is no such allowance.
            if (p.death && parent == r.father && r.birth > p.death + Years)
                found(FindingKind::BornAfterFatherDied, j);
            if (p.death && parent == r.mother && r.birth > p.death)
                found(FindingKind::BornAfterMotherDied, j);
        }
    }
    const Spouse* s = spouses(r);
    for (int k = 0; k < r.spouses; ++k) {
        if (!s[k].start) continue;
        const std::uint32_t j = recordOf(s[k].name);
        // A marriage both records hold alike is told once, from the first of them.
        if (j != NoRecord && j < i) {
            const Spouse* back = spouseEntry(m_records[j], r.name);
            // A different or missing start in the other record makes this a statement of its own,
            // so it is tested here as well.
            if (back && back->start == s[k].start) continue;
        }
        // The start is held against the dates of both partners. A spouse without a record leaves
        // only i to test, and a record married to its own name is passed over. The finding keeps
        // the spouse's name in b and, in c, the partner whose dates clash.
        for (const std::uint32_t partner : {i, j}) {
            if (partner == NoRecord || (partner == j && j == i)) continue;
            const Record& p = m_records[partner];
            if (p.birth && s[k].start < p.birth + 12 * Years)
                found(FindingKind::MarriedBefore12, s[k].name, partner);
            if (p.death && s[k].start > p.death) found(FindingKind::MarriedAfterDeath, s[k].name, partner);
        }
    }
}

std::size_t FamilyCheck::count(FindingGroup group) const
{
    return static_cast<std::size_t>(std::count_if(
        m_findings.begin(), m_findings.end(), [&](const Finding& f) { return groupOf(f.kind) == group; }));
}

QString FamilyCheck::refList(const Finding& finding, bool records) const
{
    QStringList texts;
    for (std::uint32_t k = 0; k < finding.c; ++k) {
        const std::uint32_t ref = m_refs[finding.b + k];
        // The caller must say which sort of reference the kind holds: record indexes are shown as
        // records, name ids as quoted names.
        texts << (records ? nameOfRecord(ref) : QLatin1Char('"') + name(ref) + QLatin1Char('"'));
    }
    return texts.join(QStringLiteral(", "));
}

QString FamilyCheck::periodText(const Spouse& s) const
{
    if (!s.start && !s.end) return QStringLiteral("no dates");
    const QString unknown = QStringLiteral("?");
    return (s.start ? dateText(s.start) : unknown) + QStringLiteral(" to ") +
           (s.end ? dateText(s.end) : unknown);
}

QString FamilyCheck::text(const Finding& f) const
{
    const auto rec = [&](std::uint32_t record) { return nameOfRecord(record); };
    // For the kinds about names, f.a is a name id and may lie beyond the records. Index 0 then
    // keeps the access in range, and those cases do not use a. A finding cannot exist without a
    // record, so index 0 is there.
    const Record& a = m_records[f.a < m_records.size() ? f.a : 0];
    switch (f.kind) {
    case FindingKind::ChildWithoutParents:
        return QStringLiteral("%1 lists %2 as a child; %2's record names no parents").arg(rec(f.a), rec(f.b));
    case FindingKind::ChildNamesOtherParents: {
        const Record& child = m_records[f.b];
        return QStringLiteral("%1 lists %2 as a child; %2's record names %3 and %4 as parents")
            .arg(rec(f.a), rec(f.b), name(child.father), name(child.mother));
    }
    case FindingKind::ParentWithoutChild:
        return QStringLiteral("%1 names %2 as %3; %2 does not list %1 as a child")
            .arg(rec(f.a), rec(f.b),
                 a.father == m_records[f.b].name ? QStringLiteral("father") : QStringLiteral("mother"));
    case FindingKind::SpouseOneSided:
        return QStringLiteral("%1 lists %2 as a spouse; %2 does not list %1").arg(rec(f.a), rec(f.b));
    case FindingKind::SpousePeriodsDiffer: {
        const Spouse& mine = spouses(a)[f.c];
        // Not null, because this finding is made only when both records list each other.
        const Spouse* theirs = spouseEntry(m_records[f.b], a.name);
        return QStringLiteral("%1 and %2 list each other as spouses with different periods: %3 and %4")
            .arg(rec(f.a), rec(f.b), periodText(mine), periodText(*theirs));
    }
    case FindingKind::SiblingOneSided:
        return QStringLiteral("%1 lists %2 as a brother or sister; %2 does not list %1")
            .arg(rec(f.a), rec(f.b));
    case FindingKind::SiblingsUnlisted:
        return QStringLiteral(
                   "%1 and %2, both children of %3 and %4, do not list each other as brothers and sisters")
            .arg(rec(f.a), rec(f.b), name(a.father), name(a.mother));
    case FindingKind::NameWithoutRecord:
        return QStringLiteral("%1, named by %2").arg(name(f.a), refList(f, true));
    case FindingKind::NamesAlike:
        return QStringLiteral("%1: likely one person").arg(refList(f, false));
    case FindingKind::SameName:
        return QStringLiteral("%1 is the name of %2 records; only the first can be reached by name")
            .arg(name(f.a))
            .arg(f.c);
    case FindingKind::DeathBeforeBirth:
        return QStringLiteral("%1 died on %2, before being born on %3")
            .arg(rec(f.a), dateText(a.death), dateText(a.birth));
    case FindingKind::BornBeforeParentWas12:
        return QStringLiteral("%1 was born on %2, before %3 (born %4) was 12")
            .arg(rec(f.a), dateText(a.birth), rec(f.b), dateText(m_records[f.b].birth));
    case FindingKind::BornAfterFatherDied:
        return QStringLiteral("%1 was born on %2, more than a year after the father %3 died on %4")
            .arg(rec(f.a), dateText(a.birth), rec(f.b), dateText(m_records[f.b].death));
    case FindingKind::BornAfterMotherDied:
        return QStringLiteral("%1 was born on %2, after the mother %3 died on %4")
            .arg(rec(f.a), dateText(a.birth), rec(f.b), dateText(m_records[f.b].death));
    case FindingKind::MarriedBefore12:
    case FindingKind::MarriedAfterDeath: {
        const Spouse* s = spouseEntry(a, f.b);
        const Record& p = m_records[f.c];
        const QString what =
            f.kind == FindingKind::MarriedBefore12
                ? QStringLiteral("before %1 (born %2) was 12").arg(rec(f.c), dateText(p.birth))
                : QStringLiteral("after %1 died on %2").arg(rec(f.c), dateText(p.death));
        return QStringLiteral("The marriage of %1 and %2 starts on %3, %4")
            .arg(rec(f.a), name(f.b), dateText(s->start), what);
    }
    case FindingKind::OlderThan120:
        // The age is the difference of the years: born in 1890 and checked in 2024 gives 134,
        // whatever the day.
        return QStringLiteral("%1, born on %2, has no death date: %3 years old")
            .arg(rec(f.a), dateText(a.birth))
            .arg(m_thisYear - static_cast<int>(a.birth / Years));
    case FindingKind::BornAfterToday:
        return QStringLiteral("%1 was born on %2, a day still to come").arg(rec(f.a), dateText(a.birth));
    }
    return QString();
}

QString FamilyCheck::mendText(const Finding& f) const
{
    switch (f.mend) {
    case Mendable::Yes:
        return QStringLiteral("can be mended");
    case Mendable::NoRoom:
        // The full list is normally that of b, the record to be written. Unlisted siblings need
        // room on both sides, so a is named when its list is full, and b otherwise.
        return QStringLiteral("not mended: %1's list is full")
            .arg(nameOfRecord(
                f.kind == FindingKind::SiblingsUnlisted && m_records[f.a].siblings >= SiblingCapacity ? f.a
                                                                                                      : f.b));
    case Mendable::OtherParentUnknown:
        return QStringLiteral("not mended: the other parent cannot be known");
    case Mendable::No:
        break;
    }
    // A child without parents gets No only from settleParentProposals(), so this reason always
    // fits.
    if (f.kind == FindingKind::ChildWithoutParents)
        return QStringLiteral("not mended: listed by parents of two couples");
    return QString();
}

long long FamilyCheck::rowidToShow(const Finding& f) const
{
    switch (groupOf(f.kind)) {
    case FindingGroup::NoRecord:
    case FindingGroup::SameName:
        // The first reference is the first record naming the missing person, or the first bearer
        // of a shared name.
        return m_records[m_refs[f.b]].rowid;
    case FindingGroup::Alike:
        // The references are names here, so the first one that leads to a record is shown; 0 is
        // returned when none does.
        for (std::uint32_t k = 0; k < f.c; ++k) {
            const std::uint32_t bearer = recordOf(m_refs[f.b + k]);
            if (bearer != NoRecord) return m_records[bearer].rowid;
        }
        return 0;
    default:
        return m_records[f.a].rowid;
    }
}

std::vector<MendStep> FamilyCheck::replacementSteps(const Finding& f) const
{
    NameId kept = NoName;
    for (std::uint32_t k = 0; k < f.c; ++k) {
        // A mendable group has exactly one borne spelling, so this sets kept once. The other
        // spellings are then replaced by it, in steps whose rowid is 0 because they concern a name
        // and not one record.
        if (m_bearers[m_refs[f.b + k]] != 0) kept = m_refs[f.b + k];
    }
    std::vector<MendStep> steps;
    for (std::uint32_t k = 0; k < f.c; ++k) {
        const NameId n = m_refs[f.b + k];
        if (n != kept) steps.push_back({MendStep::Kind::ReplaceName, 0, name(n), name(kept), {}, {}});
    }
    return steps;
}

std::vector<MendStep> FamilyCheck::mendSteps(const Finding& f) const
{
    if (f.mend != Mendable::Yes) return {};
    const Record& a = m_records[f.a];
    switch (f.kind) {
    case FindingKind::ChildWithoutParents: {
        // Yes was given only where the sex is known, so not male means female here, and f.c is the
        // other parent.
        const bool male = a.sex == Male;
        return {{MendStep::Kind::SetParents,
                 m_records[f.b].rowid,
                 male ? name(a.name) : name(f.c),
                 male ? name(f.c) : name(a.name),
                 {},
                 {}}};
    }
    case FindingKind::ParentWithoutChild:
        return {{MendStep::Kind::AddChild, m_records[f.b].rowid, name(a.name), {}, {}, {}}};
    case FindingKind::SpouseOneSided: {
        const Spouse& s = spouses(a)[f.c];
        return {{MendStep::Kind::AddSpouse,
                 m_records[f.b].rowid,
                 name(a.name),
                 {},
                 isoOrNull(s.start),
                 isoOrNull(s.end)}};
    }
    case FindingKind::SiblingOneSided:
        return {{MendStep::Kind::AddSibling, m_records[f.b].rowid, name(a.name), {}, {}, {}}};
    case FindingKind::SiblingsUnlisted:
        // Two steps, since neither record lists the other; each receives the other's name.
        return {{MendStep::Kind::AddSibling, m_records[f.a].rowid, nameOfRecord(f.b), {}, {}, {}},
                {MendStep::Kind::AddSibling, m_records[f.b].rowid, name(a.name), {}, {}, {}}};
    case FindingKind::NamesAlike:
        return replacementSteps(f);
    default:
        return {};
    }
}

std::vector<MendStep> FamilyCheck::allMendSteps(bool replaceNames) const
{
    std::vector<MendStep> steps;
    std::unordered_map<long long, bool> parentsSet;
    for (const Finding& f : m_findings) {
        if (f.mend != Mendable::Yes || (f.kind == FindingKind::NamesAlike && !replaceNames)) continue;
        // Father and mother who both list the child give two findings with the same step, and only
        // the first is used. Disagreeing proposals no longer have Yes at this point, so dropping
        // the second loses nothing.
        if (f.kind == FindingKind::ChildWithoutParents &&
            !parentsSet.emplace(m_records[f.b].rowid, true).second)
            continue;
        for (MendStep& step : mendSteps(f))
            steps.push_back(std::move(step));
    }
    return steps;
}
