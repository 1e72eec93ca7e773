#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The date test and the date texts of the program. A date is typed as m/d/yyyy or mm/dd/yyyy (month
// first, a year of three or four digits from 100 to 9999) or as ISO yyyy-mm-dd, the form stored in the
// file. Anything else -- blanks, two-digit years, partial texts, trailing characters, impossible dates --
// is not a date.
std::optional<QDate> ParseDate(const QString& text);
bool IsDate(const QString& text);
bool IsDate(const std::optional<QString>& value);

// "mm/dd/yyyy" for a text that is a date; any other text comes back unchanged.
QString FormatDate(const QString& text);
QString FormatDate(QDate date);

// The stored form of a date.
QString IsoDate(QDate date);
