#pragma once

#include "familyrecords.h"
#include "report.h"

#include <QByteArray>
#include <vector>

class Progress;

struct ImportResult {
    std::vector<IndividualRecord> records; // in the file's order of INDI records
    Report report;
};

// Reads a GEDCOM file as other programs write it into the records of a family file. Throws GedcomError
// naming the line of a fault that leaves the file unreadable (broken levels, a dangling pointer, …).
ImportResult ImportGedcom(const QByteArray& bytes, Progress* progress = nullptr);
