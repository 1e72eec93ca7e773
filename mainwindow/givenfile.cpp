// The family file named on the command line, and the writable copy offered for a read-only one, so
// that a family can be started from the installed empty file without a shell.
#include "frmmain.h"

#include "family.h"
#include "filelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{

// Where the program's family files are installed: the folder the build was configured for, and the one
// beside the program's own, for an installation moved elsewhere.
bool inInstalledFolder(const QString& path)
{
    const QString folder = QFileInfo(path).canonicalPath();
    if (folder.isEmpty()) return false;
    for (const QString& installed :
         {QStringLiteral(QUENDRY_INSTALLED_DATA_DIR),
          QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quendry")}) {
        const QString canonical = QFileInfo(installed).canonicalFilePath();
        if (!canonical.isEmpty() && canonical == folder) return true;
    }
    return false;
}

// The file's name in the documents folder, numbered when a file of that name is there already, so
// that the suggestion never names a family the user has.
QString freshSuggestion(const QString& path)
{
    const QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    const QFileInfo given(path);
    QString name = given.fileName();
    for (int n = 2; QFileInfo::exists(documents.filePath(name)); ++n)
        name = QStringLiteral("%1 %2.%3").arg(given.completeBaseName(), QString::number(n), given.suffix());
    return documents.filePath(name);
}

// Why an existing file may not be replaced by the copy, or empty when it may: only a writable family
// file without individuals that no Quendry window has open is written over.
QString whyNotReplaced(const QString& target, const QString& source, FamilyFileLock& lock)
{
    const QFileInfo existing(target);
    if (!existing.exists()) return {};
    if (existing.canonicalFilePath() == QFileInfo(source).canonicalFilePath() || inInstalledFolder(target) ||
        ModeForbidsWriting(target))
        return QStringLiteral("%1 is the family file itself or one that is not to be written.").arg(target);
    try {
        lock = LockFamilyFile(target);
    } catch (const FamilyFileInUse& inUse) {
        return (inUse.holder() == FileHolder::Import
                    ? QStringLiteral("%1 is being written by an import.")
                    : QStringLiteral("%1 is open in another Quendry window."))
            .arg(target);
    } catch (const EngineError&) {
        return QStringLiteral("%1 cannot be read.").arg(target);
    }
    try {
        const auto db = Database::OpenDatabase(target, Database::Threads::Any, Database::Access::ReadOnly);
        if (db->OpenRecordset()->HasCurrentRecord())
            return QStringLiteral("%1 holds a family of its own.").arg(target);
    } catch (const EngineError&) {
        return QStringLiteral("%1 is not a family file.").arg(target);
    }
    return {};
}

// Writes the copy to a temporary file and renames it into place once it is complete, so that a failure
// part way never leaves a half-written file under the user's name.
bool writeCopy(const QString& from, const QString& to)
{
    QFile source(from);
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) return false;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) return false;
    }
    // A file replaced keeps its permissions; the copy is there to be written.
    return target.commit() && QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner);
}

} // namespace

void frmMain::OpenGivenFile(const QString& path)
{
    runGuarded([&] {
        const Database::Access access =
            inInstalledFolder(path) ? Database::Access::ReadOnly : Database::Access::AsTheFileAllows;
        if (!OpenDB(path, access)) return;
        offerWritableCopy(path, access);
        if (IsDBOpen()) showOpenedFile();
    });
}

void frmMain::offerWritableCopy(const QString& path, Database::Access access)
{
    // An installed family, the sample one, is offered too: a user who changes it learns at once.
    if (!FamilyDb->ReadOnly() || (IndividualSet->HasCurrentRecord() && access != Database::Access::ReadOnly))
        return;
    QString failure;
    const std::optional<QString> copy =
        SaveCopyOf(path, QStringLiteral("Save a writable copy of the family file"), &failure);
    if (!copy) {
        // Declined too, so that the empty file's invitation to start a family is not taken for a promise.
        const QString readOnly = QStringLiteral("The family file stays open for reading only.");
        m_seams.messages.plain(failure.isEmpty() ? readOnly : failure + QLatin1Char(' ') + readOnly);
        return;
    }
    CloseDB();
    // A copy that does not open leaves the message and the file the user gave.
    if (!OpenDB(*copy)) ::OpenDB(path, access);
}

std::optional<QString> frmMain::SaveCopyOf(const QString& source, const QString& title, QString* failure)
{
    for (;;) {
        const std::optional<QString> copy = m_seams.saveFile.getSaveFileName(
            this, title, freshSuggestion(source), QStringLiteral("Database files (*.mdb)"));
        if (!copy) return std::nullopt;
        // Held until the copy is in place, so that no window opens the file being replaced meanwhile.
        FamilyFileLock replaced;
        const QString refused = whyNotReplaced(*copy, source, replaced);
        if (!refused.isEmpty()) {
            m_seams.messages.plain(refused +
                                   QStringLiteral(" The copy was not written over it; choose another "
                                                  "name."));
            continue;
        }
        if (!writeCopy(source, *copy)) {
            *failure = QStringLiteral("The copy could not be written to ") + *copy + QLatin1Char('.');
            return std::nullopt;
        }
        return copy;
    }
}

QString EmptyFamilyFile()
{
    const QString name = QStringLiteral("/Quendata.mdb");
    const QString beside = QCoreApplication::applicationDirPath() + name;
    if (QFileInfo::exists(beside)) return beside;
    const QString moved = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quendry") + name;
    return QFileInfo::exists(moved) ? moved : QStringLiteral(QUENDRY_INSTALLED_DATA_DIR) + name;
}
