// The bank-file path of loading a .syx file: cutting into dumps, reading the
// names and numbering them.
#include "app/SysExBankFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const juce::MemoryBlock file(data, size);
    SysExBankFile bank;
    splitSysExBankFile(file, sysExFileModel(file), (int) (size % 3), bank);
    return 0;
}
