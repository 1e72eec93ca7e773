#include "gedcom551.h"

void To551(GedcomRecord& record, QStringList& left)
{
    const int count = static_cast<int>(record.lines().size());
    for (int i = 0; i < count; ++i) {
        GedcomLine& l = record.at(i);
        if (IsTag(l.tag, "SNOTE")) {
            l.tag = QStringLiteral("NOTE");
        } else if (IsTag(l.tag, "EXID")) {
            l.tag = QStringLiteral("REFN");
        } else if (IsTag(l.tag, "UID")) {
            l.tag = QStringLiteral("_UID");
        } else if (IsTag(l.tag, "TRAN") || IsTag(l.tag, "PHRASE") || IsTag(l.tag, "EXTYPE") || IsTag(l.tag, "MIME") ||
                   (l.pointer && l.value == QLatin1String("VOID"))) {
            left << QStringLiteral("%1 %2 has no GEDCOM 5.5.1 form; left out")
                        .arg(l.tag, l.pointer ? QLatin1Char('@') + l.value + QLatin1Char('@') : l.value.section(QLatin1Char('\n'), 0, 0))
                        .trimmed();
            l.tag.clear();
            i = l.end - 1;
        }
    }
}
