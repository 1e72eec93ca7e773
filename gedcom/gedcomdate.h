#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <optional>

// The day a GEDCOM date names exactly ("7 MAR 1950", the month also in full, optionally marked
// @#DGREGORIAN@ or GREGORIAN), or nothing for every inexact form: ABT, BEF, AFT, BET … AND, FROM … TO, a year or month
// alone, a dual year, a phrase, another calendar. Years before 100 cannot be held in a family file and count
// as inexact too.
std::optional<QDate> ExactGedcomDate(const QString& text);
// The text is an exact day as GedcomDate writes it, so that writing the day gives the text back.
bool IsWrittenGedcomDate(const QString& text);
// The first year a date text mentions, for telling apart two people of one name; 0 when none.
int YearOfGedcomDate(const QString& text);
// "7 MAR 1950".
QString GedcomDate(QDate date);
// The same in ASCII, written into the room given, without a string of its own.
struct GedcomDateText {
    explicit GedcomDateText(QDate date);
    QByteArrayView bytes() const { return {text, size}; }
    char text[32];
    qsizetype size = 0;
};
