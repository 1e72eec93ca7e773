#include "calendar.h"

#include <QRegularExpression>

std::optional<QDate> ParseDate(const QString& text)
{
    static const QRegularExpression usForm(QStringLiteral("\\A([0-9]{1,2})/([0-9]{1,2})/([0-9]{3,4})\\z"));
    static const QRegularExpression isoForm(QStringLiteral("\\A([0-9]{4})-([0-9]{2})-([0-9]{2})\\z"));
    int year = 0, month = 0, day = 0;
    if (const auto m = usForm.match(text); m.hasMatch()) {
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
        year = m.captured(3).toInt();
    } else if (const auto iso = isoForm.match(text); iso.hasMatch()) {
        year = iso.captured(1).toInt();
        month = iso.captured(2).toInt();
        day = iso.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    if (year < 100 || year > 9999) return std::nullopt;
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
    if (date.year() < 0 || date.year() > 9999)
        return QStringLiteral("%1-%2-%3")
            .arg(date.year())
            .arg(date.month(), 2, 10, QLatin1Char('0'))
            .arg(date.day(), 2, 10, QLatin1Char('0'));
    // Written by hand: bulk writes format hundreds of thousands of dates.
    const int parts[] = {date.year(), date.month(), date.day()};
    QString iso(10, QLatin1Char('-'));
    const int digits[] = {4, 2, 2};
    int at = 0;
    for (int k = 0; k < 3; ++k) {
        int value = parts[k];
        for (int d = digits[k] - 1; d >= 0; --d, value /= 10)
            iso[at + d] = QLatin1Char(static_cast<char>('0' + value % 10));
        at += digits[k] + 1;
    }
    return iso;
}

QString StoredDate(const QString& text)
{
    const std::optional<QDate> date = ParseDate(text);
    return date ? IsoDate(*date) : text;
}
