#include "gedcomdate.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstring>

namespace
{

const char* const Months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

const char* const FullMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                  "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// The white space of the GEDCOM forms: ASCII blanks, tabs and line ends only.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

// The end of the run of characters from `at` on that pass the test.
template <class Test> qsizetype runEnd(const QString& text, qsizetype at, Test test)
{
    while (at < text.size() && test(text[at]))
        ++at;
    return at;
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode() | 0x20;
    return c.unicode() < 0x80 && u >= u'a' && u <= u'z';
}

// The value of a run of ASCII digits.
int numberOf(QStringView digits)
{
    int value = 0;
    for (const QChar c : digits)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

} // namespace

std::optional<QDate> ExactGedcomDate(const QString& text)
{
    // Read by hand, not by a pattern: an import tests every date of the file, twice. The form: blanks,
    // @#DGREGORIAN@ and blanks, the day in one or two digits, blanks, the month in three to nine letters,
    // blanks, the year in three or four digits, blanks; the first two and the last may be missing.
    static const QString gregorian = QStringLiteral("@#DGREGORIAN@");
    qsizetype at = runEnd(text, 0, isBlank);
    // 7.0 names the calendar by a keyword.
    static const QString keyword = QStringLiteral("GREGORIAN");
    const bool escaped = QStringView(text).sliced(at).startsWith(gregorian);
    if (escaped || QStringView(text).sliced(at).startsWith(keyword)) {
        const qsizetype after = at + (escaped ? gregorian : keyword).size();
        at = runEnd(text, after, isBlank);
        if (at == after) return std::nullopt;
    }
    // One run of what passes the test, of a length from `least` to `most`, then blanks (at least one
    // unless it ends the text); its text.
    const auto field = [&](auto test, qsizetype least, qsizetype most,
                           bool last) -> std::optional<QStringView> {
        const qsizetype end = runEnd(text, at, test);
        if (end - at < least || end - at > most) return std::nullopt;
        const QStringView value = QStringView(text).sliced(at, end - at);
        at = runEnd(text, end, isBlank);
        if (at == end && !(last && at == text.size())) return std::nullopt;
        return value;
    };
    const auto dayText = field(isAsciiDigit, 1, 2, false);
    if (!dayText) return std::nullopt;
    const auto monthText = field(isAsciiLetter, 3, 9, false);
    if (!monthText) return std::nullopt;
    const auto yearText = field(isAsciiDigit, 3, 4, true);
    if (!yearText || at != text.size()) return std::nullopt;
    // Some programs write the month in full ("29 December 1812"); that is as exact.
    char month[10] = {}; // its ASCII letters in upper case
    for (qsizetype i = 0; i < monthText->size(); ++i)
        month[i] = static_cast<char>((*monthText)[i].unicode() & ~0x20);
    for (int i = 0; i < 12; ++i) {
        if (std::strcmp(month, Months[i]) == 0 || std::strcmp(month, FullMonths[i]) == 0) {
            const int year = numberOf(*yearText);
            const QDate date(year, i + 1, numberOf(*dayText));
            if (year < 100 || !date.isValid()) return std::nullopt;
            return date;
        }
    }
    return std::nullopt;
}

bool IsWrittenGedcomDate(const QString& text)
{
    qsizetype at = 0;
    // A number of `least` to `most` digits without a leading zero, or -1.
    const auto number = [&](qsizetype least, qsizetype most) {
        const qsizetype end = runEnd(text, at, isAsciiDigit);
        const QStringView digits = QStringView(text).sliced(at, end - at);
        at = end;
        return digits.size() < least || digits.size() > most || digits[0] == u'0' ? -1 : numberOf(digits);
    };
    const auto blank = [&] { return at < text.size() && text[at++] == u' '; };
    const int day = number(1, 2);
    if (day < 0 || !blank()) return false;
    const QStringView monthText = QStringView(text).sliced(at, std::min<qsizetype>(3, text.size() - at));
    at += monthText.size();
    if (!blank()) return false;
    const int year = number(3, 4);
    if (year < 0 || at != text.size()) return false;
    for (int i = 0; i < 12; ++i) {
        if (monthText == QLatin1String(Months[i], 3)) return QDate(year, i + 1, day).isValid();
    }
    return false;
}

int YearOfGedcomDate(const QString& text)
{
    // By hand, not by a pattern: the first read tests each birth. The first run of three or four
    // digits that is not part of a longer one.
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = runEnd(text, at, isAsciiDigit);
        if (end - at == 3 || end - at == 4) return numberOf(QStringView(text).sliced(at, end - at));
        at = std::max(end, at + 1);
    }
    return 0;
}

GedcomDateText::GedcomDateText(QDate date)
{
    if (!date.isValid()) return;
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    char* at = std::to_chars(text, text + 3, day).ptr;
    *at++ = ' ';
    at = std::copy_n(Months[month - 1], 3, at);
    *at++ = ' ';
    at = std::to_chars(at, std::end(text), year).ptr;
    size = at - text;
}

QString GedcomDate(QDate date)
{
    const GedcomDateText written(date);
    return QString::fromLatin1(written.bytes());
}
