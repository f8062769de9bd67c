/*
 * Locates the headers of one model in a byte buffer once, at construction, and answers later
 * cutting requests from that ascending list of offsets. messagesOf turns a stretch into spans,
 * leaving the end of each message to sysExMessageEnd, while cutsBefore selects offsets by the
 * function byte. The bytes are not copied, so the buffer must outlive the index.
 */
#include "midi/SysExHeaderIndex.h"

#include "midi/SysExFrame.h"

#include <juce_core/juce_core.h>

#include <algorithm>

// Model 0xFF compares the F0 alone, 0xFE adds the manufacturer id, and any other value adds the
// model byte.
SysExHeaderIndex::SysExHeaderIndex(const uint8_t* bytes, size_t size, uint8_t model)
    : data(bytes), length(bytes != nullptr ? size : 0), header(model == 0xFF ? 1 : (model == 0xFE ? 4 : 5))
{
    const uint8_t full[5] = {0xF0, kSysExManufacturer[0], kSysExManufacturer[1], kSysExManufacturer[2], model};
    if (length < header)
        return;
    for (size_t o = 0; o + header <= length; ++o)
    {
        // Searches just the offsets where a whole header fits: 12 bytes and a 5-byte header leave
        // 0 to 7.
        const auto* hit = static_cast<const uint8_t*>(std::memchr(data + o, 0xF0, length - header + 1 - o));
        if (hit == nullptr)
            break;
        o = (size_t) (hit - data);
        if (std::memcmp(data + o, full, header) == 0)
            headers.push_back(o);
    }
}

void SysExHeaderIndex::messagesOf(size_t from, size_t to, std::vector<Span>& out) const
{
    to = juce::jmin(to, length);
    // Starts and the F7s tested for a following header only move forward, so
    // two cursors walk the headers once.
    const size_t* h = headers.data();
    const size_t count = headers.size();
    size_t next = (size_t) (std::lower_bound(headers.begin(), headers.end(), from) - headers.begin());
    size_t probe = next;
    // Offsets asked for are relative to from, and must not decrease during one call because probe
    // does not step back.
    const auto isHeaderAt = [&](size_t at)
    {
        at += from;
        while (probe < count && h[probe] < at)
            ++probe;
        return probe < count && h[probe] == at && at + header <= to;
    };
    for (size_t r = from; r < to;)
    {
        while (next < count && h[next] < r)
            ++next;
        if (next == count || h[next] + header > to)
            return;
        const size_t start = h[next] - from;
        const size_t end = sysExMessageEnd(data + from, to - from, start, header, isHeaderAt);
        out.push_back({from + start, end - start + 1});
        r = from + end + 1;
    }
}

void SysExHeaderIndex::cutsBefore(uint8_t function, std::vector<size_t>& out) const
{
    // The function byte must lie inside the data too, hence one byte more.
    const size_t size = function == 0xFF ? header : header + 1;
    size_t allowed = 0;
    for (auto o : headers)
        if (o >= allowed && o + size <= length && (function == 0xFF || data[o + header] == function))
        {
            out.push_back(o);
            allowed = o + size;
        }
}
