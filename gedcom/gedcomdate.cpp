#include "gedcomdate.h"

#include <QRegularExpression>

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

} // namespace

std::optional<QDate> ExactGedcomDate(const QString& text)
{
    // Read by hand, not by a pattern: an import tests every date of the file, twice. The form: blanks,
    // @#DGREGORIAN@ and blanks, the day in one or two digits, blanks, the month in three to nine letters,
    // blanks, the year in three or four digits, blanks; the first two and the last may be missing.
    static const QString gregorian = QStringLiteral("@#DGREGORIAN@");
    qsizetype at = runEnd(text, 0, isBlank);
    if (QStringView(text).sliced(at).startsWith(gregorian)) {
        const qsizetype after = at + gregorian.size();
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
    const QString month = monthText->toString().toUpper();
    for (int i = 0; i < 12; ++i) {
        if (month == QLatin1String(Months[i]) || month == QLatin1String(FullMonths[i])) {
            const int year = yearText->toInt();
            const QDate date(year, i + 1, dayText->toInt());
            if (year < 100 || !date.isValid()) return std::nullopt;
            return date;
        }
    }
    return std::nullopt;
}

int YearOfGedcomDate(const QString& text)
{
    static const QRegularExpression year(QStringLiteral("(?<![0-9])([0-9]{3,4})(?![0-9])"));
    const auto m = year.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString GedcomDate(QDate date)
{
    return QString::number(date.day()) + QLatin1Char(' ') + QLatin1String(Months[date.month() - 1]) +
           QLatin1Char(' ') + QString::number(date.year());
}
