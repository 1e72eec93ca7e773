/*
 * Turns GEDCOM 7.0 records held in memory into their 5.5.1 form. The header's schema first yields
 * a map of tags to restore, and each record is then converted in place in one walk from top to
 * bottom. A line that goes is not erased: its tag is emptied and the walk steps over its subtree,
 * so line indexes and subtree ends stay good throughout. What has no 5.5.1 form is reported in a
 * list of texts that the caller passes along. Media records with several files are split into one
 * record per file, and the links to them are multiplied to match, which builds new records because
 * lines are added.
 */
#include "gedcom551.h"

#include "gedcom7.h"
#include "gedcom7date.h"
#include "languages551.h"

#include <QRegularExpression>
#include <QUrl>

namespace
{

const QString Quendry = QStringLiteral("https://quendry.org/terms/");

// The 5.5.1 values of enumerations that 7.0 writes in capitals.
bool lowerEnum(const QString& tag, const QString& parent, const QString& value)
{
    // The value alone does not decide, since the same word can be free text elsewhere: TYPE
    // MARRIED is lowered below NAME but stays as it is below an event.
    static const QStringList values = {
        QStringLiteral("ADOPTED"),  QStringLiteral("BIRTH"),        QStringLiteral("FOSTER"), QStringLiteral("SEALING"),
        QStringLiteral("CONFIDENTIAL"), QStringLiteral("LOCKED"),   QStringLiteral("PRIVACY"),
        QStringLiteral("CHALLENGED"), QStringLiteral("DISPROVEN"),  QStringLiteral("PROVEN"), QStringLiteral("AKA"),
        QStringLiteral("IMMIGRANT"), QStringLiteral("MAIDEN"),      QStringLiteral("MARRIED"), QStringLiteral("OTHER")};
    const bool enumerated = tag == QLatin1String("PEDI") || tag == QLatin1String("RESN") ||
                            (tag == QLatin1String("STAT") && parent == QLatin1String("FAMC")) ||
                            (tag == QLatin1String("TYPE") && parent == QLatin1String("NAME"));
    return enumerated && values.contains(value);
}

// The first child with the tag, or -1.
int childOf(const GedcomRecord& record, int i, const char* tag)
{
    for (const int c : record.children(i)) {
        if (record.at(c).tag == QLatin1String(tag)) return c;
    }
    return -1;
}

// The line directly above a line.
int parentIndex(const GedcomRecord& record, int i)
{
    int p = i - 1;
    while (p > 0 && record.at(p).level >= record.at(i).level)
        --p;
    return p;
}

// Takes the phrase away from its line: with its tag emptied it is neither converted nor reported
// when the walk gets to it. A caller that cannot place the text must therefore report it itself.
// Empty when there is no PHRASE.
QString phraseOf(GedcomRecord& record, int i)
{
    const int phrase = childOf(record, i, "PHRASE");
    if (phrase < 0) return {};
    record.at(phrase).tag.clear();
    return record.at(phrase).value;
}

// A 7.0 media type as the format 5.5.1 names; what a 7.0 export made of a format gives that format back.
QString formatOf(const QString& type)
{
    // The table goes first, since its formats need not resemble their media types. After it,
    // "application/x-abc" gives "abc" (the prefix has 14 characters), and any other type gives
    // what follows its last slash, or the whole text when it has none.
    for (const auto& [format, media] : MediaTypes()) {
        if (type == media) return format;
    }
    if (type.startsWith(QLatin1String("application/x-"))) return type.mid(14);
    return type.section(QLatin1Char('/'), -1);
}

// Asked after the conversions, so it sees a line's new tag: a UID that became _UID or a NO that
// became DIV is no longer in the list. LANG depends on the line above, because only the header and
// a submitter keep one.
bool leftOut(const GedcomLine& l, const QString& parent)
{
    static const QStringList tags = {QStringLiteral("TRAN"),  QStringLiteral("PHRASE"), QStringLiteral("EXTYPE"),
                                     QStringLiteral("UID"),
                                     QStringLiteral("MIME"),  QStringLiteral("NO"),     QStringLiteral("SCHMA"),
                                     QStringLiteral("CREA"),  QStringLiteral("SDATE"),  QStringLiteral("CROP"),
                                     QStringLiteral("INIL")};
    if (l.pointer && l.value == QLatin1String("VOID")) return true;
    if (l.tag == QLatin1String("LANG"))
        return parent != QLatin1String("HEAD") && parent != QLatin1String("SUBM");
    return tags.contains(l.tag);
}

// A line as a report names it: its tag and its value's first line.
QString said(const GedcomLine& l)
{
    const QString value =
        l.pointer ? QLatin1Char('@') + l.value + QLatin1Char('@') : l.value.section(QLatin1Char('\n'), 0, 0);
    return value.isEmpty() ? l.tag : l.tag + QLatin1Char(' ') + value;
}

} // namespace

