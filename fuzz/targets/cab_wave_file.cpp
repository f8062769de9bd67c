// A user's wave file as the folder scan's cabinet mode reads it: through the
// file reader, then only its chunk headers. No input may allocate more than
// the file holds.
#include "midi/UserFileReading.h"
#include "midi/WaveFileHeader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const juce::File file = juce::File::createTempFile(".fuzz.wav");
    if (size == 0)
        return 0;
    if (! file.replaceWithData(data, size))
        return 0;
    juce::MemoryBlock bytes;
    if (! UserFileReading::readWhole(file, 16 * 1024 * 1024, bytes).ok() || bytes.getSize() != size)
        std::abort();
    const int channels = WaveFileHeader::channelCount(bytes.getData(), bytes.getSize());
    // A channel count is a 16-bit field of a format chunk, which needs 12 + 8 + 16 bytes.
    if (channels < 0 || channels > 0xFFFF || (channels > 0 && size < 36))
        std::abort();
    return 0;
}
