#pragma once

#include "gedcomreader.h"

#include <QStringList>

// Kept lines in their GEDCOM 5.5.1 form, for an export that says 5.5.1: lines a 7.0 file wrote that have
// one are rewritten (SNOTE as NOTE, EXID as REFN, UID as _UID); those without one (TRAN, PHRASE, MIME,
// EXTYPE, pointers to @VOID@) lose their tag, which WriteSubtree then leaves out with the lines below, and
// each is said in `left`.
void To551(GedcomRecord& record, QStringList& left);