// Reads schema lines of two words, a tag and a URI starting with Former551; the rest of the URI is
// what the tag stood for. Lines of another shape are passed over, and for a tag declared twice the
// later line counts. Without a header or a schema the map is empty, and To551 then restores
// nothing.
QHash<QString, QString> RestoredTags(const GedcomRecord& head)
{
    QHash<QString, QString> tags;
    if (head.lines().empty()) return tags;
    const int schema = head.child(0, QStringLiteral("SCHMA"));
    if (schema < 0) return tags;
    for (const int c : head.children(schema)) {
        const QStringList parts = head.at(c).value.split(QLatin1Char(' '));
        if (head.at(c).tag == QLatin1String("TAG") && parts.size() == 2 && parts[1].startsWith(Former551))
            tags.insert(parts[0], parts[1].mid(Former551.size()));
    }
    return tags;
}

void To551(GedcomRecord& record, QStringList& left, const QHash<QString, QString>& restore)
{
    const int count = static_cast<int>(record.lines().size());
    std::vector<QString> parents(1);
    for (int i = 0; i < count; ++i) {
        GedcomLine& l = record.at(i);
        // The tags above the current line, one per level; the resize drops those of a subtree
        // already left. A restored tag is entered again below, but a converted one is not, so
        // children are compared with the 7.0 name of their parent: MEDI looks for FORM, ROLE for
        // ASSO.
        parents.resize(static_cast<size_t>(l.level) + 1);
        const QString parent = l.level > 0 ? parents[static_cast<size_t>(l.level) - 1] : QString();
        parents[static_cast<size_t>(l.level)] = l.tag;
        if (l.tag.isEmpty()) {
            // Emptied earlier by a line above it. The loop's own step then lands on l.end, the
            // first line past the subtree.
            i = l.end - 1;
            continue;
        }
        // A former tag given below the line itself wins over the one the schema gives for its tag.
        // It counts only when the header declared FormerTag, so a like-named line of a file
        // without that declaration is left alone.
        if (const int former = restore.contains(FormerTag) ? childOf(record, i, "_TAG551") : -1; former >= 0) {
            l.tag = record.at(former).value;
            record.at(former).tag.clear();
            parents[static_cast<size_t>(l.level)] = l.tag;
        } else if (const auto was = restore.constFind(l.tag);
                   was != restore.cend() && *was != QLatin1String("payload") && *was != QLatin1String("tag") &&
                   *was != QLatin1String("inline")) {
            // The three words excluded above are not tags to rename to, so lines mapped to them
            // keep the tag they have.
            l.tag = *was;
            parents[static_cast<size_t>(l.level)] = l.tag;
        }
        if (IsTag(l.tag, "NOTE") && l.level > 0 && childOf(record, i, PayloadTag.toLatin1().constData()) >= 0 &&
            restore.contains(PayloadTag)) {
            // An event's text, which the 7.0 export gave as a note.
            GedcomLine& event = record.at(parentIndex(record, i));
            // The event's line is already behind the walk, so the text put there is not converted
            // again. The note goes without a report, as its text lives on in the event.
            event.value = l.value;
            l.tag.clear();
            i = l.end - 1;
            continue;
        }
        // Has to come before leftOut, which drops every NO that is still one.
        if (IsTag(l.tag, "NO") && l.value == QLatin1String("DIV")) {
            l.tag = QStringLiteral("DIV");
            l.value = QStringLiteral("N");
        } else if (lowerEnum(l.tag, parent, l.value)) {
            const QString phrase = phraseOf(record, i);
            // PEDI ADOPTED becomes "adopted". A NAME's TYPE OTHER with the phrase "stage name"
            // becomes "stage name", and without a phrase "other".
            l.value = l.value == QLatin1String("OTHER") && !phrase.isEmpty() ? phrase : l.value.toLower();
        } else if (IsTag(l.tag, "SNOTE")) {
            // There is no test of level or pointer, so a shared note's record and the links to it
            // change together.
            l.tag = QStringLiteral("NOTE");
        } else if (IsTag(l.tag, "EXID")) {
            const int type = childOf(record, i, "TYPE");
            const QString kind = type < 0 ? QString() : record.at(type).value;
            if (kind == Quendry + QLatin1String("RIN") || kind == Quendry + QLatin1String("AFN")) {
                // The tag now says what the type said, so the TYPE line goes without a report.
                l.tag = kind.mid(Quendry.size());
                record.at(type).tag.clear();
            } else if (IsTag(parent, "SUBM")) {
                // A submitter of 5.5.1 has no REFN.
                left << said(l) + QStringLiteral(" has no GEDCOM 5.5.1 form; left out");
                l.tag.clear();
                i = l.end - 1;
                continue;
            } else {
                // Readers of 5.5.1 take no type below a REFN of a record.
                l.tag = QStringLiteral("REFN");
                if (type >= 0) {
                    left << QStringLiteral("TYPE %1 has no GEDCOM 5.5.1 form; left out").arg(kind);
                    record.at(type).tag.clear();
                }
            }
        } else if (IsTag(l.tag, "UID") && l.level == 1 && (IsTag(parent, "INDI") || IsTag(parent, "FAM"))) {
            // Where readers of 5.5.1 take the tag most programs write for it.
            l.tag = QStringLiteral("_UID");
        } else if (IsTag(l.tag, "DATE") && !l.pointer) {
            const Phrased date{l.value, phraseOf(record, i)};
            // The phrase is reported only when the new value does not carry it. For an age, below,
            // the value has to equal the phrase to count as carrying it.
            l.value = Date551(date);
            if (!date.phrase.isEmpty() && !l.value.contains(date.phrase))
                left << QStringLiteral("PHRASE %1 has no GEDCOM 5.5.1 form; left out").arg(date.phrase);
        } else if (IsTag(l.tag, "AGE")) {
            const Phrased age{l.value, phraseOf(record, i)};
            l.value = Age551(age);
            if (!age.phrase.isEmpty() && l.value != age.phrase)
                left << QStringLiteral("PHRASE %1 has no GEDCOM 5.5.1 form; left out").arg(age.phrase);
        } else if (IsTag(l.tag, "SEX") && l.value == QLatin1String("X")) {
            left << QStringLiteral("SEX X has no GEDCOM 5.5.1 form; written as SEX U");
            l.value = QStringLiteral("U");
        } else if (IsTag(l.tag, "TRAN") && (parent == QLatin1String("NAME") || parent == QLatin1String("PLAC"))) {
            const int lang = childOf(record, i, "LANG");
            const QString language = lang < 0 ? QString() : record.at(lang).value;
            if (language == QLatin1String("und-Latn") || language == QLatin1String("und-fonipa")) {
                // Only these two languages have a tag of their own here; a TRAN in another falls
                // through to leftOut and goes with its subtree. LANG is emptied because the new
                // tag implies it, and a _TYPE gets its plain name back before the walk reaches it.
                l.tag = language == QLatin1String("und-Latn") ? QStringLiteral("ROMN") : QStringLiteral("FONE");
                record.at(lang).tag.clear();
                if (const int type = childOf(record, i, "_TYPE"); type >= 0) record.at(type).tag = QStringLiteral("TYPE");
                continue;
            }
        } else if (IsTag(l.tag, "FILE") && !l.pointer) {
            // A path of 7.0 is a URL string; a file URL names a path.
            QString path = l.value;
            static const QRegularExpression drive(QStringLiteral("\\Afile:///[A-Za-z]:"));
            if (drive.match(path).hasMatch())
                path = path.mid(8);
            else if (path.startsWith(QLatin1String("file://localhost/")))
                path = path.mid(16);
            else if (path.startsWith(QLatin1String("file:///")))
                path = path.mid(7);
            else if (path.startsWith(QLatin1String("file://")))
                path = QLatin1String("//") + path.mid(7); // a file on another machine
            else if (path.startsWith(QLatin1String("file:")))
                path = path.mid(5);
            // Percent codes are undone only in what names a path: a former file URL or a text
            // without a colon, so "media/a%20b.jpg" becomes "media/a b.jpg". A web address keeps
            // its codes, which are part of it.
            if (path != l.value || !path.contains(QLatin1Char(':'))) l.value = QUrl::fromPercentEncoding(path.toUtf8());
        } else if (IsTag(l.tag, "FORM") && parent == QLatin1String("FILE")) {
            l.value = formatOf(l.value);
        } else if (IsTag(l.tag, "MEDI") && parent == QLatin1String("FORM")) {
            l.tag = QStringLiteral("TYPE");
            l.value = l.value.toLower();
        } else if (IsTag(l.tag, "LANG") && (parent == QLatin1String("HEAD") || parent == QLatin1String("SUBM"))) {
            // 5.5.1 names a language from its own list.
            if (const QString name = LanguageName551(l.value); !name.isEmpty()) {
                l.value = name;
            } else {
                left << QStringLiteral("LANG %1 names no language of GEDCOM 5.5.1; left out").arg(l.value);
                l.tag.clear();
                i = l.end - 1;
                continue;
            }
        } else if (IsTag(l.tag, "ROLE") && parent == QLatin1String("ASSO")) {
            const QString phrase = phraseOf(record, i);
            l.tag = QStringLiteral("RELA");
            l.value = !phrase.isEmpty() ? phrase : l.value.toLower();
        }
        if (leftOut(l, parent)) {
            // The text is made before the tag is emptied, since it names the tag. One report
            // stands for the whole subtree, whose lines are then skipped.
            left << said(l) + QStringLiteral(" has no GEDCOM 5.5.1 form; left out");
            l.tag.clear();
            i = l.end - 1;
        }
    }
}

