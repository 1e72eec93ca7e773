/*
 * Builds GEDCOM input for tests, from literal record lines or sample files, and runs the
 * quendry-gedcom command and the 7.0 validator as child processes. Import tests go from ImportText
 * to Named, which picks a person out of the result, while exported bytes go through
 * GedcomFile::read to be checked line by line. A sample that cannot be opened is thrown as
 * std::runtime_error, but a command that overruns its time is reported through its status.
 */
#include "gedcomfixture.h"
#include "waiting.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <stdexcept>

QByteArray Gedcom(const QString& records, const QString& charset)
{
    // The trailer is appended directly, so `records` must end with its own LF. The bytes are UTF-8
    // whatever `charset` declares.
    return (QStringLiteral("0 HEAD\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR %1\n").arg(charset) +
            records + QStringLiteral("0 TRLR\n"))
        .toUtf8();
}

ImportResult ImportText(const QString& records)
{
    return ImportGedcom(Gedcom(records));
}

// The reference points into `result`, which must outlive it.
const IndividualRecord& Named(const ImportResult& result, const QString& name)
{
    for (const IndividualRecord& r : result.records) {
        if (r.name == name) return r;
    }
    ADD_FAILURE() << "no record named " << name.toStdString();
    throw std::runtime_error("missing record");
}

QString SamplePath(const QString& fileName)
{
    return QStringLiteral(QUENDRY_GEDCOM_SAMPLES "/") + fileName;
}

QByteArray Sample(const QString& fileName)
{
    QFile file(SamplePath(fileName));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing sample");
    return file.readAll();
}

CommandRun RunGedcomCommand(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(QUENDRY_GEDCOM_COMMAND), args);
    if (!process.waitForFinished(GenerousWait)) {
        process.kill();
        process.waitForFinished();
        return {-1, {}, QStringLiteral("quendry-gedcom did not end within the bound")};
    }
    // A crash gives -1, like a timeout, because exitCode() means something only after a normal
    // exit.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

GedcomFile GedcomFile::read(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    GedcomReader reader(buffer);
    GedcomFile file;
    while (const GedcomRecord* r = reader.next()) {
        // Stored before the record's lines are appended, so the size is the index of its level-0
        // line: after a first record of 3 lines, the second gets 3.
        if (!r->at(0).xref.isEmpty())
            file.m_records.insert(r->at(0).xref, static_cast<int>(file.lines().size()));
        for (const GedcomLine& line : r->lines())
            file.m_lines.append(line);
    }
    file.m_lines.close();
    return file;
}

QString ValidatorFaults(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral(QUENDRY_GEDCOM7_DIR "/validate7.py"), path});
    if (!python.waitForFinished(120000)) throw std::runtime_error("the validator did not finish");
    const QString said = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
    // A failure that printed nothing still needs a text, since an empty result means no fault.
    return python.exitCode() == 0 ? QString() : said.isEmpty() ? QStringLiteral("exit status %1").arg(python.exitCode()) : said;
}
