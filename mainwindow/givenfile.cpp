// The family file named on the command line, and the writable copy offered for a read-only one, so
// that a family can be started from the installed empty file without a shell.
#include "frmmain.h"

#include "family.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{

// The whole file or nothing: the copy replaces an existing file only once it is complete.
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
        if (!OpenDB(path)) return;
        offerWritableCopy(path);
        if (IsDBOpen()) showOpenedFile();
    });
}

void frmMain::offerWritableCopy(const QString& path)
{
    if (!FamilyDb->ReadOnly() || IndividualSet->HasCurrentRecord()) return;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const std::optional<QString> copy = m_seams.saveFile.getSaveFileName(
        this, QStringLiteral("Save a writable copy of the family file"),
        documents + QLatin1Char('/') + QFileInfo(path).fileName(), QStringLiteral("Database files (*.mdb)"));
    if (!copy) return;
    if (!writeCopy(path, *copy)) {
        m_seams.messages.plain(QStringLiteral("The copy could not be written to ") + *copy +
                               QStringLiteral(". The family file stays open for reading only."));
        return;
    }
    CloseDB();
    // A copy that does not open leaves the message and the file the user gave.
    if (!OpenDB(*copy)) ::OpenDB(path);
}
