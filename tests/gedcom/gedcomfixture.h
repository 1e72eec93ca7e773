#pragma once

#include "familyrecords.h"
#include "gedcomreader.h"
#include "familyinmemory.h"

#include <QHash>

#include <QByteArray>
#include <QString>

// A GEDCOM file around the given record lines: a 5.5.1 header declaring `charset`, the lines, TRLR.
// Lines are joined by LF.
QByteArray Gedcom(const QString& records, const QString& charset = QStringLiteral("UTF-8"));
ImportResult ImportText(const QString& records);
// The single record of that name, which the test expects to exist.
const IndividualRecord& Named(const ImportResult& result, const QString& name);
QByteArray Sample(const QString& fileName);
QString SamplePath(const QString& fileName);

// quendry-gedcom run with these arguments.
struct CommandRun {
    int status;
    QString out, err;
};
CommandRun RunGedcomCommand(const QStringList& args);

// What the 7.0 validator says of a file; empty when it finds no fault.
QString ValidatorFaults(const QString& path);

// A whole GEDCOM file as one list of lines, each record's lines after its level-0 line, for looking at
// what an export wrote.
class GedcomFile
{
public:
    static GedcomFile read(const QByteArray& bytes);
    std::span<const GedcomLine> lines() const { return m_lines.lines(); }
    const GedcomLine& at(int index) const { return m_lines.at(index); }
    GedcomRecord::Children children(int index) const { return m_lines.children(index); }
    int child(int index, const QString& tag) const { return m_lines.child(index, tag); }
    // The index of the level-0 record with this id, or -1.
    int record(const QString& xref) const { return m_records.value(xref, -1); }

private:
    GedcomRecord m_lines;
    QHash<QString, int> m_records;
};
