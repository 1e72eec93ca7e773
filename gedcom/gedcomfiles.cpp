#include "gedcomfiles.h"

#include "errors.h"
#include "exporter.h"
#include "familyrecords.h"
#include "gedcomerror.h"
#include "gedcomreader.h"
#include "gedzip.h"
#include "importer.h"
#include "progress.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace
{

// The cause, and that nothing was imported: a cause that is a sentence of its own gets one more.
QString nothingImported(const QString& cause)
{
    return cause.endsWith(QLatin1Char('.')) ? cause + QStringLiteral(" Nothing was imported.")
                                            : cause + QStringLiteral("; nothing was imported");
}

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

GedcomOutcome failure(GedcomOutcome::Status status, const QString& file, const QString& message)
{
    GedcomOutcome outcome;
    outcome.status = status;
    outcome.file = file;
    outcome.message = message;
    return outcome;
}

// The report of work that is done. Telling it cannot undo the work, so no failure here fails it.
GedcomOutcome done(ReportFile& rest, const std::function<QString()>& text, const QString& summary,
                   long long individuals)
{
    if (rest.used()) rest.finish();
    GedcomOutcome outcome;
    outcome.summary = summary;
    outcome.individuals = individuals;
    try {
        outcome.report = text();
    } catch (const std::bad_alloc&) {
        outcome.report.clear();
    }
    return outcome;
}

} // namespace

GedcomOutcome ExportFamilyFile(const QString& family, const QString& out, const ExportOptions& options,
                               Progress* progress, QDate today)
{
    if (sameFile(family, out))
        return failure(GedcomOutcome::Status::BadUsage, {},
                       QStringLiteral("the GEDCOM file would overwrite the family file"));
    // A GEDZIP file is GEDCOM 7.0 and the media files beside the family file, packed once the GEDCOM is
    // written whole beside it.
    const bool zipped = IsGedzip(out);
    const QString written = zipped ? out + QStringLiteral(".ged.part") : out;
    ExportOptions asked = options;
    if (zipped) asked.version = GedcomVersion::V70;
    QSaveFile file(written);
    const auto rest = std::make_shared<ReportFile>(out + QStringLiteral(".report.txt"));
    Report report;
    report.writeRestTo(rest);
    const auto failed = [&](const QString& which, const QString& message) {
        rest->remove();
        return failure(GedcomOutcome::Status::Failed, which, message);
    };
    try {
        const FamilyFileReader reader(family);
        if (!file.open(QIODevice::WriteOnly)) return failed(out, file.errorString());
        report = ExportGedcom(reader, file, progress, today, std::move(report), asked);
    } catch (const EngineError& e) {
        return failed(family, e.description());
    } catch (const WorkCancelled&) {
        rest->remove();
        return failure(GedcomOutcome::Status::Cancelled, out, QStringLiteral("the export was cancelled"));
    }
    // A failed write (a full disk) is told here with its reason, which commit() forgets; the bytes still
    // buffered are written first, so that their failure is told too.
    file.flush();
    if (file.error() != QFileDevice::NoError || !file.commit()) return failed(out, file.errorString());
    if (zipped) {
        try {
            PackGedzip(written, MediaFolder(family), out);
        } catch (const GedzipError& e) {
            QFile::remove(written);
            return failed(e.file(), e.message());
        }
        QFile::remove(written);
    }
    return done(
        *rest, [&] { return report.exportText(family, out); },
        QStringLiteral("Exported %1.").arg(CountOf(report.individuals, "individual", "individuals")),
        report.individuals);
}

GedcomImport::GedcomImport(QString in, QString family)
    : m_in(std::move(in)), m_family(std::move(family)), m_file(m_in),
      m_rest(std::make_shared<ReportFile>(m_family + QStringLiteral(".report.txt")))
{
    m_report.writeRestTo(m_rest);
}

// The writer goes first, rolling back what it did not commit, before the report's file goes.
GedcomImport::~GedcomImport()
{
    m_writer.reset();
}