namespace
{

// Copies the line and all below it, emptied lines included. The new record has to be closed once
// everything is appended, as both users do.
void copySubtree(const GedcomRecord& from, int index, GedcomRecord& to)
{
    for (int i = index; i < from.at(index).end; ++i)
        to.append(from.at(i));
}

} // namespace

// The first record keeps the id, the first file and all that is not a file; each further file gets
// a record of its own with only that file's subtree. `ids` needs one id for each further file, in
// file order, as a file without one gets no record.
std::vector<GedcomRecord> OneFileEach(const GedcomRecord& media, const QStringList& ids)
{
    std::vector<GedcomRecord> records(1);
    int files = 0;
    records[0].append(media.at(0));
    for (const int c : media.children(0)) {
        if (!IsTag(media.at(c).tag, "FILE") || files++ == 0) {
            copySubtree(media, c, records[0]);
            continue;
        }
        // `files` already counts this file, so the second file takes ids[0] and the third ids[1].
        if (files - 2 >= ids.size()) continue;
        GedcomRecord& further = records.emplace_back();
        GedcomLine head = media.at(0);
        head.xref = ids[files - 2];
        head.value.clear();
        further.append(std::move(head));
        copySubtree(media, c, further);
    }
    for (GedcomRecord& r : records)
        r.close();
    return records;
}

