#pragma once

#include "exportoptions.h"
#include "familyrecords.h"
#include "report.h"

#include <QDate>
#include <QIODevice>
#include <functional>
#include <optional>
#include <vector>

class Progress;

// Gives every record to the function, in file order, with what an import kept of it, at least the parts
// asked for; an export asks for them several times.
using RecordScan = std::function<void(RecordParts, const std::function<void(const IndividualRecord&)>&)>;
// Gives every kept record in order, one by one, then nothing; each call starts a pass of its own.
using KeptRows = std::function<std::optional<KeptRecord>()>;
using KeptScan = std::function<KeptRows()>;
// Gives every record's name and links, in file order, with what an import kept of it.
using LinksScan = std::function<void(const std::function<void(const RecordLinks&)>&)>;
// Gives every record's own fields, in file order, with what an import kept of it.
using FieldsScan = std::function<void(const std::function<void(const RecordFields&)>&)>;

// Each record becomes an INDI; a name that only a relation holds becomes an INDI with just that name.
// Couples, parents and brothers and sisters become FAM records, one per couple, with matching back-links.
// What an import kept goes back where it came from, but what the columns hold wins where the user
// changed it. It writes as it goes, holding the names and the families but no record; a device that
// fails keeps its error.
// The report given collects what it could not carry, into its file of the rest when it has one.
// The options say the version: 5.5.1, or 7.0 with the kept lines of a 5.5.1 file converted.
Report ExportGedcom(const RecordScan& scan, const KeptScan& fileKept, QIODevice& out,
                    Progress* progress = nullptr, QDate today = QDate::currentDate(), Report report = {},
                    const ExportOptions& options = {});
// The same from a family file, whose names and links are read as the file holds them, in UTF-8.
Report ExportGedcom(const FamilyFileReader& reader, QIODevice& out, Progress* progress = nullptr,
                    QDate today = QDate::currentDate(), Report report = {}, const ExportOptions& options = {});
