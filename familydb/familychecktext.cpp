/*
 * Puts the check's findings into English and turns the mendable ones into steps that change the
 * family file. It only reads what the scan left behind: the records, the name ids, the count of
 * bearers of each name, and m_refs, the shared list in which a finding owns a run. The fields a, b
 * and c of a finding change meaning with its kind, so each switch here must agree with the code
 * that makes the findings. For mending, a finding becomes Change entries that hold indices and
 * ids, and stepOf turns those into texts and rowids; names that are alike skip that stage and
 * become replacement steps directly.
 */
#include "familycheck.h"
#include "familycheckparts.h"

#include "calendar.h"
#include "familyform.h"

#include <algorithm>
#include <unordered_map>

using namespace checkparts;

// Takes the number apart by division: 19500312 / 10000 is the year 1950, 19500312 / 100 % 100 is
// the month 3, and 19500312 % 100 is the day 12. 0 means no date and must become Null before that,
// since it would make an invalid QDate.
FieldValue checkparts::isoOrNull(std::uint32_t date)
{
    if (date == 0) return std::nullopt;
    return IsoDate(QDate(static_cast<int>(date / Years), static_cast<int>(date / 100 % 100),
                         static_cast<int>(date % 100)));
}

// Unlike isoOrNull this has no test for 0, so a caller whose date may be absent tests first, as
// periodText does.
QString checkparts::dateText(std::uint32_t date)
{
    return FormatDate(QDate(static_cast<int>(date / Years), static_cast<int>(date / 100 % 100),
                            static_cast<int>(date % 100)));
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
    case FindingGroup::SoundsAlike:
        return QStringLiteral("Names that sound alike, of people born within two years of one another");
    case FindingGroup::Gaps:
        return QStringLiteral("Death dates to fill in");
    case FindingGroup::Dates:
        // Leaves the switch for the return below it, which gives the function a result on every
        // path. With no default, a compiler that warns about unhandled enum values can point out a
        // group added later.
        break;
    }
    return QStringLiteral("Dates that cannot both be right");
}

// Walks all findings on each call, as no totals are kept.
std::size_t FamilyCheck::count(FindingGroup group) const
{
    return static_cast<std::size_t>(std::count_if(
        m_findings.begin(), m_findings.end(), [&](const Finding& f) { return groupOf(f.kind) == group; }));
}

// The finding owns the run of c entries of m_refs that starts at b: with b = 10 and c = 3, entries
// 10, 11 and 12. Whether they are record indices or name ids is not stored with them, so the
// caller must pass the right value of records for the finding's kind. Bare names are put in
// quotes, which lets blanks at their ends be seen.
QString FamilyCheck::refList(const Finding& finding, bool records) const
{
    QStringList texts;
    for (std::uint32_t k = 0; k < finding.c; ++k) {
        const std::uint32_t ref = m_refs[finding.b + k];
        texts << (records ? nameOfRecord(ref) : QLatin1Char('"') + name(ref) + QLatin1Char('"'));
    }
    return texts.join(QStringLiteral(", "));
}

// A period with one date missing shows a question mark in its place; only a period with neither
// date is worded as having none.
QString FamilyCheck::periodText(const Spouse& s) const
{
    if (!s.start && !s.end) return QStringLiteral("no dates");
    const QString unknown = QStringLiteral("?");
    return (s.start ? dateText(s.start) : unknown) + QStringLiteral(" to ") +
           (s.end ? dateText(s.end) : unknown);
}

