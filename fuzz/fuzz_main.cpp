// libFuzzer entry point over reading a family file.
#include "familyread.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    readFamilyFile(data, size);
    return 0;
}
