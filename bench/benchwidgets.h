#pragma once

// What the benchmarks of windows share: one application object, and the family file opened through
// the program's own globals for one benchmark run.

#include <benchmark/benchmark.h>

class QApplication;

QApplication& benchApplication();

// The generated file of state.range(0) individuals opened as Database > Open does, first record
// current; false (benchmark skipped) when missing or not opened.
bool openFamily(benchmark::State& state);

// Closes the family file when the benchmark run ends.
struct CloseOnReturn {
    ~CloseOnReturn();
};
