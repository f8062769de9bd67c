#include "midi/SysExFrame.h"

#include <limits>

std::atomic<uint8_t> currentModelId{3};

uint8_t sysExChecksum(const uint8_t* bytes, size_t count)
{
    uint8_t x = 0;
    for (size_t i = 0; i < count; ++i)
        x ^= bytes[i];
    return (uint8_t) (x & 0x7F);
}

void buildSysExMessage(juce::MidiMessage& out, int function, const uint8_t* payload, int size, int model)
{
    const int payloadSize = (payload != nullptr && size > 0) ? size : 0;
    std::vector<uint8_t> frame;
    frame.reserve((size_t) payloadSize + kSysExMinFrameSize);
    frame.push_back(0xF0);
    frame.insert(frame.end(), std::begin(kSysExManufacturer), std::end(kSysExManufacturer));
    frame.push_back((uint8_t) model);
    frame.push_back((uint8_t) function);
    if (payloadSize > 0)
        frame.insert(frame.end(), payload, payload + payloadSize);
    frame.push_back(sysExChecksum(frame.data(), frame.size()));
    frame.push_back(0xF7);
    // Copy-assigned: the framework's move assignment drops the buffer that out
    // held without freeing it.
    const juce::MidiMessage built(frame.data(), (int) frame.size(), 0.0);
    out = built;
}

namespace
{
size_t firstFrameLength(const juce::MemoryBlock& image)
{
    const auto* bytes = static_cast<const uint8_t*>(image.getData());
    size_t length = 0;
    while (length < image.getSize() && bytes[length] != 0xF7)
        ++length;
    return length < image.getSize() ? length + 1 : length;
}
} // namespace

juce::MidiMessage firstFrameOf(const juce::MemoryBlock& image)
{
    const auto length = firstFrameLength(image);
    if (length == 0 || length > (size_t) std::numeric_limits<int>::max())
        return juce::MidiMessage();
    return juce::MidiMessage(image.getData(), (int) length);
}

juce::MemoryBlock withFirstFrame(const juce::MemoryBlock& image, const juce::MidiMessage& header)
{
    const auto length = firstFrameLength(image);
    juce::MemoryBlock out(header.getRawData(), (size_t) juce::jmax(0, header.getRawDataSize()));
    out.append(static_cast<const uint8_t*>(image.getData()) + length, image.getSize() - length);
    return out;
}
