#pragma once

#include "gedcomreader.h"

#include <QString>

// A name as a GEDCOM NAME line gives it: "Given /Surname/ suffix", a "/" of the name itself a blank. When
// the name holds a "/", its exact parts go into GIVN, SURN and NSFX as well.
struct GedcomName {
    QString value;
    QString given, surname, suffix;
    bool slashed = false;
};
GedcomName SplitName(const QString& name);

// A piece of a name that a NAME line may hold below it (the tag table's InName): the import reads these
// as the name and the export makes them agree with a changed one.
bool IsNamePiece(const QString& tag);

// "Given /Surname/ suffix" becomes "Given Surname suffix", each slash a break between words; without a
// NAME value, its parts. Parts that hold a "/", which the NAME value cannot, give the name when they agree
// with it apart from the slashes.
QString PersonalName(const GedcomRecord& record, int nameLine);
// The text as QString::simplified gives it, shared without a copy when it already is.
bool IsSimplified(QStringView text);
QString Simplified(const QString& text);
// The NAME value gives a name (not only blanks and slashes).
bool HasName(const QString& value);
// The NAME value, read alone as a name, is what SplitName of that name gives with SpacedName's blanks:
// the export writes it back as it stands.
bool IsWrittenName(const QString& value);
// A NAME value with a blank on each side of its surname where it had none ("Bernice/Pauahi/"), as the
// export writes one; the name it gives stays the same.
QString SpacedName(const QString& value);

// The name an import gives an individual whose record has none ("NAME //" or no NAME line).
inline const QString NamelessName = QStringLiteral("Unnamed");
// The name is that one, or that one made distinct ("Unnamed (I7)").
bool IsNamelessName(const QString& name);
