#include "backup.h"

#include "errors.h"
#include "recordset.h"
#include "storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace
{

const QString StampFormat = QStringLiteral("yyyy-MM-dd HH-mm-ss");

QString prefix(const QFileInfo& family)
{
    return family.completeBaseName() + QStringLiteral(" backup ");
}

QString backupPath(const QFileInfo& family, const QDateTime& when)
{
    return family.dir().filePath(prefix(family) + when.toString(StampFormat) + QStringLiteral(".mdb"));
}

bool syncFile(const QString& path)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

} // namespace

QString FamilyPath(Database& db)
{
    return QString::fromUtf8(sqlite3_db_filename(db.sql().getHandle(), "main"));
}

QString WriteBackup(Database& db)
{
    const QFileInfo family(FamilyPath(db));
    // One backup a second: a second one within the same second takes the next free second's name, so
    // that the names still sort by the order they were made in.
    QDateTime when = QDateTime::currentDateTime();
    while (QFileInfo::exists(backupPath(family, when)))
        when = when.addSecs(1);
    const QString path = backupPath(family, when);
    const QString partial = path + QStringLiteral(".partial");
    // What a backup cut short by a crash left.
    for (const QString& left : family.dir().entryList({prefix(family) + QStringLiteral("*.partial*")}, QDir::Files))
        QFile::remove(family.dir().filePath(left));
    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(partial.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The partial file is thrown away whole when anything fails, so it needs no journal of its own;
    // it is made durable once, when it is whole.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(target, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // The pages are read through the file's own small page cache, not a mapping of the file: a
        // mapping would hold the whole family in memory beside whatever the caller holds.
        sqlite3* source = db.sql().getHandle();
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
        if (!backup) {
            rc = sqlite3_errcode(target);
        } else {
            // All pages in one step: one read transaction on the family file, so the copy is of one moment.
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE) rc = finished;
        }
    }
    std::optional<StorageError> failure;
    if (rc != SQLITE_OK) failure = sqliteError(target, rc);
    sqlite3_close(target);
    if (!failure && !syncFile(partial)) failure = StorageError(SQLITE_IOERR_FSYNC, QStringLiteral("the backup could not be made durable"));
    if (failure) {
        QFile::remove(partial);
        throw *failure;
    }
    // The oldest go before the new one takes its name, so that a crash in between never leaves more
    // than five whole backups beside the family.
    const std::vector<Backup> backups = ListBackups(family.filePath());
    for (std::size_t i = KeptBackups - 1; i < backups.size(); ++i)
        QFile::remove(backups[i].path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw StorageError(SQLITE_CANTOPEN, QStringLiteral("the backup could not be named %1").arg(path));
    }
    return path;
}

std::vector<Backup> ListBackups(const QString& familyPath)
{
    const QFileInfo family(familyPath);
    const QString start = prefix(family);
    std::vector<Backup> backups;
    const QStringList names = family.dir().entryList({start + QStringLiteral("*.mdb")}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString& name : names) {
        const QDateTime made = QDateTime::fromString(name.mid(start.size(), StampFormat.size()), StampFormat);
        if (made.isValid() && name.size() == start.size() + StampFormat.size() + 4)
            backups.push_back({family.dir().filePath(name), made});
    }
    return backups;
}

long long IndividualsIn(const QString& backupPath)
{
    try {
        SQLite::Database backup(backupPath.toUtf8().constData(), SQLite::OPEN_READONLY);
        return backup.execAndGet("SELECT count(*) FROM Individual").getInt64();
    } catch (const SQLite::Exception&) {
        return -1;
    }
}
