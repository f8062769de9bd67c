/*
 * Walks the chunks of a RIFF/WAVE image in memory, from byte 12 on, and gives the channel count
 * once an accepted format chunk has been followed by a data chunk. The samples are not looked at.
 * A data chunk before any format chunk, another chunk that runs past the image, or an end without
 * data gives 0.
 */
#include "midi/WaveFileHeader.h"

#include "midi/ByteReader.h"

#include <cstdint>
#include <cstring>

namespace WaveFileHeader
{
namespace
{
constexpr uint16_t formatPcm = 1;
constexpr uint16_t formatFloat = 3;
constexpr uint16_t formatExtensible = 0xFFFE;

// Compares exactly four bytes, so the caller must have checked that p has them.
bool isId(const uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

bool sampleFormatReads(uint16_t tag, uint16_t bits)
{
    if (tag == formatPcm)
        return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (tag == formatFloat)
        return bits == 32 || bits == 64;
    return false;
}
} // namespace

int channelCount(const void* data, size_t size)
{
    const ByteReader r(static_cast<const uint8_t*>(data), size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size < 12 || ! isId(bytes, "RIFF") || ! isId(bytes + 8, "WAVE"))
        return 0;

    int channels = 0;
    bool formatRead = false;
    size_t at = 12;
    while (at + 8 <= size)
    {
        const auto* id = bytes + at;
        const uint64_t length = r.le32(at + 4);
        const size_t body = at + 8;
        const uint64_t left = size - body;
        if (isId(id, "data"))
            // A writer that never came back to fill in the length leaves it
            // larger than the file; the samples there are still its data.
            return formatRead ? channels : 0;
        if (length > left)
            return 0;
        if (isId(id, "fmt "))
        {
            if (length < 16)
                return 0;
            auto tag = r.le16(body);
            channels = r.le16(body + 2);
            const auto rate = r.le32(body + 4);
            const auto bits = r.le16(body + 14);
            // The extensible tag only says that the real one stands 24 bytes into the chunk. A
            // chunk shorter than 40 bytes gets tag 0, which sampleFormatReads refuses.
            if (tag == formatExtensible)
                tag = length >= 40 ? r.le16(body + 24) : 0;
            if (channels == 0 || rate == 0 || ! sampleFormatReads(tag, bits))
                return 0;
            formatRead = true;
        }
        // Chunks are padded to an even length.
        at = body + (size_t) length + (size_t) (length & 1);
    }
    return 0;
}
} // namespace WaveFileHeader
