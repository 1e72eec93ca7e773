#pragma once

#include "gedcomreader.h"
#include "gedcomwriter.h"

#include <QString>
#include <functional>

// Kept records are GEDCOM text, level 0 first, as GedcomWriter writes it.
QString KeptText(const std::function<void(GedcomWriter&)>& write);
// The record a kept text holds. Throws GedcomError for a text that is no GEDCOM record.
GedcomRecord ReadKept(const QString& lines);
// One line as it was read: its level, its id at level 0, its tag and its value or pointer.
void WriteLine(GedcomWriter& out, const GedcomLine& line);
// A line and every line below it, but for empty notes, which say nothing and which readers warn of, and
// lines without a tag (left out) with the lines below them.
void WriteSubtree(GedcomWriter& out, const GedcomRecord& record, int index);

// The name of the submitter an export writes when the family has none of its own.
inline const QString ExportSubmitterName = QStringLiteral("Quendry");

// A value that says no ("DIV N").
bool SaysNo(const QString& value);
// The line ends a marriage: a DIV that does not say no, or an EVEN of TYPE "Marriage ended".
bool IsMarriageEnd(const GedcomRecord& record, int i);
