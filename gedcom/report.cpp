/*
 * Turns the counts and lists of a Report into plain text for the user, one line per list entry,
 * joined by newlines at the end. importText and exportText both start from headline and add the
 * lists through section, which leaves out an empty one, so an untroubled run prints little more
 * than its headline.
 */
#include "report.h"

#include <QStringList>

namespace
{

constexpr int LinesShown = 8;

void section(QStringList& out, const QString& title, const std::vector<ReportItem>& items)
{
    if (items.empty()) return;
    out << QStringLiteral("%1 (%2):").arg(title).arg(items.size());
    for (const ReportItem& item : items)
        out << (item.line > 0 ? QStringLiteral("  line %1: %2").arg(item.line).arg(item.text)
                              : QStringLiteral("  %1").arg(item.text));
}

QString lineList(const std::vector<int>& lines)
{
    QStringList shown;
    for (size_t i = 0; i < lines.size() && i < LinesShown; ++i)
        shown << QString::number(lines[i]);
    QString text = (lines.size() == 1 ? QStringLiteral("line ") : QStringLiteral("lines ")) +
                   shown.join(QStringLiteral(", "));
    // Eleven lines give the first eight and then "and 3 more"; exactly eight are listed in full
    // with nothing added.
    if (lines.size() > LinesShown) text += QStringLiteral(" and %1 more").arg(lines.size() - LinesShown);
    return text;
}

QStringList headline(const char* format, const Report& r, const QString& from, const QString& into)
{
    // Both names go in through one arg call, which fills %3 and %4 together; in separate calls, a
    // file name containing "%4" would itself be filled in.
    return {QString::fromLatin1(format).arg(r.individuals).arg(r.families).arg(from, into)};
}

} // namespace

QString Report::importText(const QString& from, const QString& into) const
{
    QStringList out = headline("Imported %1 individuals and %2 families from %3 into %4.", *this, from, into);
    section(out, QStringLiteral("Renamed, since a family file tells individuals apart by name"), renamed);
    section(out, QStringLiteral("Inexact dates, kept as written in the remark"), inexact);
    section(out, QStringLiteral("Relatives beyond the limits, kept in the remark"), overLimit);
    section(out, QStringLiteral("Not carried"), notCarried);
    if (!readPast.isEmpty()) {
        // The heading counts the single faults over all kinds, not the kinds; each kind then shows
        // its own count.
        size_t count = 0;
        for (const auto& items : readPast)
            count += items.size();
        out << QStringLiteral("Faults in the file, read past (%1):").arg(count);
        // QMap iterates in key order, so the kinds come out sorted by their text, whatever order
        // the faults were met in.
        for (auto it = readPast.cbegin(); it != readPast.cend(); ++it) {
            out << QStringLiteral("  %1 (%2):").arg(it.key()).arg(it.value().size());
            for (const ReportItem& item : it.value())
                out << QStringLiteral("    line %1: %2").arg(item.line).arg(item.text);
        }
    }
    if (!skipped.isEmpty()) {
        long long count = 0;
        for (const auto& lines : skipped)
            count += static_cast<long long>(lines.size());
        out << QStringLiteral("Data the columns have no place for, kept beside them for the export (%1):")
                   .arg(count);
        // Here the items are only line numbers, so each tag path takes one line, shortened by
        // lineList however often it occurs.
        for (auto it = skipped.cbegin(); it != skipped.cend(); ++it)
            out << QStringLiteral("  %1: %2 (%3)")
                       .arg(it.key())
                       .arg(it.value().size())
                       .arg(lineList(it.value()));
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString Report::exportText(const QString& from, const QString& into) const
{
    QStringList out = headline("Exported %1 individuals and %2 families from %3 to %4.", *this, from, into);
    if (relativesOnly > 0)
        out << QStringLiteral(
                   "%1 of the individuals have no record and are known only by name as a relative.")
                   .arg(relativesOnly);
    section(out, QStringLiteral("Not carried as stored"), notCarried);
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
