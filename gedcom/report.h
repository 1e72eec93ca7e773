#pragma once

#include <QMap>
#include <QString>
#include <vector>

// What an export or import carried, and every item it could not carry as it stood.
struct ReportItem {
    int line = 0; // the GEDCOM line on import; 0 on export
    QString text;
};

struct Report {
    long long individuals = 0;
    long long relativesOnly = 0; // export: individuals known only as a relative's name
    long long families = 0;
    std::vector<ReportItem> renamed;   // import: a second individual of one name
    std::vector<ReportItem> inexact;   // import: dates kept as written in the remark
    std::vector<ReportItem> overLimit; // import: relatives beyond a list's capacity, in the remark
    std::vector<ReportItem> notCarried;
    QMap<QString, std::vector<int>> skipped; // import: data a family file has no place for, by tag path

    QString importText(const QString& from, const QString& into) const;
    QString exportText(const QString& from, const QString& into) const;
};
