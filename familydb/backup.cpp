#include "backup.h"

#include "errors.h"
#include "recordset.h"
#include "storage.h"
#include "transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

const QString StampFormat = QStringLiteral("yyyy-MM-dd HH-mm-ss");
// The copy goes through a buffer of this size, not a mapping of the file, so that a backup adds no
// more than this to what the program holds.
constexpr int CopyChunk = 1 << 20;

QString prefix(const QFileInfo& family)
{
    return family.completeBaseName() + QStringLiteral(" backup ");
}

QString backupPath(const QFileInfo& family, const QDateTime& when)
{
    return family.dir().filePath(prefix(family) + when.toString(StampFormat) + QStringLiteral(".mdb"));
}

bool syncPath(const QString& path, int flags)
{
    const int fd = open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// Errors of the copy, with the cause the system gave: a full disk is said as such.
StorageError copyFailure(int code, const char* what)
{
    if (errno == ENOSPC || errno == EDQUOT) code = SQLITE_FULL;
    return StorageError(code, QStringLiteral("the backup could not be %1 (%2)")
                                  .arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno))));
}

// In rollback journal mode every committed page is in the file itself; in write-ahead mode some are in
// the log beside it, and inside an open write transaction the file may hold pages not yet committed.
// The mode is the file's, known once a transaction has read it.
bool bytesAreTheFamily(Database& db)
{
    const std::string mode = db.sql().execAndGet("PRAGMA journal_mode").getString();
    return mode == "delete" || mode == "truncate" || mode == "persist";
}

// The family file's bytes copied to `out` while a read transaction holds off every writer, so that the
// copy is of one moment; false, with nothing written, when the file's bytes are not the family by
// themselves. The bytes are read through the connection's own file handle: opening and closing another
// descriptor of the file would drop the locks SQLite holds on it.
bool copyBytes(Database& db, int out)
{
    const bool outside = sqlite3_get_autocommit(db.sql().getHandle()) != 0;
    Transaction read(db, Transaction::Kind::Read);
    // The first read takes the shared lock that a writer's commit must wait for.
    storage([&] { return db.sql().execAndGet("PRAGMA schema_version").getInt(); });
    if (!outside || !storage([&] { return bytesAreTheFamily(db); })) return false;
    sqlite3_file* file = nullptr;
    sqlite3* handle = db.sql().getHandle();
    int rc = sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    sqlite3_int64 size = 0;
    if (rc == SQLITE_OK && (!file || !file->pMethods)) rc = SQLITE_CANTOPEN;
    if (rc == SQLITE_OK) rc = file->pMethods->xFileSize(file, &size);
    if (rc != SQLITE_OK) throw StorageError(rc, QStringLiteral("the family file could not be read for the backup"));
    std::vector<char> buffer(CopyChunk);
    for (sqlite3_int64 at = 0; at < size;) {
        const int n = static_cast<int>(std::min<sqlite3_int64>(CopyChunk, size - at));
        rc = file->pMethods->xRead(file, buffer.data(), n, at);
        if (rc != SQLITE_OK) throw StorageError(rc, QStringLiteral("the family file could not be read for the backup"));
        for (int written = 0; written < n;) {
            const ssize_t w = write(out, buffer.data() + written, static_cast<size_t>(n - written));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) throw copyFailure(SQLITE_IOERR_WRITE, "written");
            written += static_cast<int>(w);
        }
        at += n;
    }
    read.commit();
    return true;
}

void backUpPages(Database& db, const QString& partial)
{
    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(partial.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The partial file is thrown away whole when anything fails, so it needs no journal of its own.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(target, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", db.sql().getHandle(), "main");
        if (!backup) {
            rc = sqlite3_errcode(target);
        } else {
            // All pages in one step: one read transaction on the family file.
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE) rc = finished;
        }
    }
    std::optional<StorageError> failure;
    if (rc != SQLITE_OK) failure = sqliteError(target, rc);
    sqlite3_close(target);
    if (failure) throw *failure;
}

void writeCopy(Database& db, const QString& family, const QString& partial)
{
    // A backup is as private as the family it copies.
    struct stat source = {};
    const mode_t mode = stat(QFile::encodeName(family).constData(), &source) == 0 ? (source.st_mode & 0777) : 0644;
    const int out = open(QFile::encodeName(partial).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (out < 0) throw copyFailure(SQLITE_CANTOPEN, "made");
    bool copied = false;
    try {
        copied = copyBytes(db, out);
    } catch (...) {
        close(out);
        throw;
    }
    if (close(out) != 0) throw copyFailure(SQLITE_IOERR_WRITE, "written");
    // Otherwise SQLite's own backup copies what the connection sees, page by page.
    if (!copied) backUpPages(db, partial);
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
    try {
        writeCopy(db, family.filePath(), partial);
        // Made durable once, when it is whole; the pages reach the disk outside the read transaction,
        // so that writers wait only for the copy in memory.
        if (!syncPath(partial, O_RDONLY))
            throw StorageError(SQLITE_IOERR_FSYNC, QStringLiteral("the backup could not be made durable"));
    } catch (...) {
        QFile::remove(partial);
        throw;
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
    // The new name lasts once the folder is on the disk too.
    syncPath(family.absolutePath(), O_RDONLY | O_DIRECTORY);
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
