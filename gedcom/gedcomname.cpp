#include "gedcomname.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace
{

// The words that follow a surname in a name ("John Kennedy Jr."), not part of it: Jr, Sr or Esq, with
// or without a full stop, or a numeral of two or more of I, V and X. Tested by hand, not by a pattern:
// an export tests the last word of every name.
bool isSuffix(const QString& word)
{
    static const QString titles[] = {QStringLiteral("Jr"), QStringLiteral("JR"), QStringLiteral("jr"),
                                     QStringLiteral("Sr"), QStringLiteral("SR"), QStringLiteral("sr"),
                                     QStringLiteral("Esq")};
    const QStringView bare =
        word.endsWith(QLatin1Char('.')) ? QStringView(word).chopped(1) : QStringView(word);
    if (std::find(std::begin(titles), std::end(titles), bare) != std::end(titles)) return true;
    return word.size() >= 2 && std::all_of(word.begin(), word.end(), [](QChar c) {
               return c == QLatin1Char('I') || c == QLatin1Char('V') || c == QLatin1Char('X');
           });
}

QString plain(QString part)
{
    return part.replace(QLatin1Char('/'), QLatin1Char(' ')).simplified();
}

QString withoutSlashes(const QString& text)
{
    if (!text.contains(QLatin1Char('/'))) return Simplified(text);
    return QString(text).replace(QLatin1Char('/'), QLatin1Char(' ')).simplified();
}

} // namespace

GedcomName SplitName(const QString& name)
{
    GedcomName n;
    const QString flat = name.simplified();
    QStringList words = flat.split(QLatin1Char(' '));
    if (words.size() > 2 && isSuffix(words.back())) n.suffix = words.takeLast();
    n.surname = words.takeLast();
    n.given = words.join(QLatin1Char(' '));
    n.value = (plain(n.given).isEmpty() ? QString() : plain(n.given) + QLatin1Char(' ')) + QLatin1Char('/') +
              plain(n.surname) + QLatin1Char('/');
    if (!n.suffix.isEmpty()) n.value += QLatin1Char(' ') + plain(n.suffix);
    n.slashed = flat.contains(QLatin1Char('/'));
    return n;
}

bool IsSimplified(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace() &&
            (text[i] != QLatin1Char(' ') || i == 0 || i + 1 == text.size() || text[i + 1].isSpace()))
            return false;
    }
    return true;
}

QString Simplified(const QString& text)
{
    return IsSimplified(text) ? text : text.simplified();
}

QString PersonalName(const GedcomRecord& record, int nameLine)
{
    // Nearly every NAME line has no parts below it.
    if (record.at(nameLine).end == nameLine + 1) return withoutSlashes(record.at(nameLine).value);
    static const QString tags[] = {QStringLiteral("NPFX"), QStringLiteral("GIVN"), QStringLiteral("SPFX"),
                                   QStringLiteral("SURN"), QStringLiteral("NSFX")};
    QStringList parts;
    for (const QString& tag : tags) {
        if (const int c = record.child(nameLine, tag); c >= 0) parts << record.at(c).value;
    }
    const QString fromParts = parts.join(QLatin1Char(' ')).simplified();
    const QString value = withoutSlashes(record.at(nameLine).value);
    if (value.isEmpty()) return fromParts;
    if (fromParts.contains(QLatin1Char('/')) && withoutSlashes(fromParts) == value) return fromParts;
    return value;
}

QString SpacedName(const QString& value)
{
    QString spaced = value;
    const qsizetype open = spaced.indexOf(QLatin1Char('/'));
    if (open < 0) return spaced;
    const qsizetype close = spaced.indexOf(QLatin1Char('/'), open + 1);
    if (close >= 0 && close + 1 < spaced.size() && spaced[close + 1] != QLatin1Char(' '))
        spaced.insert(close + 1, QLatin1Char(' '));
    if (open > 0 && spaced[open - 1] != QLatin1Char(' ')) spaced.insert(open, QLatin1Char(' '));
    return spaced;
}
