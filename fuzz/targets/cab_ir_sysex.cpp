// Reads arbitrary bytes as a user cabinet file, then rebuilds it for a model
// picked by the first byte.
#include "midi/CabIrSysEx.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const uint8_t models[] = {5, 10, 6, 16};
    FirmwareInfo device;
    device.model = models[data[0] % 4];
    device.major = data[0] & 0x80 ? 21 : 5;
    const juce::MemoryBlock file(data + 1, size - 1);

    // A small buffer with a guard after it: nothing may be written past it.
    std::vector<uint32_t> samples(64 + 1, 0x5A5A5A5Au);
    unpackCabIrSysEx(file, samples.data(), 64);
    if (samples[64] != 0x5A5A5A5Au)
        __builtin_trap();

    juce::MemoryBlock out;
    rebuildCabIrSysEx(file, data[0] & 3, data[0] >> 2, device, 3, 100, out);
    if (out.getSize() != (size_t) getCabIrDumpSize(device.model))
        __builtin_trap();
    return 0;
}
