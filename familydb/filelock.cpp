#include "filelock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

FamilyFileLock::~FamilyFileLock()
{
    release();
}

FamilyFileLock::FamilyFileLock(FamilyFileLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FamilyFileLock& FamilyFileLock::operator=(FamilyFileLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void FamilyFileLock::release() noexcept
{
    // Closing the descriptor is what lets the lock go.
    if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
}

FamilyFileInUse::FamilyFileInUse()
    : EngineError(QStringLiteral("The family file is open in another Quendry window; close it there first."))
{
}

bool ModeForbidsWriting(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

FamilyFileLock LockFamilyFile(const QString& path)
{
    if (ModeForbidsWriting(path)) return {};
    // Opened as SQLite opens it. A file that this process may not write SQLite opens read-only, and
    // nothing of ours can write it then: it needs no writer's lock, and any number of windows and users
    // read it at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM || errno == EROFS || errno == EISDIR) return {};
        throw FamilyFileUnreachable(QStringLiteral("The family file could not be opened (%1).")
                                        .arg(QString::fromLocal8Bit(strerror(errno))));
    }
    FamilyFileLock lock(fd);
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        if (errno == EWOULDBLOCK) throw FamilyFileInUse();
        throw FamilyFileUnreachable(QStringLiteral("The family file could not be locked (%1).")
                                        .arg(QString::fromLocal8Bit(strerror(errno))));
    }
    return lock;
}
