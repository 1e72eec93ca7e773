/*
 * Reads a family file over its own SQLite connection into plain values that tests compare before
 * and after a fault, and parses the arguments of a kill run.
 */
#include "snapshot.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <cstdio>
#include <cstdlib>
#include <random>

FileRows readRows(const QString& path)
{
    SQLite::Database db(path.toUtf8().constData(), SQLite::OPEN_READWRITE);
    SQLite::Statement select(db, "SELECT rowid, * FROM Individual ORDER BY rowid");
    FileRows rows;
    while (select.executeStep()) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < select.getColumnCount(); ++i) {
            const SQLite::Column c = select.getColumn(i);
            // NULL becomes nullopt, which keeps it distinct from an empty string.
            row.push_back(c.isNull() ? std::nullopt : std::optional<std::string>(c.getString()));
        }
    }
    return rows;
}

std::string integrityCheck(const QString& path)
{
    // Read-write access lets SQLite roll back a journal left by a killed writer before the check
    // reads the file.
    SQLite::Database db(path.toUtf8().constData(), SQLite::OPEN_READWRITE);
    std::string answer;
    SQLite::Statement check(db, "PRAGMA integrity_check");
    // A damaged file can give several rows, joined without a separator; a sound one gives just
    // "ok".
    while (check.executeStep())
        answer += check.getColumn(0).getString();
    return answer;
}

std::optional<KillRun> killRunOf(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s KILLS [SEED]\n", argv[0]);
        return std::nullopt;
    }
    return KillRun{std::atoi(argv[1]),
                   argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : std::random_device()()};
}
