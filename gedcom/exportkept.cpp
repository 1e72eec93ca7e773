#include "exporting.h"

// What an import kept: the ids of its records, which the ids the export makes keep clear of, its records
// in the form of the version written, and its family records, matched with the families the columns give
// and written back with their members.
namespace exporting
{

// The id a kept record names itself by: "0 @ID@ TAG".
QString keptXref(const QString& lines)
{
    if (!lines.startsWith(QLatin1String("0 @"))) return {};
    const qsizetype close = lines.indexOf(QLatin1Char('@'), 3);
    return close < 0 ? QString() : lines.mid(3, close - 3);
}

// The tag of a kept record's level-0 line.
QString keptTag(const QString& lines)
{
    const QString xref = keptXref(lines);
    const qsizetype at = xref.isEmpty() ? 2 : xref.size() + 5;
    return lines.mid(at, lines.indexOf(QLatin1Char('\r'), at) - at).section(QLatin1Char(' '), 0, 0);
}

// The further files of a medium go to records of the medium's id with -M2, -M3 after it, or -M2-1 where
// a kept record holds that id already.
void Exporter::nameFurtherMedia(const QSet<QString>& taken)
{
    for (auto it = m_media.begin(); it != m_media.end(); ++it) {
        for (qsizetype n = 0; n < it->size(); ++n) {
            QString id = QStringLiteral("%1-M%2").arg(it.key(), QString::number(n + 2));
            for (int k = 1; taken.contains(id); ++k)
                id = QStringLiteral("%1-M%2-%3").arg(it.key(), QString::number(n + 2), QString::number(k));
            (*it)[n] = id;
        }
    }
}

// Generated ids are I<n> and F<n>, with -<k> after them where a kept record holds that id.
void Exporter::noteKeptId(const QString& xref)
{
    if (xref.size() < 2 || (xref[0] != QLatin1Char('I') && xref[0] != QLatin1Char('F')) || !xref[1].isDigit())
        return;
    bool number = false;
    const int n = xref.mid(1).toInt(&number);
    if (number && QString::number(n) == xref.mid(1))
        m_keptNumbers[xref[0] == QLatin1Char('F')].push_back(n);
    else
        m_oddIds.insert(xref);
}

bool Exporter::takenId(const QString& id) const
{
    bool number = false;
    const int n = id.mid(1).toInt(&number);
    if (!number) return m_oddIds.contains(id);
    const std::vector<int>& numbers = m_keptNumbers[id[0] == QLatin1Char('F')];
    return std::binary_search(numbers.begin(), numbers.end(), n);
}

// "I" or "F" and the number, made without a pattern: an export makes millions of them.
QString generatedId(QChar kind, int number)
{
    char16_t digits[12];
    int count = 0;
    for (unsigned n = static_cast<unsigned>(number); count == 0 || n > 0; n /= 10)
        digits[count++] = static_cast<char16_t>(u'0' + n % 10);
    QString id(count + 1, Qt::Uninitialized);
    QChar* at = id.data();
    *at++ = kind;
    while (count > 0)
        *at++ = QChar(digits[--count]);
    return id;
}

// A generated id that no kept record holds.
QString Exporter::freeId(QChar kind, int number) const
{
    const QString id = generatedId(kind, number);
    const std::vector<int>& numbers = m_keptNumbers[kind == QLatin1Char('F')];
    if (!std::binary_search(numbers.begin(), numbers.end(), number)) return id;
    QString free;
    for (int n = 1; free.isEmpty() || takenId(free); ++n)
        free = QStringLiteral("%1-%2").arg(id, QString::number(n));
    return free;
}

std::optional<QString> Exporter::keptXrefOf(int record) const
{
    const auto it = std::lower_bound(m_keptXrefAt.begin(), m_keptXrefAt.end(), record,
                                     [](const KeptId& k, int r) { return k.record < r; });
    if (it == m_keptXrefAt.end() || it->record != record) return std::nullopt;
    const int end = it + 1 == m_keptXrefAt.end() ? static_cast<int>(m_keptXrefs.size()) : (it + 1)->at;
    return QString::fromUtf8(m_keptXrefs.constData() + it->at, end - it->at);
}

QString Exporter::xrefOfPerson(int p) const
{
    if (const auto kept = keptXrefOf(p)) return *kept;
    return freeId(QLatin1Char('I'), p + 1);
}

QString Exporter::xrefOfFamily(int f) const
{
    const int kept = m_families[static_cast<size_t>(f)].kept;
    return kept == NoOne ? freeId(QLatin1Char('F'), f + 1) : m_keptFamilyIds[static_cast<size_t>(kept)];
}

std::optional<Exporter::MadeId> Exporter::madeId(char kind, int index) const
{
    if (kind == 'I' ? keptXrefOf(index).has_value() : m_families[static_cast<size_t>(index)].kept != NoOne)
        return std::nullopt;
    const std::vector<int>& numbers = m_keptNumbers[kind == 'F'];
    if (std::binary_search(numbers.begin(), numbers.end(), index + 1)) return std::nullopt;
    MadeId id;
    id.text[0] = kind;
    id.size = std::to_chars(id.text + 1, std::end(id.text), index + 1).ptr - id.text;
    return id;
}

void Exporter::writeRecordOf(GedcomWriter& out, char kind, int index, QStringView tag) const
{
    if (const auto id = madeId(kind, index))
        out.madeRecord(id->view(), tag);
    else
        out.record(kind == 'I' ? xrefOfPerson(index) : xrefOfFamily(index), tag.toString());
}

void Exporter::writePointerTo(GedcomWriter& out, int level, QStringView tag, char kind, int index) const
{
    if (const auto id = madeId(kind, index))
        out.madePointer(level, tag, id->view());
    else
        out.pointer(level, tag.toString(), kind == 'I' ? xrefOfPerson(index) : xrefOfFamily(index));
}

// The person a kept pointer names: a kept id, or the id the export gives a record of its own.
int Exporter::personOfXref(const QString& xref) const
{
    if (const auto it = m_byXref.constFind(xref); it != m_byXref.cend() && *it != NoOne) return *it;
    bool number = false;
    const int p = xref.startsWith(QLatin1Char('I')) ? xref.mid(1).toInt(&number) - 1 : NoOne;
    return number && p >= 0 && p < m_names.size() && !keptXrefOf(p) ? p : NoOne;
}

GedcomRecord Exporter::keptRecord(const QString& lines, int owner)
{
    GedcomRecord record = ReadKept(lines);
    const auto named = [](const GedcomLine& head) {
        return head.xref.isEmpty() ? head.tag : QStringLiteral("@%1@ %2").arg(head.xref, head.tag);
    };
    // The conversion may leave out the record itself: it is then named as it was kept.
    const QString kept = record.lines().empty() ? QString() : named(record.at(0));
    QStringList left;
    if (is70()) {
        if (!m_to70) m_to70 = std::make_unique<Gedcom70>([this](const QString& xref) { return recordTag70(xref); });
        m_to70->convert(record, left);
    } else if (m_from70 && !record.lines().empty() && record.at(0).tag.startsWith(QLatin1Char('_')) &&
               !m_restore.contains(record.at(0).tag)) {
        // Readers of 5.5.1 take no record of a tag of its own; one that a 5.5.1 file held goes back as it was.
        left << QStringLiteral("the record has no GEDCOM 5.5.1 form; left out");
        record.at(0).tag.clear();
    } else {
        To551(record, left, m_restore);
        InlineAgain(record, m_inline);
        Media551(record, m_media, left);
    }
    for (const QString& what : left) {
        if (owner != NoOne)
            notCarried(owner, what);
        else
            m_report.notCarried.push_back(
                {0, (record.lines().empty() || record.at(0).tag.isEmpty() ? kept : named(record.at(0))) +
                        QStringLiteral(": ") + what});
    }
    return record;
}


// The records that the children of the kept families name, found in one pass over the kept ids.
void Exporter::resolveKeptChildren()
{
    if (m_byXref.isEmpty()) return;
    for (size_t k = 0; k < m_keptXrefAt.size(); ++k) {
        const int end =
            k + 1 == m_keptXrefAt.size() ? static_cast<int>(m_keptXrefs.size()) : m_keptXrefAt[k + 1].at;
        const auto it = m_byXref.find(
            QString::fromUtf8(m_keptXrefs.constData() + m_keptXrefAt[k].at, end - m_keptXrefAt[k].at));
        if (it != m_byXref.end() && *it == NoOne) *it = m_keptXrefAt[k].record;
    }
    for (KeptFamily& family : m_keptFamilies) {
        for (const QString& xref : family.childIds) {
            if (const int child = personOfXref(xref); child != NoOne) family.children.push_back(child);
        }
        family.childIds.clear();
    }
}

void Exporter::readKeptFamilies(std::span<const KeptRecord> keptRecords, int r)
{
    for (const KeptRecord& kept : keptRecords) {
        if (TagOf(keptTag(kept.lines)) != Tag::Fam) continue;
        const GedcomRecord lines = ReadKept(kept.lines);
        KeptFamily family{r, kept.id, lines.at(0).xref, kept.partner, 0, {}, {}};
        for (const int c : lines.children(0)) {
            const GedcomLine& l = lines.at(c);
            const Tag tag = TagOf(l.tag);
            if (tag == Tag::Husb && !family.role) family.role = 'H';
            if (tag == Tag::Wife && !family.role) family.role = 'W';
            // Partners are found by their ids too, to write them as the record has them.
            if ((tag == Tag::Husb || tag == Tag::Wife) && l.pointer &&
                !m_byXref.contains(l.value))
                m_byXref.insert(l.value, NoOne);
            if (tag == Tag::Chil && l.pointer) {
                family.childIds << l.value;
                m_byXref.insert(l.value, NoOne);
            }
        }
        m_keptFamilies.push_back(std::move(family));
    }
}

void Exporter::moveChildren(int from, int to, const std::vector<int>& children)
{
    std::vector<int>& mine = m_families[static_cast<size_t>(from)].children;
    for (const int child : children) {
        const auto it = std::find(mine.begin(), mine.end(), child);
        if (it == mine.end()) continue;
        mine.erase(it);
        if (const auto large = m_largeFamilies.find(from); large != m_largeFamilies.end())
            large->remove(child);
        if (isRecord(child) && m_parentsFamily[static_cast<size_t>(child)] == from)
            m_parentsFamily[static_cast<size_t>(child)] = to;
        addChild(to, child);
    }
}

// A couple that neither partner's spouse slots hold, both being full: an import kept it with the family
// record only, since the columns had no room for it on either side.
bool Exporter::beyondBothSlots(int a, int b) const
{
    const int capacity = SpouseSlots.capacity();
    return isRecord(a) && isRecord(b) && m_spouses.size(a) == capacity && m_spouses.size(b) == capacity &&
           m_spouses.indexOf(b, a) < 0;
}

// Each kept family goes to the family the columns give for its partners, or its brothers and sisters
// without parents; a second one of the same partners, or of one partner alone, becomes a family of its
// own with its own children. One whose partner is no longer a spouse goes with that spouse.
void Exporter::claimKeptFamilies()
{
    for (const KeptFamily& kept : m_keptFamilies) {
        int f = NoOne;
        if (!kept.role) {
            f = m_noParents.value(kept.with, NoOne);
            if (f == NoOne) {
                f = static_cast<int>(m_families.size());
                m_families.emplace_back();
                m_noParents.insert(kept.with, f);
                addChild(f, kept.with);
            }
        } else if (!kept.partner) {
            f = coupleFamily(kept.with, NoOne, false);
            Family& fam = m_families[static_cast<size_t>(f)];
            if (!fam.rolesFromParents) {
                fam.husband = kept.role == 'H' ? kept.with : NoOne;
                fam.wife = kept.role == 'H' ? NoOne : kept.with;
            }
        } else {
            const int partner = m_names.find(*kept.partner);
            if (partner != NoOne && m_spouses.indexOf(kept.with, partner) >= 0) {
                f = m_couples.value(qMakePair(std::min(kept.with, partner), std::max(kept.with, partner)),
                                    NoOne);
            } else if (partner != NoOne && beyondBothSlots(kept.with, partner)) {
                // The couple is only in the remarks of both, and this record carries it back.
                f = coupleFamily(kept.with, partner, false);
                Family& fam = m_families[static_cast<size_t>(f)];
                if (!fam.rolesFromParents) {
                    fam.husband = kept.role == 'H' ? kept.with : partner;
                    fam.wife = kept.role == 'H' ? partner : kept.with;
                }
            }
            if (f == NoOne) {
                notCarried(kept.with, QStringLiteral("the family @%1@ kept from the GEDCOM import, with its "
                                                     "marriage, was left out: %2 is no longer a spouse")
                                          .arg(kept.xref, *kept.partner));
                m_familyOfKept.insert(kept.id, NoOne);
                continue;
            }
        }
        if (m_families[static_cast<size_t>(f)].kept != NoOne) {
            const Family& taken = m_families[static_cast<size_t>(f)];
            Family second;
            second.husband = taken.husband;
            second.wife = taken.wife;
            second.rolesFromParents = taken.rolesFromParents;
            m_families.push_back(std::move(second));
            const int g = static_cast<int>(m_families.size()) - 1;
            moveChildren(f, g, kept.children);
            f = g;
        }
        m_families[static_cast<size_t>(f)].kept = static_cast<int>(m_keptFamilyIds.size());
        m_keptFamilyIds.push_back(kept.xref);
        m_familyOfKept.insert(kept.id, f);
        // A child whose Father and Mother name another family is this family's child beyond the limits.
        for (const int child : kept.children) {
            const int first = isRecord(child) ? m_parentsFamily[static_cast<size_t>(child)] : NoOne;
            if (first != NoOne && first != f) addChild(f, child);
        }
    }
    m_keptFamilies = {};
}

// The kept record with the partners the columns give in the place of its first member, the children in
// the place of its first child, and the marriage
// dates of the spouses' periods where a couple has them.
void Exporter::writeKeptFamily(GedcomWriter& out, int f, const GedcomRecord& kept) const
{
    const Family& fam = m_families[static_cast<size_t>(f)];
    out.record(xrefOfFamily(f), TagText(Tag::Fam));
    const bool couple = fam.husband != NoOne && fam.wife != NoOne;
    const auto start = fam.start ? ParseDate(*fam.start) : std::nullopt;
    const auto end = fam.end ? ParseDate(*fam.end) : std::nullopt;
    bool partners = false, children = false, married = false, ended = false;
    for (const int c : kept.children(0)) {
        const Tag tag = TagOf(kept.at(c).tag);
        const bool child = tag == Tag::Chil;
        if (child || tag == Tag::Husb || tag == Tag::Wife) {
            if (!partners) writePartners(out, fam, &kept);
            if (child && !children) writeChildren(out, fam, &kept);
            partners = true;
            children = children || child;
        } else if (tag == Tag::Marr && !married) {
            married = true;
            writeKeptEvent(out, kept, c, start, couple, std::nullopt);
        } else if (IsMarriageEnd(kept, c) && !ended) {
            ended = true;
            writeKeptEvent(out, kept, c, end, couple, std::nullopt);
        } else {
            WriteSubtree(out, kept, c);
        }
    }
    if (!partners) writePartners(out, fam, &kept);
    if (!children) writeChildren(out, fam, &kept);
    if (!married && start && couple) writeMarriage(out, *start);
    if (!ended && end && couple) writeMarriageEnd(out, *end);
}

} // namespace exporting
