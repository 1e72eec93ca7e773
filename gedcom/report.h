#pragma once

#include <QMap>
#include <QString>
#include <vector>

// What an export or import carried, and every item it could not carry as it stood.
struct ReportItem {
    int line = 0; // the GEDCOM line on import; 0 on export
    QString text;
};

// Faults an import reads past, by kind, each with its line.
using FaultsByKind = QMap<QString, std::vector<ReportItem>>;

namespace Fault
{
inline constexpr const char* BadBytes = "Bytes that are no character, read as U+FFFD";
inline constexpr const char* DuplicateId = "Ids used twice, the later record kept as one of its own";
inline constexpr const char* DanglingPointer = "Pointers to no record, the link dropped";
inline constexpr const char* WrongKind = "Pointers to a record of another kind, the link dropped";
inline constexpr const char* NotPointer = "Links not written as a pointer @ID@, dropped";
inline constexpr const char* CrowdedFamily = "Families with more than two partners, the link dropped";
} // namespace Fault

struct Report {
    long long individuals = 0;
    long long relativesOnly = 0; // export: individuals known only as a relative's name
    long long families = 0;
    std::vector<ReportItem> renamed;   // import: a second individual of one name
    std::vector<ReportItem> inexact;   // import: dates kept as written in the remark
    std::vector<ReportItem> overLimit; // import: relatives beyond a list's capacity, in the remark
    std::vector<ReportItem> notCarried;
    FaultsByKind readPast;                   // import: faults in the file read past
    QMap<QString, std::vector<int>> skipped; // import: data a family file has no place for, by tag path

    QString importText(const QString& from, const QString& into) const;
    QString exportText(const QString& from, const QString& into) const;
};
