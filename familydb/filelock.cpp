#include "filelock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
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

FamilyFileInUse::FamilyFileInUse(FileHolder holder)
    : EngineError(
          holder == FileHolder::Import
              ? QStringLiteral("An import is writing into the family file; try again once it has ended.")
              : QStringLiteral("The family file is open in another Quendry window; close it there first.")),
      m_holder(holder)
{
}

namespace
{

// An import also takes an fcntl lock on one byte, far past any byte that SQLite locks, on the same open
// file as its writer's lock. That mark goes when the writer's lock goes, and a writer that is refused
// reads it to tell the user whether an import or a window holds the file.
struct flock importMark(short type)
{
    struct flock mark = {};
    mark.l_type = type;
    mark.l_whence = SEEK_SET;
    mark.l_start = std::numeric_limits<off_t>::max() - 1;
    mark.l_len = 1;
    return mark;
}

FileHolder holderOf(int fd)
{
    struct flock mark = importMark(F_WRLCK);
    return ::fcntl(fd, F_OFD_GETLK, &mark) == 0 && mark.l_type != F_UNLCK ? FileHolder::Import
                                                                          : FileHolder::Window;
}

} // namespace

bool ModeForbidsWriting(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

FamilyFileLock LockFamilyFile(const QString& path, FileHolder holder)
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
        if (errno == EWOULDBLOCK) throw FamilyFileInUse(holderOf(fd));
        throw FamilyFileUnreachable(QStringLiteral("The family file could not be locked (%1).")
                                        .arg(QString::fromLocal8Bit(strerror(errno))));
    }
    if (holder == FileHolder::Import) {
        struct flock mark = importMark(F_WRLCK);
        if (::fcntl(fd, F_OFD_SETLK, &mark) != 0)
            throw FamilyFileUnreachable(QStringLiteral("The family file could not be locked (%1).")
                                            .arg(QString::fromLocal8Bit(strerror(errno))));
    }
    return lock;
}