bool GedcomImport::failed(const std::function<void()>& work)
{
    const auto fail = [&](const QString& file, const QString& message) {
        m_writer.reset();
        m_rest->remove();
        if (!m_media.isEmpty()) QDir(m_media).removeRecursively();
        m_outcome = failure(GedcomOutcome::Status::Failed, file, message);
        return true;
    };
    try {
        work();
        return false;
    } catch (const GedcomError& e) {
        return fail(m_in, nothingImported(QString::fromUtf8(e.what())));
    } catch (const EngineError& e) {
        return fail(m_family, nothingImported(e.description()));
    } catch (const std::bad_alloc&) {
        return fail(m_in, nothingImported(QStringLiteral("there is not enough memory to read it")));
    } catch (const WorkCancelled&) {
        fail(m_in, nothingImported(QStringLiteral("the import was cancelled")));
        m_outcome.status = GedcomOutcome::Status::Cancelled;
        return true;
    }
}

bool GedcomImport::prepare(const MakeWriter& makeWriter)
{
    if (sameFile(m_in, m_family)) {
        m_outcome = failure(GedcomOutcome::Status::BadUsage, {},
                            QStringLiteral("the GEDCOM file and the family file are the same file"));
        return false;
    }
    if (IsGedzip(m_in)) return prepareGedzip(makeWriter);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_outcome = failure(GedcomOutcome::Status::Failed, m_in, m_file.errorString());
        return false;
    }
    if (m_file.isSequential()) {
        // The import reads its file twice; what is no GEDCOM is still told so.
        if (failed([&] { GedcomReader(m_file).next(); })) return false;
        m_outcome = failure(GedcomOutcome::Status::Failed, m_in,
                            nothingImported(QStringLiteral("the import reads a GEDCOM file twice, so it must be a file on disk")));
        return false;
    }
    // The family file is locked and checked first, so a refusal comes before any reading.
    return !failed([&] { m_writer = makeWriter ? makeWriter() : std::make_unique<FamilyFileWriter>(m_family); });
}

// The family file first, as for any import; then the archive is unpacked, its media files into the
// folder named after the family file, which goes again when the import fails.
bool GedcomImport::prepareGedzip(const MakeWriter& makeWriter)
{
    if (failed([&] { m_writer = makeWriter ? makeWriter() : std::make_unique<FamilyFileWriter>(m_family); }))
        return false;
    m_scratch = std::make_unique<QTemporaryDir>();
    const QString gedcom = m_scratch->filePath(QStringLiteral("gedcom.ged"));
    try {
        UnpackGedzip(m_in, MediaFolder(m_family), gedcom);
    } catch (const GedzipError& e) {
        m_writer.reset();
        m_rest->remove();
        m_outcome = failure(GedcomOutcome::Status::Failed, e.file(), nothingImported(e.message()));
        return false;
    }
    m_media = MediaFolder(m_family);
    m_file.setFileName(gedcom);
    if (!m_file.open(QIODevice::ReadOnly)) return !failed([&] { throw GedcomError(1, m_file.errorString()); });
    return true;
}

GedcomOutcome GedcomImport::run(Progress* progress)
{
    if (failed([&] {
            FamilyFileWriter& writer = *m_writer;
            m_report = ImportGedcom(
                m_file, [&](IndividualRecord&& r) { writer.add(std::move(r)); },
                [&](long long with, KeptRecord&& kept) { writer.addKept(with, std::move(kept)); }, progress,
                std::move(m_report));
            writer.commit();
        }))
        return m_outcome;
    m_writer.reset();
    // The family is in the file from here on.
    return done(
        *m_rest,
        [&] {
            return m_report.importText(m_in, m_family) +
                   (m_media.isEmpty() ? QString() : QStringLiteral("The media files of the archive are in %1.\n").arg(m_media));
        },
        QStringLiteral("Imported %1 and %2.")
            .arg(CountOf(m_report.individuals, "individual", "individuals"),
                 CountOf(m_report.families, "family", "families")),
        m_report.individuals);
}
