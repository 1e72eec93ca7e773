#include "exporting.h"

// The export's passes over the family file: names and kept ids, then the writing, in the order of
// the kept records, with the parts written on other threads; and the header.
namespace exporting
{

void Exporter::readRecords()
{
    m_links([&](const RecordLinks& r) {
        hashNames(r);
        // The record's own name first, so that a record that names itself finds itself.
        m_names.add(m_hashed.front());
        m_father.push_back(parentCode(m_hashedFather));
        m_mother.push_back(parentCode(m_hashedMother));
        const QByteArrayView sex = r.sex.value_or(QByteArrayView());
        m_sex.push_back(sex == QByteArrayView("Male") ? 'M' : sex == QByteArrayView("Female") ? 'F' : 0);
        for (const KeptRecord& kept : r.kept) {
            const QString xref = keptXref(kept.lines);
            if (xref.isEmpty() || TagOf(keptTag(kept.lines)) != Tag::Indi) continue;
            m_keptXrefAt.push_back({m_recordCount, static_cast<int>(m_keptXrefs.size())});
            m_keptXrefs += xref.toUtf8();
            break;
        }
        readRelatives(r);
        readKeptFamilies(r.kept, m_recordCount);
        ++m_recordCount;
    });
    // A parent whose record comes after the child's is known now.
    for (std::vector<int>* codes : {&m_father, &m_mother}) {
        for (int& code : *codes) {
            if (code < NoOne) {
                if (const int p = m_names.find(m_laterNames.utf8(-2 - code)); p != NoOne) code = p;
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
            if (!is70() && id == Tag::Obje) {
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
    FieldsCopy batch;
    const auto writeBatch = [&] {
        if (batch.empty()) return;
        addPart([this, &famc, &fams, records = std::exchange(batch, {})](GedcomWriter& part, Said& said) {
            for (std::size_t i = 0; i < records.size(); ++i) {
                const RecordFields record = records.at(i);
                writeIndividual(part, records.person(i), &record, famc, fams, said);
            }
        });
    };
    int p = 0;
    // The name and the links come from the earlier passes.
    m_fields([&](const RecordFields& fields) {
        const auto own = std::find_if(fields.kept.begin(), fields.kept.end(), [](const KeptRecord& kept) {
            return TagOf(keptTag(kept.lines)) == Tag::Indi;
        });
        if (own == fields.kept.end()) {
            batch.add(p, fields);
            if (batch.size() == BatchSize) writeBatch();
        } else {
            const IndividualRecord record = RecordOf(fields);
            writeBatch();
            finishParts();
            writeKeptBefore(own->id);
            // What the conversion of the kept record leaves out is said first, then what its writing does.
            const GedcomRecord lines = keptRecord(own->lines, p);
            Said said;
            // A 7.0 export leaves out a kept record of nothing but its id; the columns give the rest.
            if (lines.lines().empty())
                writeIndividual(out, p, &fields, famc, fams, said);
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
    // The records the 7.0 form made (inline sources and media) follow the kept ones, where an import of
    // this file keeps them, so that exporting that import writes them in the same place.
    if (m_to70) {
        for (const GedcomRecord& added : m_to70->added())
            WriteSubtree(out, added, 0);
    }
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
    out.text(0, TagText(Tag::Trlr));
    out.flush();

    m_report.individuals = people;
    m_report.relativesOnly = people - m_recordCount;
    m_report.families = static_cast<long long>(m_families.size()) + m_keptFamiliesAlone;
}

} // namespace exporting

using exporting::Exporter;

namespace
{

// The records' links and own fields, from the file where it gives them (and the export sees every record
// as it is), else from the records themselves.
Report exportGedcom(const RecordScan& scan, const LinksScan& fileLinks, const FieldsScan& fileFields,
                    const KeptScan& keptRows, QIODevice& out, Progress* progress, QDate today, Report report,
                    const ExportOptions& options)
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
    LinksScan links;
    FieldsScan fields;
    if (fileLinks && !living) {
        links = [&](const std::function<void(const RecordLinks&)>& each) {
            fileLinks([&](const RecordLinks& r) {
                each(r);
                Advance(progress, ++read);
            });
        };
        fields = fileFields;
    } else {
        fields = [&](const std::function<void(const RecordFields&)>& each) {
            std::vector<QByteArray> texts;
            RecordFields r;
            records(RecordPart::Sex | RecordPart::Events | RecordPart::Kept, [&](const IndividualRecord& record) {
                FieldsOf(record, texts, r);
                each(r);
            });
        };
        links = [&](const std::function<void(const RecordLinks&)>& each) {
            std::vector<QByteArray> texts;
            RecordLinks r;
            records(EveryPart & ~RecordParts(RecordPart::Events), [&](const IndividualRecord& record) {
                LinksOf(record, texts, r);
                each(r);
            });
        };
    }
    Exporter exporter(links, fields, kept, report, options, living ? &*living : nullptr);
    exporter.readRecords();
    exporter.buildFamilies();
    step.reset();
    reading = false;
    exporter.write(out, today, progress);
    return report;
}

} // namespace

Report ExportGedcom(const RecordScan& scan, const KeptScan& keptRows, QIODevice& out, Progress* progress,
                    QDate today, Report report, const ExportOptions& options)
{
    return exportGedcom(scan, {}, {}, keptRows, out, progress, today, std::move(report), options);
}

Report ExportGedcom(const FamilyFileReader& reader, QIODevice& out, Progress* progress, QDate today, Report report,
                    const ExportOptions& options)
{
    return exportGedcom([&](RecordParts parts, const auto& each) { reader.scan(each, parts); },
                        [&](const auto& each) { reader.scanLinks(each); },
                        [&](const auto& each) { reader.scanFields(each); }, [&] { return reader.keptRows(); }, out,
                        progress, today, std::move(report), options);
}
