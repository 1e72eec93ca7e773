#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

// Every row of table Individual, rowid first, read straight from the file with SQLite alone.
using FileRows = std::vector<std::vector<std::optional<std::string>>>;
FileRows readRows(const QString& path);
// PRAGMA integrity_check's answer, "ok" for a sound file. Opening for writing lets SQLite roll back a
// journal left by a killed writer first.
std::string integrityCheck(const QString& path);
