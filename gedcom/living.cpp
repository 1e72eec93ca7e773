/*
 * Judges from births, deaths and relatives who may still be alive, and filters the records for an
 * export that keeps such persons private. The LivingRule constructor scans the persons twice,
 * first for their own dates, ids and pointers, then for bounds on births from relatives, and last
 * follows the pointers to find the shared records to hide. PrivateScan and PrivateKept then apply
 * the finished rule as the rows pass through. Persons are matched to their verdicts by position,
 * so every scan must give the same persons in the same order.
 */
#include "living.h"

#include "exporting.h"

#include <algorithm>
#include <limits>

namespace
{

// The bounds on a birth start at this value and are only ever lowered, so it must lie above every
// real year.
constexpr int NoYear = NoDateYear;

bool recorded(const FieldValue& value)
{
    return value && !value->trimmed().isEmpty();
}

bool isFamily(const KeptRecord& kept)
{
    return TagOf(exporting::keptTag(kept.lines)) == Tag::Fam;
}

bool isIndividual(const KeptRecord& kept)
{
    return TagOf(exporting::keptTag(kept.lines)) == Tag::Indi;
}

// The lines a person's death leaves, dated or not.
bool isDeath(const GedcomLine& l)
{
    // A bare DEAT counts as a death, "DEAT N" does not.
    const Tag tag = TagOf(l.tag);
    return (tag == Tag::Deat || tag == Tag::Buri || tag == Tag::Crem) && !SaysNo(l.value);
}

// Records a private export writes whoever points at them: the submitter's and the archives'.
bool writtenAlways(const QString& tag)
{
    const Tag t = TagOf(tag);
    return t == Tag::Head || t == Tag::Subm || t == Tag::Subn || t == Tag::Repo;
}

// The pointers of a kept record's lines, but those to families, which the export writes anew.
QStringList pointersOf(const GedcomRecord& record)
{
    QStringList to;
    for (const GedcomLine& l : record.lines()) {
        if (l.level > 0 && l.pointer && TagOf(l.tag) != Tag::Famc && TagOf(l.tag) != Tag::Fams) to << l.value;
    }
    return to;
}

// What the import wrote into the remark for a date it could not hold ("Born: ABT 1850").
std::optional<QString> remarkDate(const FieldValue& remark, QLatin1StringView label)
{
    // The first line that starts with the label wins. An empty rest is still a value, so a bare
    // "Died: " counts as a recorded death.
    if (!remark) return std::nullopt;
    for (const QStringView line : QStringView(*remark).split(QLatin1Char('\n'))) {
        if (line.startsWith(label)) return line.mid(label.size()).toString();
    }
    return std::nullopt;
}

// The kept lines without the pointers to the records the rule leaves out, with the lines below each.
QString withoutLeftOut(const QString& lines, const LivingRule& rule, bool omit)
{
    // Only a line below the record's own can point; most point at nothing left out, and are not read.
    bool pointsAtLeftOut = false;
    // Starting at the first line break passes over the record's own id. In "1 ASSO @I2@" open is
    // the space and close the second @, so the text between them, "I2", is what the rule is asked
    // about.
    for (qsizetype at = lines.indexOf(QLatin1Char('\n')); at >= 0 && !pointsAtLeftOut;) {
        const qsizetype open = lines.indexOf(QLatin1String(" @"), at);
        if (open < 0) break;
        const qsizetype close = lines.indexOf(QLatin1Char('@'), open + 2);
        if (close < 0) break;
        pointsAtLeftOut = rule.leftOut(lines.mid(open + 2, close - open - 2), omit);
        at = close + 1;
    }
    if (!pointsAtLeftOut) return lines;
    const GedcomRecord record = ReadKept(lines);
    // The same lines count as pointers here as in pointersOf, so what is cut agrees with what
    // hideRecords followed.
    const auto dropped = [&](const GedcomLine& l) {
        return l.level > 0 && l.pointer && TagOf(l.tag) != Tag::Famc && TagOf(l.tag) != Tag::Fams &&
               rule.leftOut(l.value, omit);
    };
    const auto all = record.lines();
    // A FAMC line, or a note that only looks like a pointer, can also bring the scan this far; the
    // text then goes back unchanged.
    if (std::none_of(all.begin(), all.end(), dropped)) return lines;
    return KeptText([&](GedcomWriter& out) {
        for (int i = 0; i < static_cast<int>(all.size()); ++i) {
            if (dropped(record.at(i)))
                i = record.at(i).end - 1;
            else
                WriteLine(out, record.at(i));
        }
    });
}

} // namespace

