#pragma once

// Files the browser tests scan, written with the program's own writers.

#include "librarian/BrowserEntryReader.h"
#include "librarian/BrowserWorkerThread.h"
#include "midi/PresetImage.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace scanfiles
{
// One preset dump of the model, named; a variant other than 0 changes the
// word after the name, so the content differs too.
inline juce::MemoryBlock presetDump(uint8_t model, const juce::String& name, uint8_t variant = 0)
{
    PresetTranslator maker;
    maker.initDefault(model);
    juce::MemoryBlock image(maker.getSourceImage());
    auto* bytes = static_cast<uint8_t*>(image.getData());
    for (int i = 0; i < kPresetNameWords; ++i)
    {
        bytes[kPresetNameOffset + 2 * (size_t) i] = i < name.length() ? (uint8_t) name[i] : (uint8_t) ' ';
        bytes[kPresetNameOffset + 2 * (size_t) i + 1] = 0;
    }
    if (variant != 0)
        bytes[kPresetNameOffset + 2 * (size_t) kPresetNameWords] = variant;
    maker.setDestination(image, model);
    juce::MemoryBlock out;
    maker.writeSysEx(out);
    return out;
}

inline void appendFrame(juce::MemoryBlock& out, int function, const std::vector<uint8_t>& payload, uint8_t model)
{
    const auto m = buildSysExMessage(function, payload, model);
    out.append(m.getRawData(), (size_t) m.getRawDataSize());
}

// A cabinet dump whose first eight values carry the name, lowest byte first.
// claimed lets a dump announce and carry more values than the unit has.
inline juce::MemoryBlock cabDump(uint8_t model, const char* name, int values = 2048, uint32_t firstValue = 0)
{
    std::vector<uint32_t> v((size_t) values, 0x01020304u);
    for (int i = 0; i < 32; ++i)
    {
        const uint8_t c = name[i] == 0 ? 0 : (uint8_t) name[i];
        v[(size_t) i / 4] = (v[(size_t) i / 4] & ~(0xFFu << (8 * (i % 4)))) | ((uint32_t) c << (8 * (i % 4)));
        if (c == 0)
        {
            for (int j = i + 1; j < 32; ++j)
                v[(size_t) j / 4] &= ~(0xFFu << (8 * (j % 4)));
            break;
        }
    }
    if (firstValue != 0)
        v[0] = firstValue;
    juce::MemoryBlock out;
    std::vector<uint8_t> start{3};
    appendSeptet14(start, (uint32_t) values);
    appendFrame(out, SYSEX_CABIR_START, start, model);
    uint32_t x = 0;
    for (size_t first = 0; first < v.size(); first += 32)
    {
        std::vector<uint8_t> p;
        const size_t n = std::min<size_t>(32, v.size() - first);
        appendSeptet14(p, (uint32_t) n);
        for (size_t j = first; j < first + n; ++j)
            appendSeptet32(p, v[j]);
        p.resize(162, 0);
        appendFrame(out, SYSEX_CABIR_DATA, p, model);
    }
    for (auto value : v)
        x ^= value;
    std::vector<uint8_t> end;
    appendSeptet32(end, x);
    appendFrame(out, SYSEX_CABIR_END, end, model);
    return out;
}

// A preset with cabinets as the unit sends it: the header, the preset, the cabs.
inline juce::MemoryBlock presetWithCabs(uint8_t model, const juce::String& name, int cabs)
{
    juce::MemoryBlock out;
    appendFrame(out, SYSEX_PATCH_PLUS_CAB_DUMP, {(uint8_t) ((1 << cabs) - 1), 0}, model);
    out.append(presetDump(model, name).getData(), presetDump(model, name).getSize());
    for (int i = 0; i < cabs; ++i)
    {
        const auto cab = cabDump(model, ("Cab " + juce::String(i + 1)).toRawUTF8());
        out.append(cab.getData(), cab.getSize());
    }
    return out;
}

inline void write(const juce::File& f, const juce::MemoryBlock& bytes)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithData(bytes.getData(), bytes.getSize());
}

inline juce::MemoryBlock concat(std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock out;
    for (const auto& p : parts)
        out.append(p.getData(), p.getSize());
    return out;
}

inline void writeWav(const juce::File& f, int channels)
{
    f.getParentDirectory().createDirectory();
    f.deleteFile();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> w(
        format.createWriterFor(new juce::FileOutputStream(f), 48000.0, (unsigned) channels, 24, {}, 0));
    juce::AudioBuffer<float> buffer(channels, 64);
    buffer.clear();
    w->writeFromAudioSampleBuffer(buffer, 0, 64);
}
// The dump a listed entry stands for, read from its file as a drop reads it.
inline juce::MemoryBlock dumpOf(const BrowserEntry& entry)
{
    juce::MemoryBlock dump;
    juce::String refusal;
    BrowserEntryReader().read(entry, dump, refusal);
    return dump;
}

// The entries a scan of the file lists (for a unit of the model), added to
// the list as the pane gets them, each with an id no other entry has.
inline BrowserEntry* listFile(juce::OwnedArray<BrowserEntry>& list, const juce::File& file, uint8_t connected = 5)
{
    static int32_t nextId = 500000;
    BrowserWorkerThread worker;
    FirmwareInfo unit;
    unit.model = connected;
    worker.setIdentity(unit);
    worker.setMode(browserModePresets);
    worker.processFile(file.getFullPathName());
    const int first = list.size();
    worker.takeEntries(list);
    for (int i = first; i < list.size(); ++i)
        list[i]->runningIndex = nextId++;
    return list.getLast();
}

} // namespace scanfiles