// For most kinds f.a is a record index, but for names without a record and for shared names it is
// a name id. The templates fill all their places in one call of arg, because chained calls would
// also replace a %1 that happened to stand inside a person's name.
QString FamilyCheck::text(const Finding& f) const
{
    const auto rec = [&](std::uint32_t record) { return nameOfRecord(record); };
    // Where f.a is a name id it can lie beyond the last record, so record 0 stands in to keep the
    // reference valid. The cases for those kinds must not use a.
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
        // Names are compared by id, which is enough because each distinct text has one id. When
        // the father's id does not match, the record f.b was named as the mother.
        return QStringLiteral("%1 names %2 as %3; %2 does not list %1 as a child")
            .arg(rec(f.a), rec(f.b),
                 a.father == m_records[f.b].name ? QStringLiteral("father") : QStringLiteral("mother"));
    case FindingKind::SpouseOneSided:
        return QStringLiteral("%1 lists %2 as a spouse; %2 does not list %1").arg(rec(f.a), rec(f.b));
    case FindingKind::SpousePeriodsDiffer: {
        // f.c is the place of the entry in a's own spouse list, while the other side's entry is
        // looked up by a's name. spouseEntry returns null when the name is not listed, so this
        // case needs a finding about two records that do list each other.
        const Spouse& mine = spouses(a)[f.c];
        const Spouse* theirs = spouseEntry(m_records[f.b], a.name);
        return QStringLiteral("%1 and %2 list each other as spouses with different periods: %3 and %4")
            .arg(rec(f.a), rec(f.b), periodText(mine), periodText(*theirs));
    }
    case FindingKind::SiblingOneSided:
        return QStringLiteral("%1 lists %2 as a brother or sister; %2 does not list %1")
            .arg(rec(f.a), rec(f.b));
    case FindingKind::SiblingsUnlisted: {
        // The finding's run in m_refs holds the children's records. Two children make one pair, so
        // the sentence needs no count.
        if (f.c == 2)
            return QStringLiteral("%1 and %2, both children of %3 and %4, do not list each other as brothers "
                                  "and sisters")
                .arg(rec(m_refs[f.b]), rec(m_refs[f.b + 1]), name(a.father), name(a.mother));
        int pairs = 0;
        // Only the number of pairs is wanted, so the callback ignores which records they are.
        siblingPairs(m_refs.data() + f.b, f.c, [&](std::uint32_t, std::uint32_t) { ++pairs; });
        QStringList kids;
        // Stops before the last child, who is joined on with "and": of four children, three are
        // separated by commas and the fourth fills %2.
        for (std::uint32_t k = 0; k + 1 < f.c; ++k)
            kids << rec(m_refs[f.b + k]);
        return QStringLiteral("%1 and %2, all children of %3 and %4, do not list each other as brothers and "
                              "sisters (%5 pairs)")
            .arg(kids.join(QStringLiteral(", ")), rec(m_refs[f.b + f.c - 1]), name(a.father), name(a.mother),
                 QString::number(pairs));
    }
    case FindingKind::NamesItself: {
        // Indexed by f.c from 0 for father to 4 for brother or sister; the order must stay that of
        // the code that sets f.c.
        static const char* const as[] = {"names %1 as father", "names %1 as mother", "lists %1 as a spouse",
                                         "lists %1 as a child", "lists %1 as a brother or sister"};
        return QStringLiteral("%1's record ").arg(rec(f.a)) + QString::fromLatin1(as[f.c]).arg(rec(f.a));
    }
    case FindingKind::ParentsOfEachOther:
        return QStringLiteral("%1 and %2 are each recorded as the other's parent").arg(rec(f.a), rec(f.b));
    case FindingKind::ListedTwice: {
        // Here f.c holds a Relation and f.b a name id, not a record, because a name can be listed
        // twice without any record bearing it.
        const auto relation = static_cast<Relation>(f.c);
        const QString as = relation == Relation::Spouses    ? QStringLiteral("a spouse")
                           : relation == Relation::Children ? QStringLiteral("a child")
                                                            : QStringLiteral("a brother or sister");
        return QStringLiteral("%1 lists %2 twice as %3").arg(rec(f.a), name(f.b), as);
    }
    case FindingKind::NameWithoutRecord:
        return QStringLiteral("%1, named by %2").arg(name(f.a), refList(f, true));
    case FindingKind::NamesAlike: {
        // Blanks and letter case never tell two people apart; accents may.
        const QString first = TidyName(name(m_refs[f.b])).toCaseFolded();
        // Comparing each name with the first is enough, since equality carries over to the rest.
        // "ANNA" and "Anna" fold to the same text and are called the same person; "Zoe" and "Zoé"
        // stay different and are only likely one.
        bool sameLetters = true;
        for (std::uint32_t k = 1; k < f.c; ++k)
            sameLetters = sameLetters && TidyName(name(m_refs[f.b + k])).toCaseFolded() == first;
        return QStringLiteral("%1: %2").arg(refList(f, false), sameLetters ? QStringLiteral("the same person")
                                                                           : QStringLiteral("likely one person"));
    }
    case FindingKind::SameName:
        return QStringLiteral("%1 is the name of %2 records; only the first can be reached by name")
            .arg(name(f.a), QString::number(f.c));
    case FindingKind::SoundsAlike: {
        QStringList born;
        for (std::uint32_t k = 0; k < f.c; ++k) {
            const Record& r = m_records[m_refs[f.b + k]];
            // Dividing by Years leaves the year, 1950 for 19500312. soundsAlike passes over
            // records without a birth date, so a year is there to show.
            born << QStringLiteral("%1 (%2)").arg(name(r.name), QString::number(r.birth / Years));
        }
        return born.join(QStringLiteral(", ")) + QStringLiteral(": perhaps one person");
    }
    case FindingKind::DeathBeforeBirth:
        return QStringLiteral("%1 died on %2, before being born on %3")
            .arg(rec(f.a), dateText(a.death), dateText(a.birth));
    case FindingKind::BornBeforeParentWas12:
        // One kind covers two situations. As yyyymmdd numbers sort in time order, a plain
        // comparison tells a child older than the parent from one born while the parent was still
        // under 12.
        if (a.birth < m_records[f.b].birth)
            return QStringLiteral("%1 was born on %2, before the parent %3 was born on %4")
                .arg(rec(f.a), dateText(a.birth), rec(f.b), dateText(m_records[f.b].birth));
        return QStringLiteral("%1 was born on %2, before %3 (born %4) was 12")
            .arg(rec(f.a), dateText(a.birth), rec(f.b), dateText(m_records[f.b].birth));
    case FindingKind::BornAfterFatherDied:
        return QStringLiteral("%1 was born on %2, more than ten months after the father %3 died on %4")
            .arg(rec(f.a), dateText(a.birth), rec(f.b), dateText(m_records[f.b].death));
    case FindingKind::BornAfterMotherDied:
        return QStringLiteral("%1 was born on %2, after the mother %3 died on %4")
            .arg(rec(f.a), dateText(a.birth), rec(f.b), dateText(m_records[f.b].death));
    case FindingKind::MarriedBefore12:
    case FindingKind::MarriedAfterDeath: {
        // f.b is the spouse's name id, looked up in a's list because the spouse need not have a
        // record. f.c is the record whose birth or death the start of the marriage is held
        // against. With a start of 19600101, a birth of 19610101 gives the "was born on" wording
        // and one of 19550101 the "was 12" wording.
        const Spouse* s = spouseEntry(a, f.b);
        const Record& p = m_records[f.c];
        const QString what =
            f.kind == FindingKind::MarriedAfterDeath
                ? QStringLiteral("after %1 died on %2").arg(rec(f.c), dateText(p.death))
            : s->start < p.birth
                ? QStringLiteral("before %1 was born on %2").arg(rec(f.c), dateText(p.birth))
                : QStringLiteral("before %1 (born %2) was 12").arg(rec(f.c), dateText(p.birth));
        return QStringLiteral("The marriage of %1 and %2 starts on %3, %4")
            .arg(rec(f.a), name(f.b), dateText(s->start), what);
    }
    case FindingKind::OlderThan120:
        // The age is the difference of the calendar years alone; month and day play no part.
        return QStringLiteral("%1 was born on %2, %3 years ago, and has no death date")
            .arg(rec(f.a), dateText(a.birth), QString::number(m_thisYear - static_cast<int>(a.birth / Years)));
    case FindingKind::BornAfterToday:
        return QStringLiteral("%1 was born on %2, a day still to come").arg(rec(f.a), dateText(a.birth));
    case FindingKind::DiedAfterToday:
        return QStringLiteral("%1 died on %2, a day still to come").arg(rec(f.a), dateText(a.death));
    }
    // Reached only by a kind that has no case above.
    return QString();
}

