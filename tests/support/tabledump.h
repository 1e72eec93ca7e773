#pragma once

#include <QString>
#include <QStringList>

// Every row of every table of the file but the history's own, one line a row: the table, the rowid and
// each value with its storage type and exact bytes, so that two dumps are equal exactly when the
// tables hold the same bytes. Read straight from the file with SQLite alone.
QStringList tableDump(const QString& path);
