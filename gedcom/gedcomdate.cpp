#include "gedcomdate.h"

#include <QRegularExpression>

namespace
{

const char* const Months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

const char* const FullMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                  "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

} // namespace

std::optional<QDate> ExactGedcomDate(const QString& text)
{
    static const QRegularExpression exact(QStringLiteral(
        "\\A\\s*(?:@#DGREGORIAN@\\s+)?([0-9]{1,2})\\s+([A-Za-z]{3,9})\\s+([0-9]{3,4})\\s*\\z"));
    const auto m = exact.match(text);
    if (!m.hasMatch()) return std::nullopt;
    // Some programs write the month in full ("29 December 1812"); that is as exact.
    const QString month = m.captured(2).toUpper();
    for (int i = 0; i < 12; ++i) {
        if (month == QLatin1String(Months[i]) || month == QLatin1String(FullMonths[i])) {
            const int year = m.captured(3).toInt();
            const QDate date(year, i + 1, m.captured(1).toInt());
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
    return QStringLiteral("%1 %2 %3")
        .arg(date.day())
        .arg(QLatin1String(Months[date.month() - 1]))
        .arg(date.year());
}
