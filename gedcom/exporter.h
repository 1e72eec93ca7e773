#pragma once

#include "familyrecords.h"
#include "report.h"

#include <QByteArray>
#include <QDate>
#include <vector>

class Progress;

struct ExportResult {
    QByteArray gedcom; // GEDCOM 5.5.1 in UTF-8
    Report report;
};

// Each record becomes an INDI; a name that only a relation holds becomes an INDI with just that name.
// Couples, parents and brothers and sisters become FAM records, one per couple, with matching back-links.
ExportResult ExportGedcom(const std::vector<IndividualRecord>& records, Progress* progress = nullptr,
                          QDate today = QDate::currentDate());
