#include "exporting.h"

// The export's passes over the family file: names and kept ids, then the writing, in the order of
// the kept records, with the parts written on other threads.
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

void Exporter::readRecords()
{
    const RecordParts parts = EveryPart & ~RecordParts(RecordPart::Events);
    m_scan(parts, [&](const IndividualRecord& r) {
        // The record's own name first, so that a record that names itself finds itself.
        m_names.add(r.name);
        m_father.push_back(parentCode(r.father));
        m_mother.push_back(parentCode(r.mother));
        const QString sex = r.sex.value_or(QString());
        m_sex.push_back(sex == QLatin1String("Male") ? 'M' : sex == QLatin1String("Female") ? 'F' : 0);
        for (const KeptRecord& kept : r.kept) {
            const QString xref = keptXref(kept.lines);
            if (xref.isEmpty() || TagOf(keptTag(kept.lines)) != Tag::Indi) continue;
            m_keptXrefAt.push_back({m_recordCount, static_cast<int>(m_keptXrefs.size())});
            m_keptXrefs += xref.toUtf8();
            break;
        }
        readRelatives(r);
        readKeptFamilies(r, m_recordCount);
        ++m_recordCount;
    });
    // A parent whose record comes after the child's is known now.
    for (std::vector<int>* codes : {&m_father, &m_mother}) {
        for (int& code : *codes) {
            if (code < NoOne) {
                if (const int p = m_names.find(m_laterNames.at(-2 - code)); p != NoOne) code = p;
            }
        }
    }
    if (m_keptRows) {
        const KeptRows rows = m_keptRows();
        QSet<QString> mediaLike; // kept ids of the form of those nameFurtherMedia makes
        QSet<QString> submitterLike;
        while (const auto kept = rows()) {
            const QString xref = keptXref(kept->lines);
            noteKeptId(xref);
            const QString tag = m_restore.value(keptTag(kept->lines), keptTag(kept->lines));
            const Tag id = TagOf(tag);
            if (!is70() && xref.contains(QLatin1String("-M"))) mediaLike.insert(xref);
            if (xref.startsWith(QLatin1String("U1"))) submitterLike.insert(xref);
            if (!is70() && tag == QLatin1String("OBJE")) {
                if (const qsizetype files = kept->lines.count(QLatin1String("\r\n1 FILE ")); files > 1)
                    m_media.insert(xref, QStringList(files - 1));
            }
            // A header kept from a 7.0 export names the tags its extension lines were; one of a 7.0 file
            // says so.
            if (id == Tag::Head) {
                const GedcomRecord head = ReadKept(kept->lines);
                if (!is70()) m_restore = RestoredTags(head);
                const int version = head.child(0, TagText(Tag::Gedc));
                const int number = version < 0 ? -1 : head.child(version, TagText(Tag::Vers));
                m_from70 = number >= 0 && head.at(number).value.startsWith(QLatin1Char('7'));
            }
            if (is70() && !xref.isEmpty())
                m_keptTags.insert(xref, id == Tag::Note ? TagText(Tag::Snote) : tag);
            if (!is70() && m_restore.contains(InlineTag) && kept->lines.contains(QLatin1String("\r\n1 _INLINE "))) {
                GedcomRecord made = ReadKept(kept->lines);
                QStringList left;
                To551(made, left, m_restore);
                m_inline.insert(xref, std::move(made));
            }
            if (id == Tag::Note || id == Tag::Snote)
                m_noteTexts.insert(xref, ReadKept(kept->lines).at(0).value);
            else if (id == Tag::Subm || id == Tag::Subn)
                m_keptHeadTargets.insert(xref);
        }
        nameFurtherMedia(mediaLike);
        // The export's own submitter keeps clear of the kept ids.
        for (int k = 1; submitterLike.contains(m_ownSubmitter); ++k)
            m_ownSubmitter = QStringLiteral("U1-%1").arg(k);
    }
    for (std::vector<int>& numbers : m_keptNumbers)
        std::sort(numbers.begin(), numbers.end());
    m_parentsFamily.assign(static_cast<size_t>(m_recordCount), NoOne);
}

