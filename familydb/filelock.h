#pragma once

#include "errors.h"

#include <QString>

// Who holds the writer's lock: a Quendry window, or an import writing into the file.
enum class FileHolder { Window, Import };

// One writer per family file: the program while it holds the file open, an import while it runs. The
// lock is the operating system's lock on the file itself (flock), so it goes with the process that
// holds it, a crash included, and no stale lock file can be left behind. SQLite locks with fcntl, which
// flock does not touch on Linux, so other SQLite tools still read and write the file.
class FamilyFileLock
{
public:
    FamilyFileLock() = default;
    ~FamilyFileLock();
    FamilyFileLock(FamilyFileLock&& other) noexcept;
    FamilyFileLock& operator=(FamilyFileLock&& other) noexcept;
    FamilyFileLock(const FamilyFileLock&) = delete;
    FamilyFileLock& operator=(const FamilyFileLock&) = delete;

    bool held() const noexcept { return m_fd >= 0; }
    void release() noexcept;

private:
    friend FamilyFileLock LockFamilyFile(const QString& path, FileHolder holder);
    explicit FamilyFileLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// Another Quendry window or an import has the family file open for writing; holder() says which.
class FamilyFileInUse : public EngineError
{
public:
    explicit FamilyFileInUse(FileHolder holder);
    FileHolder holder() const noexcept { return m_holder; }

private:
    FileHolder m_holder;
};

// The family file could not be opened or locked at all: missing, or not readable.
class FamilyFileUnreachable : public EngineError
{
public:
    explicit FamilyFileUnreachable(const QString& description) : EngineError(description) {}
};

// Whether the file's permission bits let no one write it, as an installed family file (0444). Root
// writes through them, so such a file is opened for reading only whoever runs the program.
bool ModeForbidsWriting(const QString& path);

// Takes the writer's lock on the family file at path for the holder, without waiting. Throws
// FamilyFileInUse, naming the other holder, when another process holds it, FamilyFileUnreachable when the
// file cannot be opened at all. A file that this process may not write (its permissions, a read-only medium)
// or whose permission bits let no one write it opens for reading only and takes no lock: the result is not
// held(), and one that may write the file still takes the lock. Release a lock only after the file's Database
// is closed: closing the lock's descriptor drops every fcntl lock that this process holds on the file,
// SQLite's included.
FamilyFileLock LockFamilyFile(const QString& path, FileHolder holder = FileHolder::Window);