int LatestYearOf(const QString& gedcomDate)
{
    // A phrase says nothing of the year.
    QString text = gedcomDate.toUpper();
    // Without the cut, "INT 1850 (CENSUS OF 1881)" would give 1881, since the last number is taken
    // as the year.
    if (const qsizetype open = text.indexOf(QLatin1Char('(')); open >= 0) text.truncate(open);
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return NoYear;
    // The exact year does not matter here, only that it is long past and is not mistaken for
    // NoYear.
    if (text.contains(QLatin1String("B.C")) || words.contains(QLatin1String("BCE"))) return -1;
    // Years of other calendars in the common era, as the latest they may be.
    int offset = 0;
    // Hebrew 5610 becomes 1850 and, below, French year 8 becomes 1800: the later of the two common
    // years each of them spans.
    if (text.contains(QLatin1String("HEBREW"))) offset = -3760;
    if (text.contains(QLatin1String("FRENCH"))) offset = 1792;
    if (text.contains(QLatin1String("ROMAN")) || text.contains(QLatin1String("UNKNOWN"))) return NoYear;
    const QString& first = words.first();
    // These have no upper limit, so no latest year. "BET 1840 AND 1850" and "FROM 1840 TO 1850"
    // pass on and give 1850, their last number.
    if (first == QLatin1String("AFT") || (first == QLatin1String("FROM") && !words.contains(QLatin1String("TO"))))
        return NoYear;
    // The year is the last number of a date; of a dual year ("1750/51") the one before the stroke, a
    // year later.
    qsizetype end = text.size();
    while (end > 0 && !text.at(end - 1).isDigit())
        --end;
    qsizetype start = end;
    while (start > 0 && text.at(start - 1).isDigit())
        --start;
    if (start == end) return NoYear;
    // For "1750/51" the digits found so far are "51"; the search runs again from the stroke, finds
    // 1750, and the offset makes it 1751.
    if (start > 0 && text.at(start - 1) == QLatin1Char('/')) {
        end = start - 1;
        start = end;
        while (start > 0 && text.at(start - 1).isDigit())
            --start;
        if (start == end) return NoYear;
        offset += 1;
    }
    bool number = false;
    const int year = QStringView(text).sliced(start, end - start).toInt(&number);
    // A number too large for an int fails to convert and counts as no year.
    return number ? year + offset : NoYear;
}

QString LivingRuleText()
{
    return QStringLiteral(
               "A person may be alive when no death is recorded (a death or burial, dated or not) and the birth "
               "is within the last %1 years; an inexact birth counts by the latest year it allows. Without a "
               "birth, a child's birth (a parent born at least %2 years before the child) or a spouse's birth "
               "(spouses born within %3 years of each other) is used; a person without any of these dates is "
               "taken as possibly alive.")
        .arg(LivingYears)
        .arg(ParentYears)
        .arg(SpouseYears);
}

