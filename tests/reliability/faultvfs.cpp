/*
 * Puts a layer between SQLite and its default VFS so that chosen file operations can be made to
 * fail. Installing copies the default VFS, swaps in its own open and registers the copy; a file
 * opened through it gets a method table that forwards to the real file. Open, write, truncate and
 * sync first ask one shared counter whether to fail, so calls on the database and on its journal
 * count together. Only files opened after the install pass through here.
 */
#include "faultvfs.h"

#include <sqlite3.h>

namespace
{

struct State {
    bool armed = false;
    Fault fault = Fault::Write;
    int nth = 0;
    int calls = 0;
    int injected = 0;
} state;

// Null until the install, so it also tells whether that was done.
sqlite3_vfs* real = nullptr;
// SQLite keeps a pointer to a registered VFS, so this must live as long as the program.
sqlite3_vfs shim;

// Counts a call of the kind and tells whether it must fail.
bool failing(Fault kind)
{
    // A full disk shows itself on writes.
    const Fault armedKind = state.fault == Fault::Full ? Fault::Write : state.fault;
    if (!state.armed || armedKind != kind) return false;
    // With nth 3, calls 1 and 2 go through, and call 3 and later ones fail.
    if (++state.calls < state.nth) return false;
    ++state.injected;
    return true;
}

// The base must come first: SQLite holds a pointer to it, which is cast back to this struct.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* inner;
};

sqlite3_file* inner(sqlite3_file* f)
{
    return reinterpret_cast<ShimFile*>(f)->inner;
}

int shimClose(sqlite3_file* f)
{
    return inner(f)->pMethods->xClose(inner(f));
}
int shimRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off)
{
    return inner(f)->pMethods->xRead(inner(f), buf, n, off);
}
int shimWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off)
{
    // Returns before the real write, so a failed call puts no bytes in the file.
    if (failing(Fault::Write)) return state.fault == Fault::Full ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    return inner(f)->pMethods->xWrite(inner(f), buf, n, off);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (failing(Fault::Truncate)) return SQLITE_IOERR_TRUNCATE;
    return inner(f)->pMethods->xTruncate(inner(f), size);
}
int shimSync(sqlite3_file* f, int flags)
{
    if (failing(Fault::Sync)) return SQLITE_IOERR_FSYNC;
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return inner(f)->pMethods->xFileSize(inner(f), size);
}
int shimLock(sqlite3_file* f, int level)
{
    return inner(f)->pMethods->xLock(inner(f), level);
}
int shimUnlock(sqlite3_file* f, int level)
{
    return inner(f)->pMethods->xUnlock(inner(f), level);
}
int shimCheckReservedLock(sqlite3_file* f, int* out)
{
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg)
{
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int shimSectorSize(sqlite3_file* f)
{
    return inner(f)->pMethods->xSectorSize(inner(f));
}
int shimDeviceCharacteristics(sqlite3_file* f)
{
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}
int shimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f)
{
    inner(f)->pMethods->xShmBarrier(inner(f));
}
int shimShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag);
}
int shimFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out)
{
    return inner(f)->pMethods->xFetch(inner(f), off, n, out);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p)
{
    return inner(f)->pMethods->xUnfetch(inner(f), off, p);
}

// Version 3 tells SQLite that the shared-memory and fetch entries are present. The entries are
// matched by position.
const sqlite3_io_methods shimMethods = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<ShimFile*>(f);
    file->base.pMethods = nullptr;
    if (failing(Fault::Open)) return SQLITE_CANTOPEN;
    // The real file's object lies right behind this one, in the room that szOsFile reserves.
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
    // SQLite calls xClose only on a file whose pMethods is set.
    if (file->inner->pMethods) file->base.pMethods = &shimMethods;
    return rc;
}

} // namespace

const char* faultName(Fault fault)
{
    switch (fault) {
    case Fault::Write:
        return "write";
    case Fault::Sync:
        return "sync";
    case Fault::Truncate:
        return "truncate";
    case Fault::Open:
        return "open";
    case Fault::Full:
        break;
    }
    return "disk full";
}

void installFaultVfs()
{
    // A second install would find the shim as the default, and its open would then call itself
    // without end.
    if (real) return;
    real = sqlite3_vfs_find(nullptr);
    shim = *real;
    shim.zName = "quendry-faults";
    // SQLite allocates this many bytes per file, enough for both objects.
    shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + real->szOsFile;
    shim.xOpen = shimOpen;
    sqlite3_vfs_register(&shim, 1);
}

void armFault(Fault fault, int nth)
{
    // The call count starts again from 0, while the total of injected faults carries over.
    state = {true, fault, nth, 0, state.injected};
}

void disarmFault()
{
    // The counts stay readable after disarming.
    state.armed = false;
}

int faultCalls()
{
    return state.calls;
}

int faultsInjected()
{
    return state.injected;
}
