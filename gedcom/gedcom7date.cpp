/*
 * Rewrites dates and ages between GEDCOM 5.5.1 and 7.0, with functions that share nothing but
 * constant word lists. Text already in 7.0 form passes unchanged; other text is taken apart into
 * words or number-and-unit pairs and put together anew. The forward functions then write their own
 * result back in 5.5.1 form, and where that differs from the input, the input becomes the phrase.
 * The backward functions run the forward conversion on the phrase to learn whether it is the
 * original text. The two directions lean on each other, so a change to one has to be weighed
 * against the other.
 */
#include "gedcom7date.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <optional>

namespace
{

// Used for Julian dates too. The order counts: fullMonth takes the index of a full name as the
// index here.
const QStringList GregorianMonths = {QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"),
                                     QStringLiteral("APR"), QStringLiteral("MAY"), QStringLiteral("JUN"),
                                     QStringLiteral("JUL"), QStringLiteral("AUG"), QStringLiteral("SEP"),
                                     QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC")};
const QStringList FrenchMonths = {QStringLiteral("VEND"), QStringLiteral("BRUM"), QStringLiteral("FRIM"),
                                  QStringLiteral("NIVO"), QStringLiteral("PLUV"), QStringLiteral("VENT"),
                                  QStringLiteral("GERM"), QStringLiteral("FLOR"), QStringLiteral("PRAI"),
                                  QStringLiteral("MESS"), QStringLiteral("THER"), QStringLiteral("FRUC"),
                                  QStringLiteral("COMP")};
const QStringList HebrewMonths = {QStringLiteral("TSH"), QStringLiteral("CSH"), QStringLiteral("KSL"),
                                  QStringLiteral("TVT"), QStringLiteral("SHV"), QStringLiteral("ADR"),
                                  QStringLiteral("ADS"), QStringLiteral("NSN"), QStringLiteral("IYR"),
                                  QStringLiteral("SVN"), QStringLiteral("TMZ"), QStringLiteral("AAV"),
                                  QStringLiteral("ELL")};
// Words that may not stand as a month or an epoch. plain551 also looks here to see whether a value
// begins as a range or an approximation.
const QStringList Keywords = {QStringLiteral("FROM"), QStringLiteral("TO"),  QStringLiteral("BET"),
                              QStringLiteral("AND"),  QStringLiteral("BEF"), QStringLiteral("AFT"),
                              QStringLiteral("ABT"),  QStringLiteral("CAL"), QStringLiteral("EST")};

// The calendar escapes of 5.5.1 and the keywords 7.0 has for them.
const std::array<std::pair<const char*, const char*>, 4> Calendars = {{{"@#DGREGORIAN@", "GREGORIAN"},
                                                                       {"@#DJULIAN@", "JULIAN"},
                                                                       {"@#DHEBREW@", "HEBREW"},
                                                                       {"@#DFRENCH R@", "FRENCH_R"}}};

// Compares with the ASCII digits, because QChar::isDigit also accepts the digits of other scripts.
// An empty word is no number.
bool isNumber(const QString& t)
{
    if (t.isEmpty()) return false;
    for (const QChar c : t) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

// A capital letter first, or an underscore with at least one more character; a lone underscore
// fails.
bool isTagWord(const QString& t)
{
    static const QRegularExpression tag(QStringLiteral("\\A_?[A-Z][A-Z0-9_]*\\z|\\A_[A-Z0-9_]+\\z"));
    return tag.match(t).hasMatch();
}

bool isExtension(const QString& t)
{
    return t.startsWith(QLatin1Char('_')) && isTagWord(t);
}

// The highest day a month can have. The Hebrew calendar gets 30 for each month, and COMP gets 6
// whatever the year, so those two limits are upper bounds and not exact lengths.
int maxDay(const QString& calendar, const QString& month, int year, bool bce)
{
    if (calendar == QLatin1String("GREGORIAN") || calendar == QLatin1String("JULIAN")) {
        if (month == QLatin1String("APR") || month == QLatin1String("JUN") || month == QLatin1String("SEP") ||
            month == QLatin1String("NOV"))
            return 30;
        if (month != QLatin1String("FEB")) return 31;
        // There is no year 0, so BCE years are shifted before the leap rule: 1 BCE becomes 0 and 5
        // BCE becomes -4, both leap years. For 1900 the Julian rule gives 29 days and the
        // Gregorian one 28.
        const int y = bce ? 1 - year : year;
        const bool leap = calendar == QLatin1String("JULIAN") ? y % 4 == 0
                                                               : y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
        return leap ? 29 : 28;
    }
    if (calendar == QLatin1String("FRENCH_R")) return month == QLatin1String("COMP") ? 6 : 30;
    return 30;
}

// [calendar] [[day] month] year [epoch], as 7.0 writes one date.
bool isOneDate(QStringList t)
{
    // The list is taken by value because the calendar word is removed from it below; the positions
    // that follow count from the first word after the calendar.
    if (t.isEmpty()) return false;
    QString calendar = QStringLiteral("GREGORIAN");
    if (t[0] == QLatin1String("GREGORIAN") || t[0] == QLatin1String("JULIAN") ||
        t[0] == QLatin1String("FRENCH_R") || t[0] == QLatin1String("HEBREW") || isExtension(t[0]))
        calendar = t.takeFirst();
    QString form;
    for (const QString& w : t)
        form += isNumber(w) ? QLatin1Char('I') : isTagWord(w) ? QLatin1Char('T') : QLatin1Char('?');
    static const QStringList forms = {QStringLiteral("I"),   QStringLiteral("IT"),  QStringLiteral("TI"),
                                      QStringLiteral("TIT"), QStringLiteral("ITI"), QStringLiteral("ITIT")};
    if (!forms.contains(form)) return false;
    // The length tells a day with its month (ITI, ITIT) from a bare year with its epoch, which is
    // IT as well.
    const bool hasDay = form.startsWith(QLatin1String("IT")) && form.size() >= 3;
    const bool hasMonth = form.startsWith(QLatin1Char('T')) || hasDay;
    const int yearAt = hasDay ? 2 : hasMonth ? 1 : 0;
    const QString month = hasMonth ? t[hasDay ? 1 : 0] : QString();
    const bool hasEpoch = t.size() > yearAt + 1;
    const QString epoch = hasEpoch ? t[yearAt + 1] : QString();
    // Has to come before the extension calendar is accepted: its months are not checked against a
    // list, so a stray TO or AND would otherwise pass as one.
    if (Keywords.contains(month) || Keywords.contains(epoch)) return false;
    // The months and day limits of an extension calendar are unknown here, so beyond the shape
    // just the epoch is checked.
    if (isExtension(calendar)) return !hasEpoch || epoch == QLatin1String("BCE") || isExtension(epoch);
    const QStringList& months = calendar == QLatin1String("FRENCH_R") ? FrenchMonths
                                : calendar == QLatin1String("HEBREW") ? HebrewMonths
                                                                      : GregorianMonths;
    if (hasMonth && !months.contains(month)) return false;
    // An epoch other than BCE is refused, and BCE itself goes with the Gregorian and Julian
    // calendars alone. From here on hasEpoch therefore means BCE, which is how maxDay receives it.
    if (hasEpoch && (epoch != QLatin1String("BCE") || calendar == QLatin1String("FRENCH_R") ||
                     calendar == QLatin1String("HEBREW")))
        return false;
    bool ok = false;
    const int year = t[yearAt].toInt(&ok);
    // toInt also reports a number too large for an int through ok, so such a year is refused like
    // the year 0.
    if (!ok || year < 1) return false;
    if (hasDay) {
        const int day = t[0].toInt(&ok);
        if (!ok || day < 1 || day > maxDay(calendar, month, year, hasEpoch)) return false;
    }
    return true;
}

// The later reading of a dual year: 1699/00 is 1700.
QString laterYear(const QString& dual)
{
    const QString first = dual.section(QLatin1Char('/'), 0, 0), second = dual.section(QLatin1Char('/'), 1);
    // The empty result is deliberate: it leaves an empty word in the joined date, which IsDate70
    // refuses, so the whole text ends up as the phrase.
    if (!isNumber(first) || !isNumber(second) || second.size() > first.size()) return {};
    const int y = first.toInt();
    int step = 1;
    for (qsizetype i = 0; i < second.size(); ++i)
        step *= 10;
    // Replaces the last digits of the first year by the second. For 1699/00 step is 100, giving
    // 1600; that is not later than 1699, so a further 100 makes 1700. 1701/02 gives 1702 at once.
    int later = y - y % step + second.toInt();
    if (later <= y) later += step;
    return QString::number(later);
}

// Expects the word in capitals, as converted passes it; a word that is no full month name comes
// back as it is.
QString fullMonth(const QString& word)
{
    static const QStringList full = {QStringLiteral("JANUARY"), QStringLiteral("FEBRUARY"),
                                     QStringLiteral("MARCH"),   QStringLiteral("APRIL"),
                                     QStringLiteral("MAY"),     QStringLiteral("JUNE"),
                                     QStringLiteral("JULY"),    QStringLiteral("AUGUST"),
                                     QStringLiteral("SEPTEMBER"), QStringLiteral("OCTOBER"),
                                     QStringLiteral("NOVEMBER"), QStringLiteral("DECEMBER")};
    const qsizetype at = full.indexOf(word);
    return at < 0 ? word : GregorianMonths[at];
}

// A 5.5.1 date without its phrase in 7.0 words, or nothing when it makes no date.
QString converted(QString s)
{
    // The blank added after the keyword separates it from a day written directly behind the
    // escape; surplus blanks go in simplified below.
    for (const auto& [escape, keyword] : Calendars)
        s.replace(QLatin1String(escape), QLatin1String(keyword) + QLatin1Char(' '));
    // An escape left over names a calendar without a keyword in the table, so the date cannot be
    // converted.
    if (s.contains(QLatin1String("@#"))) return {};
    s.replace(QLatin1String("B.C."), QLatin1String("BCE"));
    QStringList words = s.simplified().toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Each word is changed on its own, and the joined line is judged afterwards. "abt January
    // 1699/00" becomes "ABT JAN 1700".
    for (QString& w : words) {
        if (w == QLatin1String("BC")) w = QStringLiteral("BCE");
        w = fullMonth(w);
        if (w.contains(QLatin1Char('/'))) w = laterYear(w);
    }
    const QString result = words.join(QLatin1Char(' '));
    // The empty text passes IsDate70 as a value, so it has to be ruled out separately to mean that
    // there is no date.
    return IsDate70(result) && !result.isEmpty() ? result : QString();
}

// An age taken apart. A part of -1 was not given, which differs from 0: "0y" is an age and has to
// be written out again.
struct Age {
    QString bound; // "<", ">" or empty
    int parts[4] = {-1, -1, -1, -1}; // years, months, weeks, days
};

// Reads number and unit pairs in whatever order they come, so "11m99y" fills months with 11 and
// years with 99. A number without a unit counts as years. Text without a pair, or with something
// left after the last one, is no age.
std::optional<Age> readAge(const QString& text)
{
    QString s = text.simplified().toLower();
    Age age;
    if (s.startsWith(QLatin1Char('<')) || s.startsWith(QLatin1Char('>'))) {
        age.bound = s.left(1);
        s = s.mid(1).trimmed();
    }
    // \G ties each match to the offset where the last one ended, so that text between two pairs
    // stops the loop instead of being skipped.
    static const QRegularExpression part(QStringLiteral("\\G\\s*(\\d+)\\s*([ymwd]?)"));
    qsizetype at = 0;
    int count = 0;
    for (auto m = part.match(s, at); m.hasMatch() && m.capturedLength() > 0; m = part.match(s, at)) {
        const QString unit = m.captured(2).isEmpty() ? QStringLiteral("y") : m.captured(2);
        const int slot = static_cast<int>(QStringLiteral("ymwd").indexOf(unit));
        // The same unit twice has no single meaning, so the text is refused.
        if (age.parts[slot] >= 0) return std::nullopt;
        age.parts[slot] = m.captured(1).toInt();
        at = m.capturedEnd();
        ++count;
    }
    if (count == 0 || s.mid(at).trimmed().size() > 0) return std::nullopt;
    return age;
}

// Writes the parts in the order y, m, w, d, however they were read. With weeks false they are
// added to the days: "2w 3d" becomes 3 + 14, "17d".
QString ageText(const Age& age, bool weeks)
{
    QStringList out;
    int parts[4] = {age.parts[0], age.parts[1], age.parts[2], age.parts[3]};
    if (!weeks && parts[2] >= 0) {
        // Days that were not given are -1 and have to count as 0 in the sum.
        parts[3] = std::max(parts[3], 0) + 7 * parts[2];
        parts[2] = -1;
    }
    for (int i = 0; i < 4; ++i) {
        if (parts[i] >= 0) out << QString::number(parts[i]) + QStringLiteral("ymwd")[i];
    }
    const QString value = out.join(QLatin1Char(' '));
    return age.bound.isEmpty() ? value : age.bound + QLatin1Char(' ') + value;
}

} // namespace

bool IsDate70(const QString& text, DateKind kind)
{
    // An empty value is allowed for a date value and for a period, but not for an exact date.
    if (text.isEmpty()) return kind != DateKind::Exact;
    const QStringList t = text.split(QLatin1Char(' '));
    // An empty word comes from a blank at either end or from two in a row, and 7.0 form has single
    // blanks.
    if (t.contains(QString())) return false;
    // The first word must be a number, which leaves no room for a calendar keyword: an exact date
    // is a Gregorian day, month and year.
    if (kind == DateKind::Exact)
        return t.size() == 3 && isNumber(t[0]) && isNumber(t[2]) && GregorianMonths.contains(t[1]) &&
               isOneDate(t);
    const QString& first = t[0];
    if (first == QLatin1String("FROM")) {
        const qsizetype to = t.indexOf(QStringLiteral("TO"));
        // In "FROM 1700 TO 1710" the TO is at 2, so one word lies before it and the rest after.
        // "FROM TO 1710" leaves nothing before it, which isOneDate refuses.
        return to < 0 ? isOneDate(t.mid(1)) : isOneDate(t.mid(1, to - 1)) && isOneDate(t.mid(to + 1));
    }
    if (first == QLatin1String("TO")) return isOneDate(t.mid(1));
    // FROM and TO are dealt with by now, and a period has no other form.
    if (kind == DateKind::Period) return false;
    if (first == QLatin1String("BET")) {
        const qsizetype andAt = t.indexOf(QStringLiteral("AND"));
        return andAt > 0 && isOneDate(t.mid(1, andAt - 1)) && isOneDate(t.mid(andAt + 1));
    }
    if (first == QLatin1String("AFT") || first == QLatin1String("BEF") || first == QLatin1String("ABT") ||
        first == QLatin1String("CAL") || first == QLatin1String("EST"))
        return isOneDate(t.mid(1));
    if (Keywords.contains(first.toUpper()) || first.toUpper() == QLatin1String("INT")) return false;
    return isOneDate(t);
}

namespace
{

// The 7.0 value of a 5.5.1 date and the phrase it gives, before anything is done to keep it whole.
Phrased computed(const QString& s)
{
    Phrased date;
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        date.phrase = s.mid(1, s.size() - 2).trimmed();
    } else if (s.startsWith(QLatin1String("INT "), Qt::CaseInsensitive) && s.contains(QLatin1Char('('))) {
        // The 4 skips "INT ". In "INT 1700 (by his age)" the date is the text up to the
        // parenthesis and the phrase what is inside it.
        date.value = converted(s.mid(4, s.indexOf(QLatin1Char('(')) - 4));
        date.phrase = s.mid(s.indexOf(QLatin1Char('(')) + 1).chopped(s.endsWith(QLatin1Char(')')) ? 1 : 0).trimmed();
        // Without a usable date the inner phrase alone would lose the rest, so the whole text is
        // kept.
        if (date.value.isEmpty()) date.phrase = s;
    } else {
        date.value = converted(s);
        if (date.value.isEmpty()) date.phrase = s;
    }
    return date;
}

// The 5.5.1 form of a value and a phrase as they stand.
QString plain551(const Phrased& date)
{
    // A value that is no 7.0 date cannot be taken apart into words with known meanings, so it is
    // written as it stands.
    if (!IsDate70(date.value)) return date.value;
    QStringList words = date.value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& w : words) {
        // Gregorian is the default calendar in 5.5.1, so its keyword is dropped; the emptied word
        // is removed after the loop.
        if (w == QLatin1String("GREGORIAN")) w.clear();
        if (w == QLatin1String("BCE")) w = QStringLiteral("B.C.");
        for (const auto& [escape, keyword] : Calendars) {
            if (w == QLatin1String(keyword) && w != QLatin1String("GREGORIAN")) w = QLatin1String(escape);
        }
    }
    words.removeAll(QString());
    const QString value = words.join(QLatin1Char(' '));
    if (date.phrase.isEmpty()) return value;
    QString phrase = date.phrase;
    // Parentheses inside the phrase would be confused with the pair that encloses it.
    phrase.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
    if (value.isEmpty()) return QStringLiteral("(%1)").arg(phrase);
    // INT takes one date, not a range or an approximation.
    if (!words.isEmpty() && Keywords.contains(words[0])) return value;
    return QStringLiteral("INT %1 (%2)").arg(value, phrase);
}

} // namespace

