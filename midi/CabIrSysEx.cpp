/*
 * Reads a cabinet dump into 32-bit samples and writes it out again for another model and slot.
 * Unpacking splits the file into frames, checks each frame's checksum and gathers the values of
 * the data messages; the end message triggers the comparison of their count and XOR. Rebuilding
 * unpacks first, then emits start, data and end messages. It shares its size helpers with
 * getCabIrDumpSize, so a change to one message layout must be made in both places.
 */
#include "midi/CabIrSysEx.h"

#include "midi/ByteReader.h"
#include "midi/DeviceManager.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/SysExSplitter.h"

#include <vector>

namespace
{
bool isLaterModel(int model)
{
    return model >= 16;
}

bool isSlotHighFirstModel(int model)
{
    return model >= 6 && model <= 8;
}

// Both values divide kCabIrSampleCount evenly, giving 8 or 64 messages; the size calculation and
// the rebuild loop depend on that.
int valuesPerDataMessage(int model)
{
    return isLaterModel(model) ? 256 : 32;
}

// Two bytes of value count plus a slot of two bytes, or of one byte on the remaining models.
int startPayloadSize(int model)
{
    return isLaterModel(model) || isSlotHighFirstModel(model) ? 4 : 3;
}

int dataPayloadSize(int model)
{
    return getSysExPayloadSize(getSysExFieldTable(SYSEX_CABIR_DATA, model));
}

void appendFrame(juce::MemoryBlock& out, int function, const std::vector<uint8_t>& payload, int model)
{
    const auto m = buildSysExMessage(function, payload, model);
    out.append(m.getRawData(), (size_t) m.getRawDataSize());
}

// Mode 1 adds index to the first user slot, mode 2 takes index as the slot, and other modes give a
// fixed number. Model 8 with word1 = 100 and index 5 yields 105 in mode 1 and 5 in mode 2. A model
// that no branch covers gets slot 0.
uint32_t slotFor(int model, int32_t majorVersion, int32_t mode, int32_t index, uint16_t word0, uint16_t word1)
{
    uint32_t base = 0;
    if (isLaterModel(model))
        base = (uint32_t) word1 + word0;
    else if (model == 6 || model == 7)
        base = majorVersion < 20 ? 512u : word1;
    else if (model == 8)
        base = word1;
    else if (model == 3)
        base = majorVersion < 20 ? 100u : word1;

    if (model == 3)
        return mode == 2 ? (uint32_t) index & 0xFF : mode == 1 ? base + (uint32_t) index : 127u;
    if (isSlotHighFirstModel(model))
        return mode == 2 ? (uint32_t) index : mode == 1 ? base + (uint32_t) index : 0x3FFFu;
    if (model >= 16 && model <= 18)
        return mode == 2 ? (uint32_t) index + 2048 : mode == 1 ? base + (uint32_t) index : 0x3FFFu;
    return 0;
}
} // namespace

int getCabIrDumpSize(int model)
{
    const int frame = kSysExMinFrameSize;
    const int dataMessages = kCabIrSampleCount / valuesPerDataMessage(model);
    // The start message, the data messages and the end message, whose 5 bytes hold one 32-bit
    // value in 7-bit pieces.
    return frame + startPayloadSize(model) + dataMessages * (frame + dataPayloadSize(model)) + frame + 5;
}

