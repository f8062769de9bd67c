// Cuts arbitrary bytes as a .syx image: the splitter under each header mode,
// and the header split used for banks and cabinet files.
#include "midi/SysExSplitter.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the mode so one corpus covers all of them.
    static const uint8_t models[] = {5, 10, 0xFE, 0xFF};
    const uint8_t model = models[data[0] % 4];
    const uint8_t* image = data + 1;
    const int imageSize = (int) size - 1;

    SysExSplitter splitter;
    if (splitter.load(image, imageSize, model))
    {
        juce::MemoryBlock message;
        size_t total = 0;
        int count = 0;
        while (splitter.next(message))
        {
            total += message.getSize();
            message.reset();
            if (++count > imageSize + 1)
                __builtin_trap(); // next() must always make progress
        }
        if (total > (size_t) imageSize)
            __builtin_trap();
    }

    juce::OwnedArray<juce::MemoryBlock> chunks;
    splitAtSysExHeaders(image, imageSize, data[0] & 1 ? 0x77 : 0xFF, model, chunks);
    size_t total = 0;
    for (auto* c : chunks)
        total += c->getSize();
    if (total != (size_t) juce::jmax(0, imageSize))
        __builtin_trap(); // the chunks must cover the buffer exactly
    return 0;
}