Phrased Date70(const QString& text)
{
    if (IsDate70(text)) return {text, {}};
    const QString s = text.simplified();
    Phrased date = computed(s);
    // The text as it was, wherever the 5.5.1 form of what was made would not give it back.
    if (plain551(date) != text) date.phrase = s;
    return date;
}

QString Date551(const Phrased& date)
{
    // A phrase alone was a phrase in parentheses, unless it holds a number: then it was a date written
    // in a form of its own.
    const bool asWritten = !date.value.isEmpty() || std::any_of(date.phrase.begin(), date.phrase.end(), [](QChar c) {
        return c.isDigit();
    });
    // If converting the phrase yields this very pair, the phrase is the source text: 1700 with
    // "1699/00" gives back "1699/00". A phrase edited since then, or a changed value, fails the
    // test and goes through plain551.
    if (!date.phrase.isEmpty() && asWritten && Date70(date.phrase) == date) return date.phrase;
    return plain551(date);
}

bool IsAge70(const QString& text)
{
    // Units stand in the order y, m, w, d, each at most once, with one blank between parts and one
    // after a bound. "99y 11m" and the empty text match; "11m 99y" and "<8y" do not.
    static const QRegularExpression age(
        QStringLiteral("\\A(?:(?:[<>] )?(?:[0-9]+y(?: [0-9]+m)?(?: [0-9]+w)?(?: [0-9]+d)?|[0-9]+m(?: "
                       "[0-9]+w)?(?: [0-9]+d)?|[0-9]+w(?: [0-9]+d)?|[0-9]+d))?\\z"));
    return age.match(text).hasMatch();
}