// The first name the finding involves that two records bear.
QString FamilyCheck::sharedName(const Finding& f) const
{
    // The order of the names decides which one is reported, as the first shared one wins. This
    // start, and the default case, take f.a and f.b for record indices; a kind where f.b is
    // something else needs its own case, as ListedTwice has.
    std::vector<NameId> names{m_records[f.a].name};
    switch (f.kind) {
    case FindingKind::SiblingsUnlisted:
        names = {m_records[f.a].father, m_records[f.a].mother};
        for (std::uint32_t k = 0; k < f.c; ++k)
            names.push_back(m_records[m_refs[f.b + k]].name);
        break;
    case FindingKind::ListedTwice:
        names = {f.b};
        break;
    case FindingKind::ChildWithoutParents:
        // The lister's spouses are included because one of them may be the other parent, whose
        // name the mend would write.
        names = {m_records[f.b].name, m_records[f.a].name};
        for (int s = 0; s < m_records[f.a].spouses; ++s)
            names.push_back(spouses(m_records[f.a])[s].name);
        break;
    default:
        names.push_back(m_records[f.b].name);
        break;
    }
    for (const NameId n : names) {
        // NoName has to be tested first: it is UINT32_MAX and would index far outside m_bearers.
        // Counts there stop at 2, so more than 1 means shared, not how many records share it.
        if (n != NoName && m_bearers[n] > 1) return name(n);
    }
    return QString();
}