// Values gather in a local vector and are copied once every frame has passed, so a failure leaves
// samples untouched.
bool unpackCabIrSysEx(const juce::MemoryBlock& file, uint32_t* samples, size_t capacity)
{
    if (file.isEmpty())
        return false;
    const ByteReader fileReader(file);
    // The model comes from the file's own first frame, not from the target device, as the two may
    // differ.
    const uint8_t model = file.getSize() >= 6 ? fileReader.u8(4) : 0;

    SysExSplitter splitter;
    if (! splitter.load(static_cast<const uint8_t*>(file.getData()), (int) file.getSize(), model))
        return false;

    std::vector<uint32_t> values;
    bool haveStart = false, haveEnd = false;
    CabIrHeader header;
    juce::MemoryBlock frame;
    while (true)
    {
        frame.reset();
        if (! splitter.next(frame))
            break;
        const ByteReader r(frame);
        const auto size = (int64_t) r.size();
        if (size < 6)
            return false;
        // The checksum is the second to last byte and covers all bytes before it: in a 20-byte
        // frame, byte 18 covers bytes 0 to 17.
        if (r.u8(size - 2) != sysExChecksum(r.bytes(), (size_t) size - 2))
            return false;
        const juce::MidiMessage message(frame.getData(), (int) frame.getSize(), 0.0);
        switch (r.u8(5))
        {
        case SYSEX_CABIR_START:
            if (haveStart || ! decodeCabIrStart(message, header))
                return false;
            haveStart = true;
            break;
        case SYSEX_CABIR_DATA:
        {
            CabIrData data;
            if (! decodeCabIrData(message, data))
                return false;
            // A data message may claim more values than it carries; refuse the
            // file before it can outgrow the caller's buffer.
            if ((uint64_t) values.size() + data.valueCount > (uint64_t) capacity)
                return false;
            const ByteReader d(data.values);
            for (uint32_t j = 0; j < data.valueCount; ++j)
                values.push_back(d.le32(4 * (int64_t) j));
            break;
        }
        case SYSEX_CABIR_END:
        {
            if (haveEnd)
                return false;
            haveEnd = true;
            // The five bytes 6 to 10 hold the XOR; a shorter end message counts as zero.
            const uint32_t endValue = size >= 11 ? r.septet32(6) : 0;
            uint32_t x = 0;
            for (auto v : values)
                x ^= v;
            if (values.size() != header.valueCount || x != endValue)
                return false;
            break;
        }
        default:
            return false;
        }
    }

    if (values.empty() || samples == nullptr)
        return false;
    std::copy(values.begin(), values.end(), samples);
    return true;
}

bool rebuildCabIrSysEx(const juce::MemoryBlock& file, int32_t mode, int32_t index, const FirmwareInfo& device,
                       uint16_t systemWord0, uint16_t systemWord1, juce::MemoryBlock& out)
{
    const int model = device.model;
    // Going through size 0 makes every byte new, so all are zeroed and nothing of the old content
    // survives. This happens before file is read, so file and out must be different blocks.
    out.setSize(0);
    out.setSize((size_t) getCabIrDumpSize(model), true);

    // Starting from zeros pads a file with fewer than 2048 samples with silence; samples beyond
    // 2048 are read but not written.
    std::vector<uint32_t> buffer((size_t) kCabIrRebuildCapacity, 0);
    if (! unpackCabIrSysEx(file, buffer.data(), buffer.size()))
        return false;

    const uint32_t slot = slotFor(model, device.major, mode, index, systemWord0, systemWord1);
    juce::MemoryBlock dump;
    std::vector<uint8_t> payload;
    if (isSlotHighFirstModel(model))
    {
        // Slot 300 goes out as 2, then 44.
        payload.push_back((uint8_t) ((slot >> 7) & 0x7F));
        payload.push_back((uint8_t) (slot & 0x7F));
    }
    else if (isLaterModel(model))
    {
        appendSeptet14(payload, slot);
    }
    else
    {
        payload.push_back((uint8_t) (slot & 0x7F));
    }
    appendSeptet14(payload, kCabIrSampleCount);
    appendFrame(dump, SYSEX_CABIR_START, payload, model);

    const int step = valuesPerDataMessage(model);
    const auto payloadSize = (size_t) dataPayloadSize(model);
    uint32_t x = 0;
    for (int first = 0; first < kCabIrSampleCount; first += step)
    {
        payload.clear();
        appendSeptet14(payload, (uint32_t) step);
        for (int j = first; j < first + step; ++j)
        {
            appendSeptet32(payload, buffer[(size_t) j]);
            // Computed afresh over the samples written, since the file's own XOR may cover more of
            // them.
            x ^= buffer[(size_t) j];
        }
        // Brings the payload to the length of the field table, which getCabIrDumpSize has counted.
        payload.resize(payloadSize, 0);
        appendFrame(dump, SYSEX_CABIR_DATA, payload, model);
    }

    payload.clear();
    appendSeptet32(payload, x);
    appendFrame(dump, SYSEX_CABIR_END, payload, model);

    jassert(dump.getSize() == out.getSize());
    out = dump;
    return true;
}

bool rebuildCabIrSysEx(const juce::MemoryBlock& file, int32_t mode, int32_t index, const FirmwareInfo& device,
                       const SystemInfo& system, juce::MemoryBlock& out)
{
    return rebuildCabIrSysEx(file, mode, index, device, system.words[0], system.words[1], out);
}