Phrased Age70(const QString& text)
{
    if (IsAge70(text)) return {text, {}};
    const QString s = text.simplified();
    const QString word = s.toUpper();
    Phrased age;
    if (word == QLatin1String("CHILD"))
        age.value = QStringLiteral("< 8y");
    else if (word == QLatin1String("INFANT"))
        age.value = QStringLiteral("< 1y");
    else if (word == QLatin1String("STILLBORN"))
        age.value = QStringLiteral("0y");
    else if (const auto read = readAge(s))
        age.value = ageText(*read, true);
    // The phrase is still empty at this call, so Age551 does not call back into Age70 and the
    // recursion ends. "CHILD" comes back as "< 8y", differs, and is kept as the phrase.
    if (age.value.isEmpty() || Age551(age) != text) age.phrase = s;
    return age;
}

QString Age551(const Phrased& age)
{
    // The same test as for dates: "< 8y" with the phrase CHILD gives CHILD again.
    if (!age.phrase.isEmpty() && Age70(age.phrase) == age) return age.phrase;
    // A 5.5.1 age, or a text of no form, stays as it is.
    if (!IsAge70(age.value)) return age.value;
    const auto read = readAge(age.value);
    // readAge finds no pair in an empty value, which IsAge70 accepts; it is then returned empty.
    return read ? ageText(*read, false) : age.value;
}