// The record whose list has no room for the mend.
std::uint32_t FamilyCheck::fullRecord(const Finding& f) const
{
    // The other kinds that add to a list add to that of record f.b, as changesOf shows.
    if (f.kind != FindingKind::SiblingsUnlisted) return f.b;
    // Counts how many names each child would gain. A child with two free slots who lacks three
    // siblings is over the limit, although each single addition would still fit.
    std::unordered_map<std::uint32_t, int> missing;
    siblingPairs(m_refs.data() + f.b, f.c, [&](std::uint32_t x, std::uint32_t y) {
        ++missing[x];
        ++missing[y];
    });
    for (std::uint32_t k = 0; k < f.c; ++k) {
        const std::uint32_t r = m_refs[f.b + k];
        if (m_records[r].siblings + missing[r] > SiblingCapacity) return r;
    }
    return f.a;
}

// The value of f.mend gives the reason where it is a specific one. Mendable::No carries none, so
// it drops through to the second switch, which words the reason by the finding's group.
QString FamilyCheck::mendText(const Finding& f) const
{
    const auto notMended = [](const QString& why) { return QStringLiteral("not mended: ") + why; };
    switch (f.mend) {
    case Mendable::Yes:
        return QStringLiteral("can be mended");
    case Mendable::NoRoom:
        return notMended(QStringLiteral("%1's list is full").arg(nameOfRecord(fullRecord(f))));
    case Mendable::SharedName:
        return notMended(QStringLiteral("two records bear the name %1, and which is meant is not certain")
                             .arg(sharedName(f)));
    case Mendable::BlankName:
        return notMended(QStringLiteral("a record without a name cannot be listed"));
    case Mendable::SexUnknown:
        return notMended(
            QStringLiteral("%1's sex is not recorded, so which parent is the father is not certain")
                .arg(nameOfRecord(f.a)));
    case Mendable::SexUnread:
        // f.c is the name id of the other parent. If the lister's own sex can be read, the
        // unreadable one must be the other parent's.
        return notMended(
            QStringLiteral("%1's Sex is neither Male nor Female, so which parent is the father is "
                           "not certain")
                .arg(m_records[f.a].sex == SexUnreadable ? nameOfRecord(f.a) : name(f.c)));
    case Mendable::SameSex:
        return notMended(QStringLiteral("%1 and %2 are recorded with the same sex, so which parent is the "
                                        "father is not certain")
                             .arg(nameOfRecord(f.a), name(f.c)));
    case Mendable::OtherParentUnknown:
        return notMended(
            QStringLiteral("no spouse of %1 lists %2 as a child, so the other parent is not certain")
                .arg(nameOfRecord(f.a), nameOfRecord(f.b)));
    case Mendable::TwoCouples:
        return notMended(QStringLiteral("listed as a child by more records than its two parents"));
    case Mendable::AlikeListedTogether:
        return notMended(
            QStringLiteral("a record lists two of these names, and would list one person twice"));
    case Mendable::AlikeInList:
        if (f.kind == FindingKind::SiblingsUnlisted)
            return notMended(
                QStringLiteral("a list of brothers and sisters holds another form of one of these "
                               "names, and would name one person twice"));
        // The mend would write the name of f.a into the list of f.b, hence the swapped order of
        // the two.
        return notMended(
            QStringLiteral("%1's list holds another form of the name %2, and would name one person "
                           "twice")
                .arg(nameOfRecord(f.b), nameOfRecord(f.a)));
    case Mendable::AlikeBorne:
        return notMended(
            QStringLiteral("which name to keep is not certain: none or more than one is a record's "
                           "name"));
    case Mendable::RepeatDiffers:
        return notMended(QStringLiteral("the two entries have different periods"));
    case Mendable::No:
        break;
    }
    switch (groupOf(f.kind)) {
    case FindingGroup::NoRecord:
        return notMended(QStringLiteral("moving to the name offers to make its record"));
    case FindingGroup::SameName:
        return notMended(QStringLiteral("only you can tell these records apart"));
    case FindingGroup::SoundsAlike:
        return notMended(QStringLiteral("sounding alike does not make them one person"));
    case FindingGroup::Dates:
        return notMended(QStringLiteral("only you can tell which date is wrong"));
    case FindingGroup::Gaps:
        return notMended(QStringLiteral("only you know the date"));
    default:
        return notMended(QStringLiteral("the records disagree, and only you can tell which is right"));
    }
}

