// libFuzzer harness for the GEDCOM reader: any bytes either read into records that keep the family
// file's rules or fail with a GedcomError naming a line. Built only by clang (see CMakeLists.txt):
//   build/bin/fuzz_gedcom -max_total_time=60 tests/gedcom/data
#include "gedcomerror.h"
#include "familyinmemory.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const ImportResult result =
            ImportGedcom(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        for (const IndividualRecord& r : result.records) {
            if (r.name.trimmed().isEmpty() || r.father.has_value() != r.mother.has_value()) std::abort();
        }
    } catch (const GedcomError& e) {
        if (e.line() < 1) std::abort();
    }
    return 0;
}
