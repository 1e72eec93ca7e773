#pragma once

#include "exporter.h"
#include "familyrecords.h"
#include "importer.h"

#include <QByteArray>
#include <QDate>

#include <QString>
#include <vector>

// Whole families held in memory, for the tests and benchmarks that make a family file from records or
// compare one with them. The program itself streams.

// Every record in file order.
std::vector<IndividualRecord> ReadFamilyFile(const QString& path);
// The records written into a family file without individuals, in one transaction.
void WriteFamilyFile(const QString& path, const std::vector<IndividualRecord>& records);

struct ImportResult {
    std::vector<IndividualRecord> records;
    std::vector<KeptRecord> fileKept; // the file's kept records, not an individual's
    Report report;
};

// An import of a GEDCOM file held in memory, its kept records numbered as a family file numbers them.
ImportResult ImportGedcom(const QByteArray& bytes, Progress* progress = nullptr);

struct ExportResult {
    QByteArray gedcom; // GEDCOM in UTF-8
    Report report;
};

// An export of records held in memory, with the kept records of the whole file beside them.
ExportResult ExportGedcom(const std::vector<IndividualRecord>& records, Progress* progress = nullptr,
                          QDate today = QDate::currentDate(), const std::vector<KeptRecord>& fileKept = {},
                          const ExportOptions& options = {});
// What an import gave, with the file's kept records.
ExportResult ExportGedcom(const ImportResult& imported, QDate today = QDate::currentDate(),
                          const ExportOptions& options = {});