// Picks the record to move to. In the first two groups f.a is a name id, so the first record of
// the finding's run is used instead.
long long FamilyCheck::rowidToShow(const Finding& f) const
{
    switch (groupOf(f.kind)) {
    case FindingGroup::NoRecord:
    case FindingGroup::SameName:
        return m_records[m_refs[f.b]].rowid;
    case FindingGroup::Alike:
        // The run holds name ids here, some of which may have no record; the first that has one is
        // shown, and 0 is returned when none has.
        for (std::uint32_t k = 0; k < f.c; ++k) {
            const std::uint32_t bearer = recordOf(m_refs[f.b + k]);
            if (bearer != NoRecord) return m_records[bearer].rowid;
        }
        return 0;
    default:
        return m_records[f.a].rowid;
    }
}

// Needs exactly one of the names to be borne by a record, which is what the AlikeBorne refusal
// stands for; mendSteps lets only findings marked mendable through. With ids 5, 9 and 12 of which
// only 9 is borne, the steps replace 5 by 9 and 12 by 9. The rowid is 0 because a replacement is
// not tied to one record.
std::vector<MendStep> FamilyCheck::replacementSteps(const Finding& f) const
{
    NameId kept = NoName;
    for (std::uint32_t k = 0; k < f.c; ++k) {
        if (m_bearers[m_refs[f.b + k]] != 0) kept = m_refs[f.b + k];
    }
    std::vector<MendStep> steps;
    for (std::uint32_t k = 0; k < f.c; ++k) {
        const NameId n = m_refs[f.b + k];
        if (n != kept) steps.push_back({MendStep::Kind::ReplaceName, 0, name(n), name(kept), {}, {}});
    }
    return steps;
}

