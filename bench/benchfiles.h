#pragma once

// What the benchmark programs share: the generated family files and copies of them, and a bare SQLite
// connection opened the way the engine opens a family file, for the BM_Bare twins.

#include "family.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QString>

#include <optional>
#include <string>
#include <vector>

// The folder holding family-N.mdb, given to the program as --data=DIR; main() sets it.
void setFamilyFolder(std::string folder);
const std::string& familyFolder();
// Removes the copies that the write benchmarks made.
void removeWorkFiles();

// Runs a benchmark at every family size, timed on the wall clock: a durable commit waits for the disk
// without using the processor.
void FamilySizes(benchmark::internal::Benchmark* b);
// The generated file for state.range(0) individuals; empty, with the benchmark skipped, when missing.
std::string familyFile(benchmark::State& state);
// A copy of that file that write benchmarks may change, made once per size and run.
std::string scratchFile(benchmark::State& state);
// A fresh copy of that file made for one iteration, replacing the one made before.
std::string freshCopy(const std::string& source);
// The names of `count` records spread evenly over the file, in rowid order.
std::vector<std::string> sampleNames(const std::string& path, int count);

// The most memory the process has held since resetPeakMemory(), in MB, from the kernel's high-water
// mark; 0 where the system does not keep one. Large work gives it as a counter.
void resetPeakMemory();
double peakMegabytes();

// A connection with the engine's open flags, defensive settings and durability pragmas.
class BareDb
{
public:
    explicit BareDb(const std::string& path);
    ~BareDb();
    BareDb(const BareDb&) = delete;
    BareDb& operator=(const BareDb&) = delete;
    sqlite3* handle() const { return m_db; }
    void exec(const char* sql) const;
    [[noreturn]] void fail() const;

private:
    sqlite3* m_db = nullptr;
};

class BareStatement
{
public:
    BareStatement(const BareDb& db, const char* sql);
    ~BareStatement();
    BareStatement(const BareStatement&) = delete;
    BareStatement& operator=(const BareStatement&) = delete;
    sqlite3_stmt* get() const { return m_statement; }
    // One step; true when it gave a row. Resets before returning false.
    bool step();
    void reset() { sqlite3_reset(m_statement); }
    void bind(int index, const std::string& text);
    void bind(int index, sqlite3_int64 value) { sqlite3_bind_int64(m_statement, index, value); }

private:
    const BareDb& m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// Every column of the current row as the program holds a field: Null or a QString. The twins deliver
// the same values as the family operations, so a ratio measures what our layer adds to SQLite.
using BareRow = std::vector<std::optional<QString>>;
void readRow(const BareStatement& statement, BareRow& row);

// The program's family file opened on a file for the length of one benchmark run.
class OpenFamily
{
public:
    OpenFamily(benchmark::State& state, const std::string& path)
    {
        if (!path.empty() && !OpenDB(QString::fromStdString(path))) state.SkipWithError("OpenDB failed");
    }
    ~OpenFamily() { CloseDB(); }
    OpenFamily(const OpenFamily&) = delete;
    OpenFamily& operator=(const OpenFamily&) = delete;
};
