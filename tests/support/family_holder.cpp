// A second program holding a family file open as Quendry does, for the tests of the writer's lock.
// Prints "open" once the file is open, then waits until its standard input closes or it is killed.
#include "family.h"
#include "filelock.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    try {
        if (!OpenDB(QString::fromLocal8Bit(argv[1]))) return 1;
    } catch (const FamilyFileInUse&) {
        std::puts("in use");
        return 4;
    }
    std::puts("open");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    CloseDB();
    return 0;
}