// Appends to out without clearing it, so allChanges can gather many findings in one vector. It
// does not look at f.mend; the callers must sort out what cannot be mended.
void FamilyCheck::changesOf(const Finding& f, std::vector<Change>& out) const
{
    const Record& a = m_records[f.a];
    const auto add = [&](std::uint32_t record, MendStep::Kind kind, Relation relation, NameId name) {
        out.push_back({record, kind, relation, name, NoName, 0, 0});
    };
    switch (f.kind) {
    case FindingKind::ChildWithoutParents: {
        const bool male = listerIsFather(f);
        // The first name is the father's and the second the mother's. If Anna lists the child and
        // f.c is Paul, male is false and the pair becomes Paul, Anna.
        out.push_back({f.b, MendStep::Kind::SetParents, Relation::Children, male ? a.name : f.c,
                       male ? f.c : a.name, 0, 0});
        break;
    }
    case FindingKind::ParentWithoutChild:
        add(f.b, MendStep::Kind::AddChild, Relation::Children, a.name);
        break;
    case FindingKind::SpouseOneSided: {
        // The lister's dates go along, so that both sides end up with the same period.
        const Spouse& s = spouses(a)[f.c];
        out.push_back({f.b, MendStep::Kind::AddSpouse, Relation::Spouses, a.name, NoName, s.start, s.end});
        break;
    }
    case FindingKind::SiblingOneSided:
        add(f.b, MendStep::Kind::AddSibling, Relation::Siblings, a.name);
        break;
    case FindingKind::SiblingsUnlisted:
        // Each pair needs two changes, one in either record, or the relation would become
        // one-sided: three pairs give six changes.
        siblingPairs(m_refs.data() + f.b, f.c, [&](std::uint32_t x, std::uint32_t y) {
            add(x, MendStep::Kind::AddSibling, Relation::Siblings, m_records[y].name);
            add(y, MendStep::Kind::AddSibling, Relation::Siblings, m_records[x].name);
        });
        break;
    case FindingKind::ListedTwice:
        add(f.a, MendStep::Kind::DropRepeat, static_cast<Relation>(f.c), f.b);
        break;
    default:
        break;
    }
}

// Record indices and name ids mean something only inside this check, so they become a rowid and
// texts here, and a date of 0 becomes Null. NoName is no id in the table and must not be looked
// up.
MendStep FamilyCheck::stepOf(const Change& c) const
{
    MendStep step{c.kind,
                  m_records[c.record].rowid,
                  name(c.name),
                  c.other == NoName ? QString() : name(c.other),
                  isoOrNull(c.start),
                  isoOrNull(c.end)};
    step.relation = c.relation;
    return step;
}

// A finding that cannot be mended gives no steps, so the result may be empty.
std::vector<MendStep> FamilyCheck::mendSteps(const Finding& f) const
{
    if (f.mend != Mendable::Yes) return {};
    if (f.kind == FindingKind::NamesAlike) return replacementSteps(f);
    std::vector<Change> changes;
    changesOf(f, changes);
    std::vector<MendStep> steps;
    for (const Change& c : changes)
        steps.push_back(stepOf(c));
    return steps;
}

std::vector<FamilyCheck::Change> FamilyCheck::allChanges() const
{
    std::vector<Change> changes;
    // A mend of a large family makes about a change for each mendable finding, some millions.
    changes.reserve(static_cast<std::size_t>(std::count_if(
        m_findings.begin(), m_findings.end(), [](const Finding& f) { return f.mend == Mendable::Yes; })));
    // Both parents may list the same child, which gives two findings that would each set its
    // parents. Only the first is used: when Paul and Anna both list Eva, the second finding for
    // Eva is skipped.
    std::vector<bool> parentsSet(m_records.size(), false);
    for (const Finding& f : m_findings) {
        // Replacing a name is not a change to one record and has no Change form; allMendSteps
        // handles it apart.
        if (f.mend != Mendable::Yes || f.kind == FindingKind::NamesAlike) continue;
        if (f.kind == FindingKind::ChildWithoutParents) {
            if (parentsSet[f.b]) continue;
            parentsSet[f.b] = true;
        }
        changesOf(f, changes);
    }
    return changes;
}

// Gives either name replacements or changes to single records, never both in one result.
std::vector<MendStep> FamilyCheck::allMendSteps(bool replaceNames) const
{
    std::vector<MendStep> steps;
    if (replaceNames) {
        for (const Finding& f : m_findings) {
            if (f.kind == FindingKind::NamesAlike && f.mend == Mendable::Yes) {
                for (MendStep& step : mendSteps(f))
                    steps.push_back(std::move(step));
            }
        }
        // The other changes carry names as they were read, and a replacement could do away with
        // such a text. They are returned only when no name is to be replaced, or when replaceNames
        // is false.
        if (!steps.empty()) return steps;
    }
    const std::vector<Change> changes = allChanges();
    // Exactly one step comes from each change, so this room is enough.
    steps.reserve(changes.size());
    for (const Change& c : changes) {
        MendStep step = stepOf(c);
        // The findings of one record come together, and their steps share its name's text.
        if (!steps.empty() && steps.back().name == step.name) step.name = steps.back().name;
        steps.push_back(std::move(step));
    }
    return steps;
}
