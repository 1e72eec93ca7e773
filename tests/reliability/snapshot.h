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

// A crash driver's arguments, KILLS [SEED], with a random seed when none is given; empty, after the usage
// is printed, when KILLS is missing.
struct KillRun {
    int kills = 0;
    unsigned seed = 0;
};
std::optional<KillRun> killRunOf(int argc, char** argv);
