#pragma once

#include "midi/ByteReader.h"
#include "midi/SysExFunctions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <vector>

// Manufacturer id of every frame, after the F0.
constexpr uint8_t kSysExManufacturer[3] = {0x00, 0x3E, 0x11};
constexpr int kSysExHeaderSize = 6; // F0, manufacturer, model, function
constexpr int kSysExMinFrameSize = 8;
// Models from this one on speak the later protocol generation.
constexpr int firstLaterGenerationModel = 16;

// Model byte of nearly every message built. 3 at start-up; the connection
// probe sets the model that answers. Atomic because a scanning thread reads it
// while the message thread may set it.
extern std::atomic<uint8_t> currentModelId;

// Bounds-checked access to a received or built message: fields beyond its end
// read as 0.
inline ByteReader readerOf(const juce::MidiMessage& m)
{
    return ByteReader(m.getRawData(), (size_t) juce::jmax(0, m.getRawDataSize()));
}

// F0, our manufacturer id, and at least the header (model and function).
inline bool hasOurHeader(const ByteReader& r)
{
    return r.size() >= kSysExHeaderSize && r.u8(0) == 0xF0 && r.u8(1) == kSysExManufacturer[0] &&
           r.u8(2) == kSysExManufacturer[1] && r.u8(3) == kSysExManufacturer[2];
}

// One whole frame of ours: our header, one F7 and that at the end. A piece
// cut from a file that is not one would reach the unit as it stands.
inline bool isWholeFrameOfOurs(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < (size_t) kSysExMinFrameSize || ! hasOurHeader(ByteReader(bytes, size)))
        return false;
    for (size_t i = 0; i + 1 < size; ++i)
        if (bytes[i] == 0xF7)
            return false;
    return bytes[size - 1] == 0xF7;
}

// The function code of a frame (byte 5); 0 when it is no SysEx frame.
inline int functionOf(const ByteReader& r)
{
    return (r.size() >= kSysExHeaderSize && r.u8(0) == 0xF0) ? r.u8(5) : 0;
}
inline int functionOf(const juce::MidiMessage& m)
{
    return functionOf(readerOf(m));
}

// A SysEx frame with this function code.
inline bool isFrameOf(const ByteReader& r, int function)
{
    return r.size() >= kSysExHeaderSize && r.u8(0) == 0xF0 && r.u8(5) == function;
}
inline bool isFrameOf(const juce::MidiMessage& m, int function)
{
    return isFrameOf(readerOf(m), function);
}

// The unit's status reply: which function it answers and the result, 0 for
// success. False for any other frame.
struct StatusReply
{
    int function = 0;
    int result = 0;
};
inline bool readStatusReply(const ByteReader& r, StatusReply& out)
{
    if (r.size() < kSysExMinFrameSize || ! isFrameOf(r, SYSEX_STATUS_MSG))
        return false;
    out = {r.u8(6), r.u8(7)};
    return true;
}

// XOR of every byte from the F0 through the last payload byte, AND 0x7F.
uint8_t sysExChecksum(const uint8_t* bytes, size_t count);

// F0 00 3E 11 model function payload checksum F7, time stamp 0. A null
// payload gives the 8-byte frame whatever size says.
void buildSysExMessage(juce::MidiMessage& out, int function, const uint8_t* payload, int size, int model);

inline juce::MidiMessage buildSysExMessage(int function, const std::vector<uint8_t>& payload, int model)
{
    juce::MidiMessage m;
    buildSysExMessage(m, function, payload.empty() ? nullptr : payload.data(), (int) payload.size(), model);
    return m;
}

// The first frame of an image (through its F7, or all of it when there is
// none) is its header; the frames after it travel as they are.
juce::MidiMessage firstFrameOf(const juce::MemoryBlock& image);
// The image with its first frame replaced whole by header, so a frame read
// from a file at another length neither runs into the next frame nor leaves
// stray bytes behind.
juce::MemoryBlock withFirstFrame(const juce::MemoryBlock& image, const juce::MidiMessage& header);

// Septet writers: 7-bit groups, least significant first, each masked.
inline void appendSeptets(std::vector<uint8_t>& out, uint32_t value, int groups)
{
    for (int i = 0; i < groups; ++i)
        out.push_back((uint8_t) ((value >> (7 * i)) & 0x7F));
}
inline void appendSeptet14(std::vector<uint8_t>& out, uint32_t v)
{
    appendSeptets(out, v, 2);
}
inline void appendSeptet21(std::vector<uint8_t>& out, uint32_t v)
{
    appendSeptets(out, v, 3);
}
inline void appendSeptet32(std::vector<uint8_t>& out, uint32_t v)
{
    appendSeptets(out, v, 5);
}

// Preset numbers are the exception: high septet first.
inline void appendPresetNumber(std::vector<uint8_t>& out, int number)
{
    out.push_back((uint8_t) ((number >> 7) & 0x7F));
    out.push_back((uint8_t) (number & 0x7F));
}
