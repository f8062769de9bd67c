/*
 * Cuts concatenated SysEx data in two ways: splitAtSysExHeaders slices a buffer before every
 * matching header, and SysExSplitter hands out one message per call from its own copy. load must
 * come first; it stores the header pattern and the image and counts the headers, and next then
 * moves readOffset along until the image is used up. The end of a message is decided by
 * sysExMessageEnd, with matchesAt telling it whether a header follows an F7.
 */
#include "midi/SysExSplitter.h"

#include "midi/SysExFrame.h"
#include "midi/SysExHeaderIndex.h"

#include <cstring>
#include <vector>

int findBytes(const uint8_t* data, int dataSize, const uint8_t* pattern, int patternSize)
{
    if (data == nullptr || pattern == nullptr || dataSize < 1 || patternSize < 1)
        return -1;

    // border[j] is the length of the longest proper prefix of the pattern that also ends at j, so
    // a mismatch can resume there without stepping back in the data. F0 00 F0 00 gives 0, 0, 1, 2.
    std::vector<int> border((size_t) patternSize, 0);
    for (int j = 1, k = 0; j < patternSize; ++j)
    {
        while (k > 0 && pattern[j] != pattern[k])
            k = border[(size_t) k - 1];
        if (pattern[j] == pattern[k])
            ++k;
        border[(size_t) j] = k;
    }

    for (int i = 0, k = 0; i < dataSize; ++i)
    {
        while (k > 0 && data[i] != pattern[k])
            k = border[(size_t) k - 1];
        if (data[i] == pattern[k])
            ++k;
        if (k == patternSize)
            return i - patternSize + 1;
    }
    return -1;
}

void splitAtSysExHeaders(const uint8_t* data, int size, uint8_t function, uint8_t model,
                         juce::OwnedArray<juce::MemoryBlock>& out)
{
    // The model byte is compared literally here; 0xFE and 0xFF are no wildcards as they are in
    // load.
    if (data == nullptr || size <= 0)
        return;
    const uint8_t header[6] = {0xF0, kSysExManufacturer[0], kSysExManufacturer[1], kSysExManufacturer[2], model,
                              function};
    const int headerSize = function == 0xFF ? 5 : 6;

    // pos is the start of the chunk not yet written, from the place where the search resumes. With
    // headers at 0 and 10 in 25 bytes, the header at 0 writes nothing, the one at 10 writes bytes
    // 0 to 9, and the tail writes 10 to 24.
    int pos = 0;
    int from = 0;
    while (from < size)
    {
        const int found = findBytes(data + from, size - from, header, headerSize);
        if (found < 0)
            break;
        const int h = from + found;
        if (h > pos)
        {
            out.add(new juce::MemoryBlock(data + pos, (size_t) (h - pos)));
            pos = h;
        }
        from = h + headerSize;
    }
    if (pos < size)
        out.add(new juce::MemoryBlock(data + pos, (size_t) (size - pos)));
}

namespace
{
// The first offset in [from, end) of the image holding byte, or -1.
int findByte(const juce::MemoryBlock& image, uint8_t byte, int from, int end)
{
    if (from < 0 || from >= end)
        return -1;
    const auto* bytes = static_cast<const uint8_t*>(image.getData());
    const auto* hit = static_cast<const uint8_t*>(std::memchr(bytes + from, byte, (size_t) (end - from)));
    return hit != nullptr ? (int) (hit - bytes) : -1;
}
} // namespace

bool SysExSplitter::load(const uint8_t* data, int size, uint8_t model)
{
    // Null data leaves the previously loaded image and read position as they were.
    if (data == nullptr)
        return false;
    const uint8_t full[5] = {0xF0, kSysExManufacturer[0], kSysExManufacturer[1], kSysExManufacturer[2], model};
    const int headerSize = model == 0xFF ? 1 : (model == 0xFE ? 4 : 5);
    header = juce::MemoryBlock(full, (size_t) headerSize);
    image = juce::MemoryBlock(data, (size_t) juce::jmax(0, size));

    messageCount = 0;
    for (int o = 0; o + headerSize < (int) image.getSize();)
    {
        // Only where a message can start is the header compared.
        o = findByte(image, 0xF0, o, (int) image.getSize() - headerSize);
        if (o < 0)
            break;
        if (matchesAt(o))
        {
            ++messageCount;
            o += headerSize;
        }
        else
        {
            ++o;
        }
    }
    readOffset = 0;
    return true;
}

// False before any load, when the header is empty, and for a header that would run past the end of
// the image.
bool SysExSplitter::matchesAt(int offset) const
{
    const int n = (int) header.getSize();
    if (offset < 0 || n == 0 || offset + n > (int) image.getSize())
        return false;
    return memcmp(static_cast<const uint8_t*>(image.getData()) + offset, header.getData(), (size_t) n) == 0;
}

bool SysExSplitter::next(juce::MemoryBlock& out)
{
    const int size = (int) image.getSize();
    if (size == 0 || readOffset >= size)
        return false;

    int i = readOffset;
    for (;;)
    {
        i = findByte(image, 0xF0, i, size);
        if (i < 0 || matchesAt(i))
            break;
        ++i;
    }
    if (i < 0)
    {
        // Nothing further: park at the end so callers comparing offsets see it.
        readOffset = size;
        return false;
    }

    const auto* bytes = static_cast<const uint8_t*>(image.getData());
    // An F7 with no matching header right after it does not end the message, so stray bytes behind
    // it travel along. With no such F7 left, the message runs to the last byte of the image.
    const int d = (int) sysExMessageEnd(bytes, (size_t) size, (size_t) i, header.getSize(),
                                        [this](size_t at) { return matchesAt((int) at); });
    out.append(bytes + i, (size_t) (d - i + 1));
    readOffset = d + 1;
    return true;
}