LivingRule::LivingRule(const RecordScan& scan, const KeptScan& kept, QDate today)
    : m_since(today.year() - LivingYears)
{
    // Both run parallel to m_birth and m_dead: one entry for each person, in the order of the
    // scan.
    std::vector<QStringList> pointers; // of each record's kept lines
    std::vector<QString> xrefs;        // the id an import gave each record, if any
    scan(RecordPart::Name | RecordPart::Events | RecordPart::Kept, [&](const IndividualRecord& r) {
        m_first.insert(r.name, static_cast<int>(m_birth.size()));
        bool dead = recorded(r.deathDay) || recorded(r.deadPlace) || remarkDate(r.remark, QLatin1String("Died: "));
        std::optional<QString> birth = remarkDate(r.remark, QLatin1String("Born: "));
        QString xref;
        QStringList to;
        for (const KeptRecord& k : r.kept) {
            const GedcomRecord lines = ReadKept(k.lines);
            if (lines.lines().empty()) continue;
            if (isFamily(k)) {
                // Family ids are gathered so that leftOut can drop the pointers to them, as
                // families are left out in either mode.
                m_families.insert(lines.at(0).xref);
            } else if (isIndividual(k)) {
                xref = lines.at(0).xref;
                for (const int c : lines.children(0)) {
                    dead = dead || isDeath(lines.at(c));
                    const int date = lines.child(c, TagText(Tag::Date));
                    // A date in the remark goes before the kept lines, and of those the first BIRT
                    // with a DATE counts; later ones are ignored.
                    if (TagOf(lines.at(c).tag) == Tag::Birt && date >= 0 && !birth) birth = lines.at(date).value;
                }
            }
            to << pointersOf(lines);
        }
        const QDate day = r.birthDay ? QDate::fromString(*r.birthDay, Qt::ISODate) : QDate();
        // A valid ISO day wins over the date text; a day that does not parse falls back to that
        // text, and without one the year stays unknown.
        m_birth.push_back(day.isValid() ? day.year() : birth ? LatestYearOf(*birth) : NoYear);
        m_dead.push_back(dead);
        pointers.push_back(std::move(to));
        xrefs.push_back(std::move(xref));
    });
    // Kept apart from m_birth so that a bound is not passed on: birthOf reads recorded births
    // only, and a grandchild's birth does not bound a grandparent whose own child has no date.
    m_latest.assign(m_birth.size(), NoYear);
    const auto bound = [&](int record, long long year) {
        // A relative without a record comes in as -1 and is passed over. The year is a long long
        // so that adding or taking off the margins cannot overflow an int.
        if (record < 0 || year >= NoYear) return;
        int& latest = m_latest[static_cast<size_t>(record)];
        latest = static_cast<int>(std::min<long long>(latest, year));
    };
    int i = 0;
    scan(RecordPart::Name | RecordPart::Parents | RecordPart::Spouses | RecordPart::ChildrenAndSiblings,
         [&](const IndividualRecord& r) {
             // i counts along with the first scan, which must have given this person the same
             // place.
             const int own = m_birth[static_cast<size_t>(i)];
             // A child's birth bounds its parents, whichever side lists the other.
             if (own != NoYear) {
                 for (const FieldValue* parent : {&r.father, &r.mother}) {
                     // The latest year the parent can be born: with a child of 1900, that is 1900
                     // less ParentYears. Of several children the earliest born sets the bound.
                     if (*parent) bound(m_first.value(**parent, -1), static_cast<long long>(own) - ParentYears);
                 }
             }
             for (const QString& child : r.children) {
                 const int born = birthOf(child);
                 if (born != NoYear) bound(i, static_cast<long long>(born) - ParentYears);
             }
             for (const IndividualRecord::Spouse& spouse : r.spouses) {
                 const int born = birthOf(spouse.name);
                 if (born != NoYear) bound(i, static_cast<long long>(born) + SpouseYears);
             }
             ++i;
         });
    // Needs the second scan to be complete, since recordMayBeAlive reads the bounds; hideRecords
    // below relies on them too.
    for (size_t r = 0; r < xrefs.size(); ++r) {
        if (!xrefs[r].isEmpty() && recordMayBeAlive(static_cast<long long>(r))) m_private.insert(xrefs[r]);
    }
    hideRecords(kept, pointers);
}

// A record is written when a person written in full points at it, or a record written does, and nothing
// that a private person or a family points at, directly or through another record.
void LivingRule::hideRecords(const KeptScan& kept, const std::vector<QStringList>& pointers)
{
    QHash<QString, QStringList> targets; // of each kept record
    QSet<QString> records;               // those the rule may leave out
    QStringList seen, open;              // the records reached from the private, and from the written
    if (kept) {
        const KeptRows rows = kept();
        while (const auto row = rows()) {
            const GedcomRecord lines = ReadKept(row->lines);
            if (lines.lines().empty()) continue;
            const GedcomLine& top = lines.at(0);
            // The persons' own are read with them.
            if (TagOf(top.tag) == Tag::Indi) continue;
            if (TagOf(top.tag) == Tag::Fam) {
                m_families.insert(top.xref);
                // A family's pointers count as private even when both partners are long dead.
                seen << pointersOf(lines);
                continue;
            }
            // These records are written in any case, so what they point at starts the written
            // walk. A header has no id: its pointers count, but nothing can point at it.
            if (writtenAlways(top.tag)) open << pointersOf(lines);
            if (top.xref.isEmpty()) continue;
            if (!writtenAlways(top.tag)) records.insert(top.xref);
            targets.insert(top.xref, pointersOf(lines));
        }
    }
    // Each person's pointers start one walk or the other, by whether the person may be alive.
    for (size_t r = 0; r < pointers.size(); ++r)
        (recordMayBeAlive(static_cast<long long>(r)) ? seen : open) << pointers[r];
    QSet<QString> privateOnes;
    // This walk must finish before the next, which stops at whatever it reached. The set of those
    // already met ends circles of records that point at each other.
    while (!seen.isEmpty()) {
        const QString x = seen.takeLast();
        if (privateOnes.contains(x)) continue;
        privateOnes.insert(x);
        seen << targets.value(x);
    }
    QSet<QString> written;
    while (!open.isEmpty()) {
        const QString x = open.takeLast();
        // A source cited by both a living and a dead person is in privateOnes, so it is not
        // written, and the walk does not go on through it.
        if (written.contains(x) || privateOnes.contains(x)) continue;
        written.insert(x);
        open << targets.value(x);
    }
    // A record that nothing points at was reached by neither walk and is hidden as well.
    for (const QString& x : records) {
        if (!written.contains(x)) m_hidden.insert(x);
    }
}

