#pragma once

#include "exportoptions.h"
#include "report.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QString>
#include <functional>
#include <memory>

class FamilyFileWriter;
class Progress;

// How moving a family between a family file and a GEDCOM file ended, as the command and the window
// both tell it: the same files, the same report, the same reasons.
struct GedcomOutcome {
    enum class Status { Done, Failed, BadUsage, Cancelled };
    Status status = Status::Done;
    QString file;    // the file a failure is about
    QString message; // why it failed, or what is wrong with the files given
    // The report when done; empty when there was not enough memory to make it, with the summary then.
    QString report;
    QString summary;
    long long individuals = 0;

    bool done() const { return status == Status::Done; }
    // "FILE: why", as a failure is told.
    QString failure() const { return file.isEmpty() ? message : file + QStringLiteral(": ") + message; }
};

// Writes the family file as GEDCOM into `out`, which takes the export's place only when it is whole:
// a failure or a cancel leaves no file there. The report's items past the first few go beside it.
GedcomOutcome ExportFamilyFile(const QString& family, const QString& out, const ExportOptions& options,
                               Progress* progress, QDate today = QDate::currentDate());

// Reads a GEDCOM file into a family file without individuals, in one transaction: the whole family
// arrives or nothing does. Made in two parts, so that the family file's transaction can begin on the
// thread that owns its window while the reading runs on another.
class GedcomImport
{
public:
    // Makes the writer into the family file; by default one of its own, holding the file's lock.
    using MakeWriter = std::function<std::unique_ptr<FamilyFileWriter>()>;
    GedcomImport(QString in, QString family);
    ~GedcomImport();
    GedcomImport(const GedcomImport&) = delete;
    GedcomImport& operator=(const GedcomImport&) = delete;

    // Opens the GEDCOM file, then the writer; false, with the outcome, when either is refused.
    bool prepare(const MakeWriter& makeWriter = {});
    // Reads and writes the family, then commits; on failure or cancel the family file is as it was.
    GedcomOutcome run(Progress* progress);
    // Set when prepare or run failed.
    const GedcomOutcome& outcome() const { return m_outcome; }

private:
    bool failed(const std::function<void()>& work);
    bool prepareGedzip(const MakeWriter& makeWriter);

    QString m_in;
    QString m_family;
    QFile m_file;
    std::shared_ptr<ReportFile> m_rest;
    Report m_report;
    std::unique_ptr<FamilyFileWriter> m_writer;
    GedcomOutcome m_outcome;
    std::unique_ptr<QTemporaryDir> m_scratch; // the GEDCOM of a GEDZIP file, unpacked
    QString m_media;                          // the folder its media files went into
};
