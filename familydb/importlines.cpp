/*
 * Finds a relative's name in the fixed-wording lines of a remark and rebuilds those lines with
 * another name. ImportLineNaming picks the form by the line's opening words and yields the kin,
 * the count and the renamed line together. The two functions over whole remarks split at newlines
 * and ask it about each line, one adding up counts, the other putting renamed lines back. Matching
 * is exact and case-sensitive, and no state is kept between calls.
 */
#include "importlines.h"

#include <QStringList>

namespace
{

const QString NameSeparator = QStringLiteral(", ");
const QString Both = QStringLiteral(" and ");

std::optional<ImportLineMention> inList(const QString& line, const QString& prefix, Kin kin,
                                        const QString& from, const QString& to)
{
    // Whole entries are compared, so renaming "Ann" leaves "Ann Lee" alone; a name that itself
    // holds ", " is split and never matches.
    QStringList names = line.mid(prefix.size()).split(NameSeparator);
    int count = 0;
    for (QString& name : names) {
        if (name != from) continue;
        name = to;
        ++count;
    }
    if (count == 0) return std::nullopt;
    return ImportLineMention{kin, count, prefix + names.join(NameSeparator)};
}

// "Also the child of A and B", or of A alone: a name may hold " and " itself, so each end is tried
// with the name.
std::optional<ImportLineMention> parents(const QString& line, const QString& prefix, const QString& from,
                                         const QString& to)
{
    const QString pair = line.mid(prefix.size());
    if (pair == from) return ImportLineMention{Kin::Parent, 1, prefix + to};
    const bool first = pair.startsWith(from + Both);
    const bool second = pair.endsWith(Both + from);
    // The two matches must not overlap. With `from` "A and A" and the pair "A and A and A", both
    // ends match, but 13 characters are fewer than 2 * 7 + 5, so only the first is renamed.
    if (first && second && pair.size() >= 2 * from.size() + Both.size())
        return ImportLineMention{Kin::Parent, 2,
                                 prefix + to + pair.mid(from.size(), pair.size() - 2 * from.size()) + to};
    if (first) return ImportLineMention{Kin::Parent, 1, prefix + to + pair.mid(from.size())};
    if (second) return ImportLineMention{Kin::Parent, 1, prefix + pair.left(pair.size() - from.size()) + to};
    return std::nullopt;
}

} // namespace

std::optional<ImportLineMention> ImportLineNaming(const QString& line, const QString& from, const QString& to)
{
    // An empty name would otherwise match the empty entry that splitting a bare "Further spouses:
    // " gives.
    if (from.isEmpty()) return std::nullopt;
    static const QString spouses = QStringLiteral("Further spouses: ");
    static const QString children = QStringLiteral("Further children: ");
    static const QString childOf = QStringLiteral("Also the child of ");
    if (line.startsWith(spouses)) return inList(line, spouses, Kin::Spouse, from, to);
    if (line.startsWith(children)) return inList(line, children, Kin::Child, from, to);
    if (line.startsWith(childOf)) return parents(line, childOf, from, to);
    const QString married = QStringLiteral("Married %1: ").arg(from);
    if (line.startsWith(married))
        return ImportLineMention{Kin::Spouse, 1,
                                 QStringLiteral("Married %1: ").arg(to) + line.mid(married.size())};
    const QString ended = QStringLiteral("Marriage to %1 ended").arg(from);
    // The whole line or a following ": " is required, so other text after "ended" is no match.
    if (line == ended || line.startsWith(ended + QStringLiteral(": ")))
        return ImportLineMention{Kin::Spouse, 1,
                                 QStringLiteral("Marriage to %1 ended").arg(to) + line.mid(ended.size())};
    return std::nullopt;
}

int ImportLineMentions(const QString& remark, const QString& name, Kin kin)
{
    int count = 0;
    for (const QString& line : remark.split(QLatin1Char('\n'))) {
        // Renaming the name to itself leaves the text unchanged; only the kin and count are used.
        const auto mention = ImportLineNaming(line, name, name);
        if (mention && mention->kin == kin) count += mention->count;
    }
    return count;
}

QString RenameInImportLines(const QString& remark, const QString& from, const QString& to, unsigned kinds)
{
    QStringList lines = remark.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        const auto mention = ImportLineNaming(line, from, to);
        // A line whose kin is not in `kinds` stays as it was, even when it names `from`.
        if (mention && (kinds & kinBit(mention->kin))) line = mention->renamed;
    }
    return lines.join(QLatin1Char('\n'));
}
