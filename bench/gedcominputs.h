#pragma once

// What the GEDCOM benchmarks share: a consistent family in a family file and its GEDCOM export, made
// once beside the generated family files, and fresh empty family files to import into.

#include <benchmark/benchmark.h>

#include <QString>

struct GedcomInputs {
    QString family;
    QString gedcom;
};

// The files of state.range(0) individuals; empty, the benchmark skipped, without --data.
GedcomInputs gedcomInputs(benchmark::State& state);
// A writable copy of the empty family file.
QString emptyFamily();
// The same, made with the benchmark's timing paused.
QString untimedEmptyFamily(benchmark::State& state);
