#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Where a message starting at start in bytes[0, size) ends (inclusive): at the
// first F7 that a header follows, else at the last byte.
template <typename IsHeaderAt>
size_t sysExMessageEnd(const uint8_t* bytes, size_t size, size_t start, size_t headerSize, IsHeaderAt isHeaderAt)
{
    size_t d = start + headerSize;
    if (d >= size)
        d = size - 1; // a header at the very end comes back as a last, short message
    while (d < size - 1)
    {
        const auto* hit = static_cast<const uint8_t*>(std::memchr(bytes + d, 0xF7, size - 1 - d));
        if (hit == nullptr)
            return size - 1;
        d = (size_t) (hit - bytes);
        if (isHeaderAt(d + 1))
            break;
        ++d;
    }
    return d;
}

// Every header of one model in a file, found in one pass, so that the file's
// messages and those of any stretch of it (a preset of a bank) are cut
// without searching the bytes again. A stretch is cut exactly as a
// SysExSplitter loaded with only that stretch cuts it.
class SysExHeaderIndex
{
public:
    struct Span
    {
        size_t offset = 0;
        size_t size = 0;
    };

    // model as SysExSplitter::load takes it.
    SysExHeaderIndex(const uint8_t* data, size_t size, uint8_t model);

    void messagesOf(size_t from, size_t to, std::vector<Span>& out) const;
    // Offsets of the headers followed by function (0xFF: any), each searched
    // from the end of the previous one's header, as a file is cut into its
    // presets or cabinets.
    void cutsBefore(uint8_t function, std::vector<size_t>& out) const;

    const uint8_t* bytes() const { return data; }
    size_t size() const { return length; }
    size_t headerSize() const { return header; }

private:
    const uint8_t* data = nullptr;
    size_t length = 0;
    size_t header = 5;
    std::vector<size_t> headers;
};
