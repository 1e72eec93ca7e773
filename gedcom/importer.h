#pragma once

#include "familyrecords.h"
#include "report.h"

#include <QByteArray>
#include <QIODevice>
#include <functional>
#include <vector>

class Progress;

// Reads a GEDCOM file as other programs write it into the records of a family file, in the file's order
// of INDI records, and reports what it could not carry. It reads the device twice from where it stands
// (it must be seekable), holding only what links need: ids, names, families. Throws GedcomError naming the
// line of a fault that leaves the file unreadable (no GEDCOM, broken levels, cut short) before the sink
// sees any record.
Report ImportGedcom(QIODevice& in, const std::function<void(IndividualRecord&&)>& sink,
                    Progress* progress = nullptr);

struct ImportResult {
    std::vector<IndividualRecord> records;
    Report report;
};

// The same for a file held in memory.
ImportResult ImportGedcom(const QByteArray& bytes, Progress* progress = nullptr);
