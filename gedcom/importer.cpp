#include "importing.h"

#include "gedcom7date.h"

// The import's two readings of the file: the first keeps what links need, the second builds each record
// and hands it on with what is kept of the families and the file's other records.
namespace importing
{

Dated dated(const std::optional<Event>& e)
{
    if (!e || e->date.isEmpty()) return {};
    const auto day = ExactGedcomDate(e->date);
    return {day, day ? nullptr : &e->date, e->line};
}

bool isLeaf(const GedcomRecord& record, int i)
{
    return record.at(i).end == i + 1;
}

// A date as the export writes one, so that writing it from the column gives it back unchanged.
bool isWrittenDate(const GedcomRecord& record, int i)
{
    return isLeaf(record, i) && IsWrittenGedcomDate(record.at(i).value);
}

// An event the export writes from the columns as it stands: a date as it writes one, a place, nothing more.
bool isPlainEvent(const GedcomRecord& record, int i, bool withPlace)
{
    if (!record.at(i).value.isEmpty() || isLeaf(record, i)) return false;
    bool dated = false, placed = false;
    for (const int c : record.children(i)) {
        const GedcomLine& l = record.at(c);
        if (IsTag<Tag::Date>(l.tag) && !dated && isWrittenDate(record, c)) {
            dated = true;
        } else if (withPlace && IsTag<Tag::Plac>(l.tag) && !placed && isLeaf(record, c) &&
                   !l.value.isEmpty() && IsSimplified(l.value)) {
            placed = true;
        } else {
            return false;
        }
    }
    return true;
}

// The letter of a SEX value, M or F, else 0.
char sexLetter(const QString& value)
{
    const QStringView v = QStringView(value).trimmed();
    if (v.size() != 1) return 0;
    const char16_t u = v[0].unicode();
    return u == u'M' || u == u'm' ? 'M' : u == u'F' || u == u'f' ? 'F' : 0;
}

// The id is the one the export gives the individual of this index: I and its number.
bool isOwnId(const QString& xref, int index)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, index + 1).ptr;
    return xref.size() == 1 + (end - digits) && xref.front() == QLatin1Char('I') &&
           QStringView(xref).sliced(1) == QLatin1String(digits, end);
}

// The submitter an export names when the family has none of its own, which an import does not keep.
bool isExportSubmitter(const GedcomRecord& r)
{
    return IsTag<Tag::Subm>(r.at(0).tag) && r.lines().size() == 2 && IsTag<Tag::Name>(r.at(1).tag) &&
           r.at(1).value == ExportSubmitterName;
}

bool isMember(Tag tag)
{
    return tag == Tag::Husb || tag == Tag::Wife || tag == Tag::Chil;
}

// ---- The first reading ---------------------------------------------------------------------------

QString Importer::define(const GedcomRecord& r, Kind kind, int index)
{
    const GedcomLine& head = r.at(0);
    if (head.xref.isEmpty()) return {};
    if (IdTable::Target& target = m_ids[m_ids.number(head.xref)]; target.kind == Kind::None) {
        target = IdTable::Target::of(kind, index, head.line);
        return head.xref;
    }
    QString xref = head.xref;
    {
        const int first = lineOf(m_ids[m_ids.number(xref)]);
        xref = QStringLiteral("%1-%2").arg(head.xref, QString::number(head.line));
        for (int n = 2; m_ids.defined(xref); ++n)
            xref = QStringLiteral("%1-%2-%3").arg(head.xref, QString::number(head.line), QString::number(n));
        readPast(Fault::DuplicateId, head.line,
                 QStringLiteral("@%1@ is already the id of line %2; this %3 record is kept as @%4@")
                     .arg(head.xref, QString::number(first), head.tag, xref));
    }
    m_ids[m_ids.number(xref)] = IdTable::Target::of(kind, index, head.line);
    return xref;
}

void Importer::addLink(const GedcomRecord& r, int i, Link::Tag tag, int from)
{
    const GedcomLine& l = r.at(i);
    // 7.0 points to @VOID@ for someone not known: no link, and no fault.
    if (l.pointer && l.value == QLatin1String("VOID")) return;
    if (!l.pointer) {
        readPast(Fault::NotPointer, l.line, QStringLiteral("%1 %2").arg(l.tag, l.value));
        return;
    }
    m_links.push_back({m_ids.number(l.value), l.line, from, static_cast<unsigned>(tag),
                       static_cast<unsigned>(l.end > i + 1)});
}

Event Importer::event(const GedcomRecord& r, int i, const QString& path, bool withPlace)
{
    Event e;
    e.line = r.at(i).line;
    bool dated = false;
    for (const int c : r.children(i)) {
        const GedcomLine& l = r.at(c);
        if (IsTag<Tag::Date>(l.tag) && !dated) {
            e.date = Simplified(l.value);
            // A 7.0 export keeps the text a date was made of as its phrase: the remark shows that text again.
            for (const int below : r.children(c)) {
                const Phrased made{e.date, Simplified(r.at(below).value)};
                if (IsTag<Tag::Phrase>(r.at(below).tag) && Date551(made) == made.phrase) e.date = made.phrase;
            }
            e.line = l.line;
            dated = !e.date.isEmpty();
        } else if (withPlace && IsTag<Tag::Plac>(l.tag) && !e.place) {
            e.place = Simplified(l.value);
        } else if (!IsTag<Tag::Type>(l.tag)) {
            skip(r, c, path + r.at(i).tag + QLatin1Char('.'));
        }
    }
    return e;
}

