#include "calendar.h"

namespace
{

// The number the ASCII digits text[from, to) write, or -1 when another character is among them.
int digitsValue(const QString& text, qsizetype from, qsizetype to)
{
    int value = 0;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

std::optional<QDate> ParseDate(const QString& text)
{
    // Parsed by hand rather than with a regular expression, since bulk work such as an import tests
    // hundreds of thousands of dates.
    const qsizetype n = text.size();
    int year = -1, month = -1, day = -1;
    if (n == 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
        year = digitsValue(text, 0, 4);
        month = digitsValue(text, 5, 7);
        day = digitsValue(text, 8, 10);
    } else {
        // m/d/yyyy to mm/dd/yyyy: one or two digits, one or two, three or four.
        const qsizetype first = text.indexOf(QLatin1Char('/'));
        const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char('/'), first + 1);
        if (first < 1 || first > 2 || second - first < 2 || second - first > 3 || n - second < 4 ||
            n - second > 5)
            return std::nullopt;
        month = digitsValue(text, 0, first);
        day = digitsValue(text, first + 1, second);
        year = digitsValue(text, second + 1, n);
    }
    if (month < 0 || day < 0 || year < 100 || year > 9999) return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    return date;
}

bool IsDate(const QString& text)
{
    return ParseDate(text).has_value();
}

bool IsDate(const std::optional<QString>& value)
{
    return value && IsDate(*value);
}

QString FormatDate(QDate date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString FormatDate(const QString& text)
{
    const auto date = ParseDate(text);
    return date ? FormatDate(*date) : text;
}

QString IsoDate(QDate date)
{
    // The parts at once: each of year(), month() and day() works them all out from the Julian day.
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 0 || year > 9999)
        return QStringLiteral("%1-%2-%3")
            .arg(year)
            .arg(month, 2, 10, QLatin1Char('0'))
            .arg(day, 2, 10, QLatin1Char('0'));
    // Formatted by hand rather than with QString::arg, since bulk writes format hundreds of thousands of
    // dates.
    const int parts[] = {year, month, day};
    QString iso(10, QLatin1Char('-'));
    QChar* const text = iso.data();
    const int digits[] = {4, 2, 2};
    int at = 0;
    for (int k = 0; k < 3; ++k) {
        int value = parts[k];
        for (int d = digits[k] - 1; d >= 0; --d, value /= 10)
            text[at + d] = QLatin1Char(static_cast<char>('0' + value % 10));
        at += digits[k] + 1;
    }
    return iso;
}