// `divided` gives, for the id of a divided media record, the ids of its further records. Links to
// it are repeated for those, and a medium written out in place with several files becomes one OBJE
// per file.
void Media551(GedcomRecord& record, const QHash<QString, QStringList>& divided, QStringList& left)
{
    const auto objects = [](const GedcomLine& l) { return l.level > 0 && IsTag(l.tag, "OBJE"); };
    const std::span<const GedcomLine> lines = record.lines();
    if (std::none_of(lines.begin(), lines.end(), objects)) return;
    GedcomRecord out;
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count;) {
        const GedcomLine& l = record.at(i);
        if (!objects(l)) {
            // Copied line by line, not as a subtree, so that an OBJE further down is still met.
            out.append(l);
            ++i;
            continue;
        }
        std::vector<int> files, others;
        for (const int c : record.children(i))
            (IsTag(record.at(c).tag, "FILE") ? files : others).push_back(c);
        if (l.pointer) {
            out.append(l);
            for (const int c : record.children(i)) {
                // An emptied line has been dealt with already, so it is copied without a second
                // report.
                if (record.at(c).tag.startsWith(QLatin1Char('_')) || record.at(c).tag.isEmpty()) {
                    copySubtree(record, c, out);
                } else {
                    // A link to a medium of 5.5.1 is its pointer alone.
                    left << said(record.at(c)) + QStringLiteral(" below OBJE has no GEDCOM 5.5.1 form; left out");
                }
            }
            for (const QString& id : divided.value(l.value)) {
                GedcomLine link = l;
                // With M1 divided into M1, M2 and M3, a link to M1 is followed by links to M2 and
                // M3 at the same level. What was kept below the link stays with the first alone.
                link.value = id;
                out.append(std::move(link));
            }
        } else if (files.size() < 2) {
            copySubtree(record, i, out);
        } else {
            // Each with the title and whatever else is said of the medium.
            for (const int file : files) {
                // An OBJE with a title and files a and b becomes two: the title with a, then the
                // title with b.
                out.append(l);
                for (const int other : others)
                    copySubtree(record, other, out);
                copySubtree(record, file, out);
            }
        }
        i = l.end;
    }
    out.close();
    // Replaced only now, because `l` and `lines` refer into the old record up to here.
    record = std::move(out);
}
