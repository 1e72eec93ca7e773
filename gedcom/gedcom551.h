#pragma once

#include "gedcomreader.h"

#include <QHash>
#include <QStringList>
#include <vector>

// Kept lines in their GEDCOM 5.5.1 form, for an export that says 5.5.1: lines a 7.0 file wrote that have
// one are rewritten (SNOTE as NOTE, EXID as REFN, or as the RIN or AFN a 7.0 export made of one, UID as
// _UID, TRAN as the ROMN or FONE it was made of, dates and ages with their phrases in 5.5.1 form, SEX X as
// U, media types as formats, ROLE as RELA); those without one (other TRAN, PHRASE, MIME, NO, SCHMA,
// pointers to @VOID@ and the like) lose their tag, which WriteSubtree then leaves out with the lines
// below, and each is said in `left`.
// `restore` gives the tags that extension tags of a 7.0 export were made of.
void To551(GedcomRecord& record, QStringList& left, const QHash<QString, QString>& restore = {});
// Those tags, from the SCHMA of a header.
QHash<QString, QString> RestoredTags(const GedcomRecord& head);

// Readers of 5.5.1 take one file for each medium. A media record of several files becomes a record for each:
// the first keeps the record's id and its other lines, each further file goes to a record of its own, by
// the ids given.
std::vector<GedcomRecord> OneFileEach(const GedcomRecord& media, const QStringList& ids);
// The media of a record as readers of 5.5.1 take them: each pointer to a record so divided followed by
// pointers to the records of its further files, a medium written inline with several files written once
// for each file, and a link to a medium without the lines 7.0 gives one below it (said in `left`).
void Media551(GedcomRecord& record, const QHash<QString, QStringList>& divided, QStringList& left);
