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

// The failure of a call made straight to SQLite rather than through SQLiteCpp, built from the
// connection's last error.
inline StorageError sqliteError(sqlite3* db, int code)
{
    const int extended = sqlite3_extended_errcode(db);
    return StorageError(extended > 0 ? extended : code, QString::fromUtf8(sqlite3_errmsg(db)));
}

// An SQL identifier in double quotes, for column names read from the file itself.
inline QString quoted(const QString& identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

template <class F> auto storage(F&& f)
{
    try {
        return f();
    } catch (const SQLite::Exception& e) {
        throwStorageError(e);
    }
}