// The further files of a medium go to records of the medium's id with -M2, -M3 after it, or -M2-1 where
// a kept record holds that id already.
void Exporter::nameFurtherMedia(const QSet<QString>& taken)
{
    for (auto it = m_media.begin(); it != m_media.end(); ++it) {
        for (qsizetype n = 0; n < it->size(); ++n) {
            QString id = QStringLiteral("%1-M%2").arg(it.key()).arg(n + 2);
            for (int k = 1; taken.contains(id); ++k)
                id = QStringLiteral("%1-M%2-%3").arg(it.key()).arg(n + 2).arg(k);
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
        free = QStringLiteral("%1-%2").arg(id).arg(n);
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

// A family without a partner goes back among the others where its children stand in the record's list
// of children, so that a second import lists them in the same order.
void Exporter::placeFamiliesWithoutPartner(int p, std::vector<int>::iterator first,
                                           std::vector<int>::iterator last) const
{
    const auto partnerless = [&](int f) {
        const Family& fam = m_families[static_cast<size_t>(f)];
        return (fam.husband == p ? fam.wife : fam.husband) == NoOne;
    };
    const auto alone = std::find_if(first, last, partnerless);
    if (alone == first || alone == last) return;
    const auto childRank = [&](int f) {
        qsizetype lowest = std::numeric_limits<qsizetype>::max();
        for (const int child : m_families[static_cast<size_t>(f)].children) {
            if (const qsizetype i = m_children.indexOf(p, child); i >= 0) lowest = std::min(lowest, i);
        }
        return lowest;
    };
    std::vector<int> partnered(first, alone), without(alone, last);
    std::stable_sort(without.begin(), without.end(), [&](int a, int b) { return childRank(a) < childRank(b); });
    // Merged by children's places: a partnered family keeps its place among the partnered ones.
    std::vector<int> merged;
    size_t w = 0;
    for (const int g : partnered) {
        const qsizetype rank = childRank(g);
        while (w < without.size() && rank != std::numeric_limits<qsizetype>::max() &&
               childRank(without[w]) < rank)
            merged.push_back(without[w++]);
        merged.push_back(g);
    }
    merged.insert(merged.end(), without.begin() + static_cast<qsizetype>(w), without.end());
    std::copy(merged.begin(), merged.end(), first);
}

QStringList Exporter::madeExtensions() const
{
    Gedcom70 scan([this](const QString& xref) { return recordTag70(xref); });
    const KeptRows rows = m_keptRows ? m_keptRows() : KeptRows([] { return std::optional<KeptRecord>(); });
    QStringList left;
    // Records of tags of their own that a 5.5.1 file held, which a 5.5.1 export of this one gives back.
    QSet<QString> records;
    while (const auto kept = rows()) {
        GedcomRecord record = ReadKept(kept->lines);
        if (!m_from70 && !record.lines().empty() && record.at(0).tag.startsWith(QLatin1Char('_')))
            records.insert(record.at(0).tag);
        scan.convert(record, left);
        left.clear();
    }
    QStringList tags;
    for (auto it = scan.made().cbegin(); it != scan.made().cend(); ++it)
        tags << it.key() + QLatin1Char(' ') + Former551 + it.value();
    for (const QString& tag : records) {
        if (!scan.made().contains(tag)) tags << tag + QLatin1Char(' ') + Former551 + tag;
    }
    tags.sort();
    return tags;
}

void Exporter::writeHeader(GedcomWriter& out, QDate today, const QString& submitter, const QStringList& schema) const
{
    out.text(0, TagText(Tag::Head));
    if (is70()) {
        out.text(1, TagText(Tag::Gedc));
        out.text(2, TagText(Tag::Vers), QStringLiteral("7.0"));
    }
    out.text(1, TagText(Tag::Sour), QStringLiteral("QUENDRY"));
    out.text(2, TagText(Tag::Vers), QStringLiteral(QUENDRY_VERSION));
    out.text(2, TagText(Tag::Name), QStringLiteral("Quendry"));
    out.text(1, TagText(Tag::Date), GedcomDate(today));
    out.pointer(1, TagText(Tag::Subm), submitter);
    if (is70()) {
        if (!schema.isEmpty()) out.text(1, TagText(Tag::Schma));
        for (const QString& tag : schema)
            out.text(2, TagText(Tag::SchemaTag), tag);
        return;
    }
    out.text(1, TagText(Tag::Gedc));
    out.text(2, TagText(Tag::Vers), QStringLiteral("5.5.1"));
    out.text(2, TagText(Tag::Form), QStringLiteral("LINEAGE-LINKED"));
    out.text(1, TagText(Tag::Char), QStringLiteral("UTF-8"));
}

// Kept records by their ids, then the ids the export gives records and families of its own.
QString Exporter::recordTag70(const QString& xref) const
{
    if (const auto it = m_keptTags.constFind(xref); it != m_keptTags.cend()) return *it;
    if (xref == m_ownSubmitter) return TagText(Tag::Subm);
    if (personOfXref(xref) != NoOne) return TagText(Tag::Indi);
    bool number = false;
    const int f = xref.startsWith(QLatin1Char('F')) ? xref.mid(1).toInt(&number) - 1 : NoOne;
    if (number && f >= 0 && f < static_cast<int>(m_families.size()) && xrefOfFamily(f) == xref)
        return TagText(Tag::Fam);
    return {};
}

// Each person's families as child and as partner: the parents' family first, spouses in the order of
// the record's list, a family without a partner after them.
void Exporter::write(QIODevice& device, QDate today, Progress* progress)
{
    const int people = m_names.size();
    ListsByOwner famc = ListsOf(people, [&](const auto& add) {
        for (int f = 0; f < static_cast<int>(m_families.size()); ++f) {
            for (const int child : m_families[static_cast<size_t>(f)].children)
                add(child, f);
        }
    });
    ListsByOwner fams = ListsOf(people, [&](const auto& add) {
        for (int f = 0; f < static_cast<int>(m_families.size()); ++f) {
            for (const int partner :
                 {m_families[static_cast<size_t>(f)].husband, m_families[static_cast<size_t>(f)].wife}) {
                if (partner != NoOne) add(partner, f);
            }
        }
    });
    for (int p = 0; p < people; ++p) {
        auto rank = [&](int f) -> qsizetype {
            const Family& fam = m_families[static_cast<size_t>(f)];
            const int partner = fam.husband == p ? fam.wife : fam.husband;
            if (partner == NoOne) return WithoutPartner;
            if (isRecord(p)) {
                if (const qsizetype i = m_spouses.indexOf(p, partner); i >= 0) return i;
            }
            return NotListed;
        };
        const auto first = fams.items.begin() + fams.start[static_cast<size_t>(p)];
        const auto last = fams.items.begin() + fams.start[static_cast<size_t>(p) + 1];
        std::stable_sort(first, last, [&](int a, int b) { return rank(a) < rank(b); });
        if (isRecord(p) && last - first > 1) placeFamiliesWithoutPartner(p, first, last);
        if (isRecord(p) && m_parentsFamily[static_cast<size_t>(p)] != NoOne)
            std::stable_partition(famc.items.begin() + famc.start[static_cast<size_t>(p)],
                                  famc.items.begin() + famc.start[static_cast<size_t>(p) + 1],
                                  [&](int f) { return f == m_parentsFamily[static_cast<size_t>(p)]; });
    }

    // The header kept from an import comes first of the kept records: the form of the places, the
    // copyright, the file's note and the submitter, who then stands in the header in the export's place.
    const KeptRows rows = m_keptRows ? m_keptRows() : KeptRows([] { return std::optional<KeptRecord>(); });
    std::optional<KeptRecord> next = rows();
    GedcomRecord head;
    if (next && TagOf(keptTag(next->lines)) == Tag::Head) {
        head = keptRecord(next->lines, NoOne);
        next = rows();
    }
    // The extension tags the header documents: those a 7.0 file defined, and those the export makes.
    QStringList schema;
    if (is70()) {
        if (const int kept = head.lines().empty() ? -1 : head.child(0, TagText(Tag::Schma)); kept >= 0) {
            for (const int c : head.children(kept))
                schema << head.at(c).value;
            head.at(kept).tag.clear();
        }
        for (const QString& tag : madeExtensions()) {
            const QString name = tag.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ');
            if (std::none_of(schema.begin(), schema.end(), [&](const QString& t) { return t.startsWith(name); }))
                schema << tag;
        }
    }
    QString submitter = m_ownSubmitter;
    bool ownSubmitter = true; // the header names the export's own submitter
    std::vector<int> headLines;
    if (head.lines().size() > 0) {
        for (const int c : head.children(0)) {
            const GedcomLine& l = head.at(c);
            const Tag tag = TagOf(l.tag);
            if (tag == Tag::Gedc) continue; // the export's own version
            const bool submitterLine = tag == Tag::Subm;
            if (submitterLine || tag == Tag::Subn) {
                // Only once, and only to a record kept beside.
                if (!l.pointer || !m_keptHeadTargets.contains(l.value) || (submitterLine && !ownSubmitter)) continue;
                if (submitterLine) {
                    submitter = l.value;
                    ownSubmitter = false;
                    continue;
                }
            }
            headLines.push_back(c);
        }
    }
    GedcomWriter out(device, m_options.version);
    writeHeader(out, today, submitter, schema);
    for (const int c : headLines)
        WriteSubtree(out, head, c);
    if (ownSubmitter) {
        out.record(m_ownSubmitter, TagText(Tag::Subm));
        out.text(1, TagText(Tag::Name), ExportSubmitterName);
    }

    const ProgressStep step(progress, QStringLiteral("Writing GEDCOM"), people);
    // The kept records go out in the order they were kept, so that importing the export keeps them in
    // that order again: the others of them (families, sources, notes) between the individuals' own.
    auto writeKeptBefore = [&](long long id) {
        for (; next && next->id < id; next = rows()) {
            const Tag tag = TagOf(keptTag(next->lines));
            if (tag == Tag::Indi || tag == Tag::Head) continue;
            if (m_inline.contains(keptXref(next->lines))) continue; // written inline where it is named
            const auto family = m_familyOfKept.constFind(next->id);
            if (const auto media = m_media.constFind(keptXref(next->lines)); media != m_media.cend()) {
                for (const GedcomRecord& each : OneFileEach(keptRecord(next->lines, NoOne), *media))
                    WriteSubtree(out, each, 0);
            } else if (family == m_familyOfKept.cend()) {
                WriteSubtree(out, keptRecord(next->lines, NoOne), 0);
                if (tag == Tag::Fam) ++m_keptFamiliesAlone;
            } else if (*family != NoOne) {
                writeKeptFamily(out, *family, keptRecord(next->lines, NoOne));
            }
        }
    };
    // Individuals without a kept record of their own, the persons only a relation names and the families
    // the import did not keep are written a batch at a time on other threads; what was kept goes out
    // here, in its place among them.
    OrderedTasks<WrittenPart> parts;
    const auto handOn = [&](WrittenPart&& part) {
        out.lines(part.lines);
        for (ReportItem& item : part.said)
            m_report.notCarried.push_back(std::move(item));
    };
    const auto addPart = [&](auto write) {
        if (parts.full()) handOn(parts.take());
        parts.add([write = std::move(write), version = m_options.version] { return FormatPart(version, write); });
    };
    const auto finishParts = [&] {
        while (!parts.empty())
            handOn(parts.take());
    };
    std::vector<std::pair<int, IndividualRecord>> batch;
    const auto writeBatch = [&] {
        if (batch.empty()) return;
        addPart([this, &famc, &fams, records = std::move(batch)](GedcomWriter& part, Said& said) {
            for (const auto& [person, record] : records)
                writeIndividual(part, person, &record, famc, fams, said);
        });
        batch.clear();
    };
    int p = 0;
    // The name and the links come from the earlier passes.
    m_scan(RecordPart::Sex | RecordPart::Events | RecordPart::Kept, [&](const IndividualRecord& record) {
        const auto own = std::find_if(record.kept.begin(), record.kept.end(), [](const KeptRecord& kept) {
            return TagOf(keptTag(kept.lines)) == Tag::Indi;
        });
        if (own == record.kept.end()) {
            batch.emplace_back(p, record);
            if (batch.size() == BatchSize) writeBatch();
        } else {
            writeBatch();
            finishParts();
            writeKeptBefore(own->id);
            // What the conversion of the kept record leaves out is said first, then what its writing does.
            const GedcomRecord lines = keptRecord(own->lines, p);
            Said said;
            // A 7.0 export leaves out a kept record of nothing but its id; the columns give the rest.
            if (lines.lines().empty())
                writeIndividual(out, p, &record, famc, fams, said);
            else
                writeKeptIndividual(out, p, record, *own, lines, famc, fams, said);
            for (ReportItem& item : said)
                m_report.notCarried.push_back(std::move(item));
        }
        Advance(progress, ++p);
    });
    writeBatch();
    finishParts();
    writeKeptBefore(std::numeric_limits<long long>::max());
    for (; p < people; p = std::min(people, p + BatchSize)) {
        addPart([this, &famc, &fams, first = p, last = std::min(people, p + BatchSize)](GedcomWriter& part,
                                                                                         Said& said) {
            for (int q = first; q < last; ++q)
                writeIndividual(part, q, nullptr, famc, fams, said);
        });
        Advance(progress, std::min(people, p + BatchSize));
    }
    const int families = static_cast<int>(m_families.size());
    for (int f = 0; f < families; f += BatchSize) {
        addPart([this, first = f, last = std::min(families, f + BatchSize)](GedcomWriter& part, Said&) {
            for (int g = first; g < last; ++g) {
                if (m_families[static_cast<size_t>(g)].kept == NoOne) writeFamily(part, g);
            }
        });
    }
    finishParts();
    if (m_to70) {
        for (const GedcomRecord& added : m_to70->added())
            WriteSubtree(out, added, 0);
    }
    out.text(0, TagText(Tag::Trlr));
    out.flush();

    m_report.individuals = people;
    m_report.relativesOnly = people - m_recordCount;
    m_report.families = static_cast<long long>(m_families.size()) + m_keptFamiliesAlone;
}

} // namespace exporting

using exporting::Exporter;

Report ExportGedcom(const RecordScan& scan, const KeptScan& keptRows, QIODevice& out, Progress* progress,
                    QDate today, Report report, const ExportOptions& options)
{
    // The passes before the writing read the whole file too: they are told as one step of unknown size,
    // through which the work can be cancelled as well.
    bool reading = true;
    long long read = 0;
    const RecordScan told = [&](RecordParts parts, const std::function<void(const IndividualRecord&)>& each) {
        if (!reading) return scan(parts, each);
        scan(parts, [&](const IndividualRecord& r) {
            each(r);
            Advance(progress, ++read);
        });
    };
    std::optional<ProgressStep> step;
    step.emplace(progress, QStringLiteral("Reading the family file"), 0);
    // In a private mode the export sees the records as the rule leaves them.
    std::optional<LivingRule> living;
    RecordScan records = told;
    KeptScan kept = keptRows;
    if (options.living != LivingPrivacy::Include) {
        living.emplace(told, keptRows, today);
        records = PrivateScan(told, *living, options.living);
        kept = PrivateKept(keptRows, *living, options.living);
        long long alive = 0;
        for (long long r = 0; r < living->records(); ++r)
            alive += living->recordMayBeAlive(r);
        report.living = alive;
        report.privacy = options.living;
        report.keptLeftOut = living->recordsLeftOut();
    }
    Exporter exporter(records, kept, report, options, living ? &*living : nullptr);
    exporter.readRecords();
    exporter.buildFamilies();
    step.reset();
    reading = false;
    exporter.write(out, today, progress);
    return report;
}