void Importer::readLinks(Progress* progress)
{
    GedcomReader reader(m_in);
    const ProgressStep step(progress, QStringLiteral("Reading GEDCOM"), m_in.size() - m_start);
    long long records = 0;
    while (const GedcomRecord* r = reader.next()) {
        const Tag tag = TagOf(r->at(0).tag);
        if (tag == Tag::Indi) {
            const int pi = static_cast<int>(m_people.size());
            m_people.push_back({});
            Person& p = m_people.back();
            p.line = r->at(0).line;
            const QString xref = define(*r, Kind::Person, pi);
            const QString personName = linkPerson(*r, pi);
            if (isOwnId(xref, pi)) {
                setName(p, personName, {});
            } else {
                const QByteArray utf8 = xref.toUtf8();
                p.xrefSize = static_cast<int>(utf8.size());
                setName(p, personName, utf8);
            }
        } else if (tag == Tag::Fam) {
            const int fi = static_cast<int>(m_families.size());
            m_families.push_back({});
            m_families.back().line = r->at(0).line;
            if (const QString xref = define(*r, Kind::Family, fi); xref != r->at(0).xref)
                m_familyIds.insert(fi, xref);
            readFamily(*r, fi);
        } else if (tag == Tag::Note || tag == Tag::Snote) {
            if (const QString id = define(*r, Kind::Note, 0); !id.isEmpty())
                m_notes.insert(id, r->at(0).value);
        } else {
            define(*r, Kind::Other, 0);
            if (isExportSubmitter(*r))
                m_exportSubmitter = r->at(0).xref;
            else if (tag != Tag::Head)
                skip(*r, 0, {});
        }
        if (progress && ++records % 1024 == 0) progress->advance(reader.position() - m_start);
    }
    m_report.version = reader.version();
    for (const int conc : reader.concLines())
        readPast(Fault::Conc, conc, QStringLiteral("CONC, joined to the line before"));
    if (!reader.unknownCharset().isEmpty())
        m_report.notCarried.push_back({reader.charLine() > 0 ? reader.charLine() : 1,
                                       QStringLiteral("character set %1 is not known here; read as %2")
                                           .arg(reader.unknownCharset(), reader.charset())});
    for (const int bad : reader.badLines())
        readPast(Fault::BadBytes, bad,
                 QStringLiteral("a byte that is no character in %1").arg(reader.charset()));
}

// The second reading writes each record as it comes, and what is kept of the family records and the
// file's other records beside them. A family kept with an individual not yet written waits for it.
void Importer::buildRecords(const std::function<void(IndividualRecord&&)>& sink, const KeptSink& keptSink,
                            Progress* progress)
{
    if (!m_in.seek(m_start)) throw GedcomError(1, QStringLiteral("the file cannot be read a second time"));
    GedcomReader reader(m_in);
    const ProgressStep step(progress, QStringLiteral("Writing the family file"),
                            static_cast<long long>(m_people.size()));
    QHash<long long, std::vector<KeptRecord>> waiting;
    int pi = 0, fi = 0;
    for (;;) {
        // A family whose record is not kept gave all it has the first time: its lines are passed over.
        if (fi < static_cast<int>(m_families.size()) && !m_families[static_cast<size_t>(fi)].keep &&
            reader.skip(Tag::Fam)) {
            ++fi;
            continue;
        }
        const GedcomRecord* r = reader.next();
        if (!r) break;
        const Tag tag = TagOf(r->at(0).tag);
        if (tag == Tag::Indi) {
            IndividualRecord record = build(*r, pi);
            if (const auto it = waiting.find(pi); it != waiting.end()) {
                for (KeptRecord& kept : *it)
                    record.kept.push_back(std::move(kept));
                waiting.erase(it);
            }
            sink(std::move(record));
            Advance(progress, ++pi);
        } else if (tag == Tag::Fam) {
            if (m_families[static_cast<size_t>(fi)].keep) {
                long long with = NoOne;
                KeptRecord kept = keptFamily(*r, fi, with);
                if (with >= pi)
                    waiting[with].push_back(std::move(kept));
                else
                    keptSink(with, std::move(kept));
            }
            ++fi;
        } else if (tag == Tag::Head) {
            if (auto kept = keptHeader(*r, reader.seven())) keptSink(NoOne, std::move(*kept));
        } else if (!isExportSubmitter(*r)) {
            keptSink(NoOne, {KeptText([&](GedcomWriter& out) { WriteSubtree(out, *r, 0); }), {}, {}, {}});
        }
    }
}

void Importer::run(const std::function<void(IndividualRecord&&)>& sink, const KeptSink& keptSink,
                   Progress* progress)
{
    readLinks(progress);
    resolveLinks();
    joinFamilies();
    giveNames();
    buildRecords(sink, keptSink, progress);
    m_report.individuals = static_cast<long long>(m_people.size());
    m_report.families = static_cast<long long>(m_families.size());
    for (ReportItems& items : m_report.readPast)
        items.sortByLine();
}

} // namespace importing

using importing::Importer;

Report ImportGedcom(QIODevice& in, const std::function<void(IndividualRecord&&)>& sink,
                    const KeptSink& keptSink, Progress* progress, Report report)
{
    Importer(in, report).run(sink, keptSink, progress);
    return report;
}
