#pragma once

#include "familyrecords.h"
#include "report.h"

#include <QIODevice>
#include <functional>
#include <vector>

class Progress;

// Reads a GEDCOM file as other programs write it into the records of a family file, in the file's order
// of INDI records, and reports what it could not carry. It reads the device twice from where it stands
// (it must be seekable), holding only what links need: ids, names, families. Throws GedcomError naming the
// line of a fault that leaves the file unreadable (no GEDCOM, broken levels, cut short) before the sink
// sees any record.
// What the columns cannot hold is kept: a record's own in its IndividualRecord, a family's and the
// file's other records (sources, notes) through keptSink, with the individual of that place in the sink's
// order or -1 for the whole file, never before the sink has that individual.
using KeptSink = std::function<void(long long, KeptRecord&&)>;
// The report given collects what it could not carry, into its file of the rest when it has one.
Report ImportGedcom(QIODevice& in, const std::function<void(IndividualRecord&&)>& sink,
                    const KeptSink& keptSink, Progress* progress = nullptr, Report report = {});
