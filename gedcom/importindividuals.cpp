/*
 * Turns INDI records into family file records in two rounds, matching people by their place among
 * the INDI records. In the first, linkPerson gathers name, sex, birth year and family pointers,
 * and setName packs the names into one shared byte buffer. giveNames then settles the final names,
 * which has to come before the first record is built, since parents, spouses and children are
 * written by name. In the second, build fills a Building step by step: what fits goes into
 * columns, the rest into remark lines and the report, and plainIndividual decides whether the
 * record's own lines are kept as well.
 */
#include "importing.h"

// Each individual: what the first reading keeps of it, the names that tell individuals apart, and its
// record with its own lines, its parents, spouses, children and brothers and sisters.
namespace importing
{

// ---- The first reading ---------------------------------------------------------------------------

QString Importer::linkPerson(const GedcomRecord& r, int pi)
{
    // The name is returned rather than stored, because readLinks must first know whether the id
    // has to be stored beside it. The reference stays good through addLink, which grows m_links
    // and not m_people.
    Person& p = m_people[static_cast<size_t>(pi)];
    QString personName;
    bool born = false;
    for (const int c : r.children(0)) {
        switch (TagOf(r.at(c).tag)) {
        case Tag::Name:
            // The first NAME that yields text wins; readNotesAndEvents follows the same rule, so
            // that it treats only the later ones as further names.
            if (personName.isEmpty()) personName = PersonalName(r, c);
            break;
        case Tag::Sex:
            // A later SEX line overrides an earlier one, even with a value that is no letter.
            // buildSex also goes by the last line, so the two readings agree.
            p.sex = sexLetter(r.at(c).value);
            break;
        case Tag::Birt:
            // Only the first BIRT counts, dated or not, as in the second reading.
            if (born) break;
            born = true;
            // The cap makes the year fit a short: 40000 is held as 9999.
            if (const int date = r.child(c, TagText(Tag::Date)); date >= 0)
                p.birthYear = static_cast<short>(std::min(YearOfGedcomDate(r.at(date).value), 9999));
            break;
        case Tag::Famc:
            addLink(r, c, Link::Famc, pi);
            break;
        case Tag::Fams:
            addLink(r, c, Link::Fams, pi);
            break;
        default:
            break;
        }
    }
    return personName;
}

// Appends the name and then the id to m_names; the person holds only where the name starts and its
// size, so the id is found right behind it. The caller sets xrefSize. Renaming appends both again
// and leaves the old bytes unused. The xref view must not point into m_names, since the first
// append may move the buffer.
void Importer::setName(Person& p, const QString& name, QByteArrayView xref)
{
    const QByteArray utf8 = name.toUtf8();
    p.nameAt = m_names.size();
    p.nameSize = static_cast<int>(utf8.size());
    m_names += utf8;
    m_names += xref;
}

// Looks the name up in m_taken, a hash table of indices into m_people with linear probing: from
// the hashed slot it walks on, wrapping round, until the name or an empty slot turns up. The bytes
// are compared, so names that differ in case are different names. The mask needs a table size that
// is a power of two, so this can be asked only while giveNames holds the table.
bool Importer::taken(QByteArrayView utf8) const
{
    static const QByteArray unknown = UnknownPartner.toUtf8();
    if (utf8 == unknown) return true;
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
    // At least twice as many slots as people, rounded up to a power of two: 3 people get 8 slots,
    // 5 get 16. Each person takes one slot, so an empty one is always left to end a probe.
    m_taken.assign(std::bit_ceil(2 * m_people.size() + 2), NoOne);
    // Does not look for duplicates: the name must have been found free before. Only the index is
    // stored, and taken() reads the name back through the person, so the person must already hold
    // its final name.
    const auto take = [&](QByteArrayView utf8, int pi) {
        const size_t mask = m_taken.size() - 1;
        size_t at = qHash(utf8) & mask;
        while (m_taken[at] != NoOne)
            at = (at + 1) & mask;
        m_taken[at] = pi;
    };
    // File order decides who keeps a name: the first to bear it does, and a later one is renamed
    // even if the name it clashes with was itself made here.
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
            const QString year = QString::number(p.birthYear);
            // Three people named Ann Lee, all born in 1850, the last with id I5, become "Ann Lee",
            // "Ann Lee (1850)" and "Ann Lee (I5)".
            if (p.birthYear > 0 && !taken(QStringLiteral("%1 (%2)").arg(base, year)))
                given = QStringLiteral("%1 (%2)").arg(base, year);
            else
                given = QStringLiteral("%1 (%2)").arg(base, fileId);
            // Runs only if the form with the id is taken too, and then tries "Ann Lee (I5 2)",
            // "Ann Lee (I5 3)" and so on until one is free.
            for (int n = 2; taken(given); ++n)
                given = QStringLiteral("%1 (%2 %3)").arg(base, fileId, QString::number(n));
            m_report.renamed.push_back({p.line, QStringLiteral("%1 becomes %2").arg(base, given)});
        }
        if (given != name(pi)) {
            // The id has to be written again because it is looked for right behind the name. An id
            // that follows from the index is not stored at all. fileId is a copy, so it outlives a
            // move of the buffer.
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
    // An exact day goes into the column. Other date text leaves the column empty and becomes a
    // remark line such as "Born: ABT 1850", with an entry in the report. The label is a callable
    // so that its text is built only in that case.
    if (date.day) return IsoDate(*date.day);
    if (!date.text) return {};
    const QString text = label();
    remark << text + QStringLiteral(": ") + *date.text;
    m_report.inexact.push_back({date.line, QStringLiteral("%1: %2: %3").arg(owner, text, *date.text)});
    return {};
}

// Keeps the names at the front, so the order of the list decides who stays. With a capacity of 3,
// the names A to E give back A, B and C, and the remark gets "Further spouses: D, E".
QStringList Importer::withinLimit(int p, const QStringList& names, int capacity, const QString& what,
                                  QStringList& remark)
{
    if (names.size() <= capacity) return names;
    const QStringList rest = names.mid(capacity);
    remark << QStringLiteral("Further %1: %2").arg(what, rest.join(QStringLiteral(", ")));
    m_report.overLimit.push_back(
        {m_people[static_cast<size_t>(p)].line, QStringLiteral("%1 has %2 %3; %4 kept in the remark: %5")
                                                    .arg(name(p), QString::number(names.size()), what,
                                                         QString::number(rest.size()),
                                                         rest.join(QStringLiteral(", ")))});
    return names.mid(0, capacity);
}

// The column is filled only from a SEX of M or F. Another value, unless empty or U, becomes a
// remark line, while a "Sex: " note is only reported, since readNotesAndEvents has already put it
// among the notes.
void Importer::buildSex(const GedcomRecord& r, const QString& name, Building& b)
{
    QString sexNote;
    int sexAt = -1, sexNoteLine = 0;
    for (const int c : r.children(0)) {
        const GedcomLine& l = r.at(c);
        if (IsTag<Tag::Sex>(l.tag)) {
            sexAt = c;
        } else if (IsTag<Tag::Note>(l.tag) && !l.pointer &&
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
    static const QString path = TagText(Tag::Indi) + QLatin1Char('.');
    static const QString namePath = path + TagText(Tag::Name) + QLatin1Char('.');
    std::optional<Event> birth, death;
    bool named = false;
    // In this loop "continue" means the line is dealt with, while "break" leaves only the switch
    // and ends at the skip() below. A new case must choose between them, or its lines are reported
    // as skipped or lost without a word.
    for (const int c : r.children(0)) {
        const GedcomLine& l = r.at(c);
        switch (TagOf(l.tag)) {
        case Tag::Name:
            if (!named && isLeaf(r, c)) {
                // An empty NAME leaves named false, so the next one still counts as the record's
                // name and not as a further one.
                named = HasName(l.value); // the record's name, which the links already gave it
            } else {
                const QString other = PersonalName(r, c);
                if (named && !other.isEmpty()) b.added << QStringLiteral("Also known as: ") + other;
                named = named || !other.isEmpty();
            }
            for (const int part : r.children(c)) {
                if (!IsNamePiece(r.at(part).tag)) skip(r, part, namePath);
            }
            continue;
        case Tag::Birt:
            // A second BIRT, like a second DEAT, goes to skip(); only the first fills the columns.
            if (birth) break;
            birth = event(r, c, path, true);
            continue;
        case Tag::Deat:
            if (death) break;
            death = event(r, c, path, true);
            continue;
        case Tag::Snote:
            if (!l.pointer) break;
            [[fallthrough]];
        case Tag::Note: {
            std::optional<QString> note = l.value;
            if (l.pointer && l.value == QLatin1String("VOID")) {
                note.reset();
            } else if (l.pointer) {
                // The first reading has collected all note records, so a pointer works even if its
                // note stands later in the file.
                const auto it = m_notes.constFind(l.value);
                note = it == m_notes.cend() ? std::nullopt : std::optional(*it);
                if (!note)
                    readPast(Fault::DanglingPointer, l.line,
                             QStringLiteral("%1 @%2@").arg(TagText(Tag::Note), l.value));
            }
            if (note && !QStringView(*note).trimmed().isEmpty()) b.notes << *note;
            continue;
        }
        case Tag::Sex:  // read by buildSex
        case Tag::Famc: // and these by the links
        case Tag::Fams:
            continue;
        default:
            break;
        }
        skip(r, c, path);
    }
    // dated() hands on a pointer to the event's own text, so birth and death must live until
    // dateField returns.
    b.record.birthDay = dateField(dated(birth), name, [] { return QStringLiteral("Born"); }, b.added);
    if (birth && birth->place) b.record.bornPlace = birth->place;
    b.record.deathDay = dateField(dated(death), name, [] { return QStringLiteral("Died"); }, b.added);
    if (death && death->place) b.record.deadPlace = death->place;
}

// Father and Mother come from the first family the person is a child of, brothers and sisters too; a
// family's children past the limit are reported once for the family, not in every child's remark.
void Importer::buildParents(int index, Building& b)
{
    // The first family counts as first even if it names no parents: it still gives the brothers
    // and sisters, and the parents of a later family go only to the remark.
    bool first = true;
    for (const int* fi = m_famc.begin(index); fi != m_famc.end(index); ++fi) {
        const FamilyRecord& f = m_families[static_cast<size_t>(*fi)];
        const bool parents = f.husband != NoOne || f.wife != NoOne;
        if (!first) {
            if (!parents) continue;
            // Only the parents the family names: a family of one parent has no "Unknown" beside it here.
            const QString both = f.husband != NoOne && f.wife != NoOne
                                     ? QStringLiteral("%1 and %2").arg(name(f.husband), name(f.wife))
                                     : name(f.husband != NoOne ? f.husband : f.wife);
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
        // The person is not its own sibling, hence the one more: with a limit of 3, four children
        // leave each with 3 siblings and nothing is dropped, while five are reported.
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

// Walks the person's families in the order joinFamilies gave them. spouses and periods grow
// together, entry for entry, which the cut to the limit at the end relies on.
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
    // Only an upper bound for the reservation: a child found in two of the families is counted
    // twice here but listed once.
    qsizetype childCount = 0;
    for (const int* fi = m_fams.begin(index); fi != m_fams.end(index); ++fi)
        childCount += m_children.size(*fi);
    children.reserve(childCount);
    for (const int* fi = m_fams.begin(index); fi != m_fams.end(index); ++fi) {
        const FamilyRecord& f = m_families[static_cast<size_t>(*fi)];
        const int partner = f.husband == index ? f.wife : f.husband;
        // A family may name one person as both partners; that is no spouse, though its children
        // still count.
        if (partner != NoOne && partner != index) {
            const QString partnerName = name(partner);
            const auto ended = [&] { return QStringLiteral("Marriage to %1 ended").arg(partnerName); };
            spouses << partnerName;
            // The braces fix the order of the two calls, so a remark line on the marriage comes
            // before the one on its end.
            periods.push_back(
                {partnerName,
                 dateField(
                     familyDate(f.marriage), own, [&] { return QStringLiteral("Married ") + partnerName; },
                     b.added),
                 dateField(familyDate(f.ended), own, ended, b.added)});
            // A divorce without a date has no end date to hold, but it is said in the remark.
            if (f.ended != NoOne && !m_events[static_cast<size_t>(f.ended)].dated()) b.added << ended();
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
    // withinLimit keeps the front of the list, so cutting periods to the same length drops the
    // same spouses.
    periods.resize(static_cast<size_t>(kept.size()));
    b.record.spouses = std::move(periods);
    b.record.children = withinLimit(index, children, MaxChildren, QStringLiteral("children"), b.added);
}

// The index must be the record's place among the INDI records, as counted in the first reading.
// The name is set first because buildCouples reads it from the record, and the order of the calls
// is the order of the added remark lines.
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
            // This also drops repeats among the added lines: two undated divorces from the same
            // partner give "Marriage to Ann ended" once.
            noteLines.insert(line);
        }
    }
    if (!b.notes.isEmpty() || !added.isEmpty()) b.record.remark = (b.notes + added).join(QLatin1Char('\n'));
    // The test looks at b.added, not at the shortened list: a record with a line the notes already
    // held is still kept.
    if (!plainIndividual(r, index, b)) {
        b.record.kept.push_back(
            {keptIndividual(r, index), {}, b.record.remark, added.join(QLatin1Char('\n'))});
    }
    // A member of a local is not moved on return by itself; without the move the whole record
    // would be copied.
    return std::move(b.record);
}

// A record the export gives back from the columns alone: its own id and only what the columns hold, as
// the export writes it.
bool Importer::plainIndividual(const GedcomRecord& r, int index, const Building& b) const
{
    // An added line means the columns could not hold something, and several notes are joined in
    // one remark, where their borders are lost.
    if (!b.added.isEmpty() || b.notes.size() > 1 || !ownId(index)) return false;
    bool named = false, sexed = false, born = false, died = false, noted = false;
    for (const int c : r.children(0)) {
        const GedcomLine& l = r.at(c);
        const bool leaf = isLeaf(r, c);
        // Points to the flag of a tag that may stand only once; it stays null for FAMC and FAMS,
        // which may repeat.
        bool* once = nullptr;
        switch (const Tag tag = TagOf(l.tag)) {
        case Tag::Name:
            // A NAME without parts gives a name without slashes.
            if (!leaf || !IsWrittenName(l.value)) return false;
            once = &named;
            break;
        case Tag::Sex:
            // Stricter than sexLetter, which also takes "m" or " F ": such a value would not come
            // back as it was written.
            if (!leaf || (l.value != QLatin1String("M") && l.value != QLatin1String("F") &&
                          l.value != QLatin1String("U")))
                return false;
            once = &sexed;
            break;
        case Tag::Birt:
        case Tag::Deat:
            if (!isPlainEvent(r, c, true)) return false;
            once = tag == Tag::Birt ? &born : &died;
            break;
        case Tag::Note:
            // A note starting with "Sex: " has a meaning of its own to buildSex, so it does not
            // count as a plain remark.
            if (!leaf || l.pointer || QStringView(l.value).trimmed().isEmpty() ||
                l.value.startsWith(QLatin1String("Sex: ")))
                return false;
            once = &noted;
            break;
        case Tag::Famc:
        case Tag::Fams:
            if (!leaf) return false;
            break;
        default:
            return false;
        }
        if (once && *once) return false;
        if (once) *once = true;
    }
    // Sex, events and note may be absent, but a record without a NAME is kept, since its name was
    // made up by giveNames.
    return named;
}

} // namespace importing
