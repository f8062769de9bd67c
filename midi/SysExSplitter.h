#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Index of the first occurrence of pattern in data (Knuth-Morris-Pratt), or -1.
int findBytes(const uint8_t* data, int dataSize, const uint8_t* pattern, int patternSize);

// Appends the chunks of data cut before every header F0 00 3E 11 model function
// (function 0xFF: any function). Bytes before the first header form a chunk.
void splitAtSysExHeaders(const uint8_t* data, int size, uint8_t function, uint8_t model,
                         juce::OwnedArray<juce::MemoryBlock>& out);

// Cuts an image of concatenated frames into single messages, one per next().
class SysExSplitter
{
public:
    // model 0xFE: any model; 0xFF: any SysEx message. False for null data.
    bool load(const uint8_t* data, int size, uint8_t model);

    // Appends the next message to out; false when there is none.
    bool next(juce::MemoryBlock& out);

    int getMessageCount() const { return messageCount; }
    int getReadOffset() const { return readOffset; }
    // Starts the cutting again from the first message.
    void rewind() { readOffset = 0; }
    int getImageSize() const { return (int) image.getSize(); }

private:
    bool matchesAt(int offset) const;

    juce::MemoryBlock header;
    juce::MemoryBlock image;
    int messageCount = 0;
    int readOffset = 0;
};
