#pragma once

#include <QString>

// A date or an age in its GEDCOM 7.0 form, with the phrase that says what the form alone cannot.
struct Phrased {
    QString value;
    QString phrase; // empty when the value says it all
    bool operator==(const Phrased&) const = default;
};

enum class DateKind { Value, Period, Exact };

// The text is a date of that kind as GEDCOM 7.0 writes one (an empty value is one, but for an exact date).
bool IsDate70(const QString& text, DateKind kind = DateKind::Value);
// A date another version wrote, in 7.0 form: left as it is when it is one already; calendar escapes as
// keywords, full month names abbreviated, a dual year as its later year, INT and a phrase in parentheses
// as a phrase. The phrase holds the text as it was whenever the 5.5.1 form of the value would not give
// it back; a text that makes no date is all phrase.
Phrased Date70(const QString& text);
// The 5.5.1 form of a 7.0 date: the phrase itself when it is the date it was made of (a phrase alone
// only when it holds a number), the calendar keywords as escapes, a phrase as INT date (phrase) or
// (phrase).
QString Date551(const Phrased& date);

// The same for ages: "0", "<8", "11m99y" become "0y", "< 8y", "99y 11m"; CHILD, INFANT and STILLBORN
// the bounds they name. The 5.5.1 form of a 7.0 age has its weeks in days; an age of no 7.0 form stays.
bool IsAge70(const QString& text);
Phrased Age70(const QString& text);
QString Age551(const Phrased& age);
