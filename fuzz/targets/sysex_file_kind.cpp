// Classifies arbitrary bytes as a .syx file.
#include "midi/SysExFileKind.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    classifySysExFile(data, size);
    return 0;
}
