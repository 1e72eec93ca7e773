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
// A line and every line below it, but for empty notes, which say nothing and which readers warn of.
void WriteSubtree(GedcomWriter& out, const GedcomRecord& record, int index);

// The tag is this one. Tags are short and ASCII, so they are compared here rather than through the
// general string comparison, which an import calls for each tag of every line it reads.
template <size_t N> bool IsTag(const QString& tag, const char (&name)[N])
{
    if (tag.size() != static_cast<qsizetype>(N - 1)) return false;
    for (size_t i = 0; i + 1 < N; ++i) {
        if (tag[static_cast<qsizetype>(i)] != QLatin1Char(name[i])) return false;
    }
    return true;
}

// A value that says no ("DIV N").
bool SaysNo(const QString& value);
// The line ends a marriage: a DIV that does not say no, or an EVEN of TYPE "Marriage ended".
bool IsMarriageEnd(const GedcomRecord& record, int i);