bool LivingRule::leftOut(const QString& xref, bool omit) const
{
    // Outside Omit a private person stays as a bare record with its id, so pointers to it still
    // have a target and are kept.
    return m_hidden.contains(xref) || m_families.contains(xref) || (omit && m_private.contains(xref));
}

int LivingRule::birthOf(const QString& name) const
{
    const int record = m_first.value(name, -1);
    return record < 0 ? NoYear : m_birth[static_cast<size_t>(record)];
}

bool LivingRule::recordMayBeAlive(long long record) const
{
    const auto at = static_cast<size_t>(record);
    if (m_dead[at]) return false;
    // The person's own birth year is used even where a relative would give an earlier bound.
    const int year = m_birth[at] != NoYear ? m_birth[at] : m_latest[at];
    // The limit itself counts as alive: if m_since is 1920, a birth in 1920 may be alive and one
    // in 1919 may not.
    return year == NoYear || year >= m_since;
}

bool LivingRule::nameMayBeAlive(const QString& name) const
{
    const int record = m_first.value(name, -1);
    // A name without a record has no dates to go by, so it is taken as alive.
    return record < 0 || recordMayBeAlive(record);
}

RecordScan PrivateScan(const RecordScan& scan, const LivingRule& rule, LivingPrivacy mode)
{
    // The scan and the rule are held by reference and must outlive the returned function.
    return [&scan, &rule, mode](RecordParts parts, const std::function<void(const IndividualRecord&)>& each) {
        const bool omit = mode == LivingPrivacy::Omit;
        long long at = 0;
        scan(parts, [&](const IndividualRecord& given) {
            // Counts every person, also those omitted, and so must come before the return;
            // otherwise later persons would get the verdict of another.
            const bool alive = rule.recordMayBeAlive(at++);
            if (alive && omit) return;
            IndividualRecord r = given;
            const auto isPrivate = [&](const QString& name) { return rule.nameMayBeAlive(name); };
            std::erase_if(r.kept, isFamily);
            if (alive) {
                for (FieldValue* field : {&r.birthDay, &r.bornPlace, &r.deathDay, &r.deadPlace, &r.remark})
                    field->reset();
                // A sex other than Male or Female would be written as a note.
                if (r.sex && *r.sex != QLatin1String("Male") && *r.sex != QLatin1String("Female")) r.sex.reset();
                // Only the id stays, which what others kept points at.
                std::erase_if(r.kept, [](const KeptRecord& k) { return !isIndividual(k); });
                for (KeptRecord& k : r.kept) {
                    const QString xref = exporting::keptXref(k.lines);
                    // Leaves the single line "0 @I1@ INDI" for a person of id I1 and clears the
                    // other fields except the row's own id. Without an xref the lines become empty
                    // and the record is erased below.
                    k = {xref.isEmpty() ? QString()
                                        : KeptText([&](GedcomWriter& out) { out.record(xref, TagText(Tag::Indi)); }),
                         {}, {}, {}, k.id};
                }
                std::erase_if(r.kept, [](const KeptRecord& k) { return k.lines.isEmpty(); });
            } else {
                for (KeptRecord& k : r.kept)
                    k.lines = withoutLeftOut(k.lines, rule, omit);
            }
            for (IndividualRecord::Spouse& spouse : r.spouses) {
                // The dates of a marriage say something of both partners, so one private partner
                // is enough to drop them.
                if (alive || isPrivate(spouse.name)) {
                    spouse.start.reset();
                    spouse.end.reset();
                }
            }
            // The person here is written in full, but relatives who were omitted must not be named
            // by it. In the other mode their names stay.
            if (omit) {
                for (FieldValue* parent : {&r.father, &r.mother}) {
                    if (*parent && isPrivate(**parent)) parent->reset();
                }
                std::erase_if(r.spouses, [&](const IndividualRecord::Spouse& s) { return isPrivate(s.name); });
                r.children.removeIf(isPrivate);
                r.siblings.removeIf(isPrivate);
            }
            each(r);
        });
    };
}

KeptScan PrivateKept(const KeptScan& kept, const LivingRule& rule, LivingPrivacy mode)
{
    // Each call starts a new pass over the rows. Here too the scan and the rule are held by
    // reference, while the mode is copied.
    return [&kept, &rule, omit = mode == LivingPrivacy::Omit] {
        return KeptRows([rows = kept(), &rule, omit]() {
            for (;;) {
                std::optional<KeptRecord> row = rows();
                if (!row) return row;
                const QString xref = exporting::keptXref(row->lines);
                // A row left out must not end the pass, as an empty result means the end of the
                // rows; the loop goes on to the next one.
                if (isFamily(*row) || (!xref.isEmpty() && rule.leftOut(xref, omit))) continue;
                row->lines = withoutLeftOut(row->lines, rule, omit);
                return row;
            }
        });
    };
}
