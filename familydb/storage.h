#pragma once

// Inside the engine only: runs SQLite work and turns SQLiteCpp's exception into the typed StorageError.

#include "errors.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

[[noreturn]] inline void throwStorageError(const SQLite::Exception& e)
{
    const int code = e.getExtendedErrorCode() > 0 ? e.getExtendedErrorCode() : SQLITE_ERROR;
    throw StorageError(code, QString::fromUtf8(e.what()));
}

template <class F> auto storage(F&& f)
{
    try {
        return f();
    } catch (const SQLite::Exception& e) {
        throwStorageError(e);
    }
}
