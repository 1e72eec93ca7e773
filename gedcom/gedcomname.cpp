#include "gedcomname.h"

#include "tags.h"

#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <iterator>

namespace
{

// The words that follow a surname in a name ("John Kennedy Jr."), not part of it: Jr, Sr or Esq, with
// or without a full stop, or a numeral of two or more of I, V and X. Tested by hand, not by a pattern:
// an export tests the last word of every name.
bool isSuffix(QStringView word)
{
    static const QString titles[] = {QStringLiteral("Jr"), QStringLiteral("JR"), QStringLiteral("jr"),
                                     QStringLiteral("Sr"), QStringLiteral("SR"), QStringLiteral("sr"),
                                     QStringLiteral("Esq")};
    const QStringView bare = word.endsWith(QLatin1Char('.')) ? word.chopped(1) : word;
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
    QStringList parts;
    // The pieces in the table's order, which is the order they make the name in.
    for (const TagInfo& row : TagTable) {
        if (!(row.under & InName)) continue;
        if (const int c = record.child(nameLine, TagText(row.tag)); c >= 0) parts << record.at(c).value;
    }
    const QString fromParts = parts.join(QLatin1Char(' ')).simplified();
    const QString value = withoutSlashes(record.at(nameLine).value);
    if (value.isEmpty()) return fromParts;
    if (fromParts.contains(QLatin1Char('/')) && withoutSlashes(fromParts) == value) return fromParts;
    return value;
}

bool IsNamePiece(const QString& tag)
{
    return IsUnder(TagOf(tag), InName);
}

bool HasName(const QString& value)
{
    return std::any_of(value.begin(), value.end(),
                       [](QChar c) { return c != QLatin1Char('/') && !c.isSpace(); });
}

namespace
{

// The text is the words joined by single blanks, and a blank after them when `blankAfter`.
bool isJoined(QStringView text, const QStringView* begin, const QStringView* end, bool blankAfter)
{
    qsizetype at = 0;
    for (const QStringView* w = begin; w != end; ++w) {
        if (w != begin) {
            if (at == text.size() || text[at] != QLatin1Char(' ')) return false;
            ++at;
        }
        if (text.sliced(at).left(w->size()) != *w) return false;
        at += w->size();
    }
    if (blankAfter) {
        if (at == text.size() || text[at] != QLatin1Char(' ')) return false;
        ++at;
    }
    return at == text.size();
}

} // namespace

bool IsWrittenName(const QString& value)
{
    // SplitName(name).value == SpacedName(value) for the name of the value, without making either. Both
    // have exactly two slashes, so the value is "A/B/C" and the parts between the slashes must agree.
    const qsizetype open = value.indexOf(QLatin1Char('/'));
    const qsizetype close = open < 0 ? -1 : value.indexOf(QLatin1Char('/'), open + 1);
    if (close < 0 || value.indexOf(QLatin1Char('/'), close + 1) >= 0) return false;
    QVarLengthArray<QStringView, 8> words;
    for (qsizetype at = 0; at < value.size();) {
        const auto blank = [&](qsizetype i) { return value[i] == QLatin1Char('/') || value[i].isSpace(); };
        while (at < value.size() && blank(at))
            ++at;
        const qsizetype start = at;
        while (at < value.size() && !blank(at))
            ++at;
        if (at > start) words.push_back(QStringView(value).sliced(start, at - start));
    }
    if (words.isEmpty()) return false;
    const bool suffixed = words.size() > 2 && isSuffix(words.back());
    const QStringView* surname = words.end() - (suffixed ? 2 : 1);
    const QStringView a = QStringView(value).first(open);
    const QStringView b = QStringView(value).sliced(open + 1, close - open - 1);
    const QStringView c = QStringView(value).sliced(close + 1);
    // SpacedName puts a blank before the first slash and after the second where there is none.
    const bool given = surname != words.begin();
    const bool aAgrees = given ? isJoined(a, words.begin(), surname, false) || isJoined(a, words.begin(), surname, true)
                               : a.isEmpty();
    const bool cAgrees = suffixed ? c == words.back() || (c.startsWith(QLatin1Char(' ')) && c.sliced(1) == words.back())
                                  : c.isEmpty();
    return aAgrees && b == *surname && cAgrees;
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

bool IsNamelessName(const QString& name)
{
    return name == NamelessName || (name.startsWith(NamelessName + QStringLiteral(" (")) && name.endsWith(QLatin1Char(')')));
}
