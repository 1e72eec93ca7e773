// The main() of every benchmark program: Google Benchmark's flags plus --data=DIR, the folder of the
// generated family files.

#include "benchfiles.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--data=", 7) == 0)
            setFamilyFolder(argv[i] + 7);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    int status = 0;
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        status = 1;
    }
    benchmark::Shutdown();
    removeWorkFiles();
    return status;
}
