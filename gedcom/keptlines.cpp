/*
 * Turns records into the GEDCOM text they are kept as and parses such text back, one record at a
 * time. KeptText lets its caller write into memory and ReadKept is the way back; WriteSubtree
 * picks the lines of a parsed record worth copying and passes them to WriteLine. IsMarriageEnd and
 * SaysNo only read what was parsed.
 */
#include "keptlines.h"

#include "familylinks.h"
#include "tags.h"

#include <QBuffer>

QString KeptText(const std::function<void(GedcomWriter&)>& write)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        GedcomWriter out(buffer);
        write(out);
    }
    return QString::fromUtf8(bytes);
}

GedcomRecord ReadKept(const QString& lines)
{
    // The text must end with its own line break, or the trailer would run on into its last line.
    QByteArray bytes = "0 HEAD\r\n1 CHAR UTF-8\r\n" + lines.toUtf8() + "0 TRLR\r\n";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    GedcomReader reader(buffer);
    // Steps over the header added above.
    reader.next();
    const GedcomRecord* record = reader.next();
    return record ? *record : GedcomRecord();
}

void WriteLine(GedcomWriter& out, const GedcomLine& line)
{
    const QString tag = line.level == 0 && !line.xref.isEmpty()
                            ? QStringLiteral("@%1@ %2").arg(out.xref(line.xref), line.tag)
                            : line.tag;
    if (line.pointer)
        out.pointer(line.level, tag, line.value);
    else
        out.text(line.level, tag, line.value);
}

void WriteSubtree(GedcomWriter& out, const GedcomRecord& record, int index)
{
    for (int i = index; i < record.at(index).end; ++i) {
        const GedcomLine& l = record.at(i);
        // A line without a tag was left out of an export, with the lines below it.
        if (l.tag.isEmpty()) {
            // With a tagless line at 4 whose subtree ends at 7, i becomes 6 and the loop goes on
            // at 7.
            i = l.end - 1;
            continue;
        }
        if (IsTag<Tag::Note>(l.tag) && l.end == i + 1 && QStringView(l.value).trimmed().isEmpty()) continue;
        WriteLine(out, l);
    }
}

bool SaysNo(const QString& value)
{
    const QString v = value.trimmed().toUpper();
    return v == QLatin1String("N") || v == QLatin1String("NO");
}

bool IsMarriageEnd(const GedcomRecord& record, int i)
{
    const GedcomLine& l = record.at(i);
    const Tag tag = TagOf(l.tag);
    if (tag == Tag::Div) return !SaysNo(l.value);
    if (tag != Tag::Even) return false;
    const int type = record.child(i, TagText(Tag::Type));
    return type >= 0 &&
           record.at(type).value.trimmed().compare(MarriageEndedType, Qt::CaseInsensitive) == 0;
}
