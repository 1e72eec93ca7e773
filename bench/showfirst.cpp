// quendry-showfirst FILE: opens a family file as the program does and prints the first record's fields.
// bench/run measures its peak memory on the largest family file.

#include "family.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.mdb\n", argv[0]);
        return 2;
    }
    if (!OpenDB(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "Can't open database.\n");
        return 1;
    }
    for (int i = 0; i < IndividualSet->FieldCount(); ++i) {
        const FieldValue value = IndividualSet->Value(i);
        std::printf("%d\t%s\n", i, value ? value->toUtf8().constData() : "(Null)");
    }
    CloseDB();
    return 0;
}
