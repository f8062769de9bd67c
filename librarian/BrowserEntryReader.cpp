/*
 * Fetches the bytes of a listed preset or cabinet from its file on demand and makes sure they are
 * still the ones the scan saw. A read first has load bring in the file, or reuse it when the path
 * is the one last loaded, then cuts out the dump by offset or picks a gathered block. A preset's
 * name is compared last. Any mismatch ends in a refusal text and an empty dump.
 */
#include "librarian/BrowserEntryReader.h"

#include "librarian/BrowserWorkerThread.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExHeaderIndex.h"
#include "midi/UserFileReading.h"

namespace
{
juce::String changedSinceScan(const juce::String& path)
{
    return "\"" + path + "\" has changed since it was listed. Scan its folder again to use it.";
}
} // namespace

bool BrowserEntryReader::load(const BrowserEntry& entry, juce::String& refusal)
{
    // The outcome is kept with the path, a failure included, so further entries of an unreadable
    // file get the same refusal without another try at the disk.
    if (entry.path != loadedPath)
    {
        loadedPath = entry.path;
        gathered.clear();
        gatherTried = false;
        failure.clear();
        const juce::File file(juce::File::isAbsolutePath(entry.path) ? juce::File(entry.path) : juce::File());
        const auto result = UserFileReading::readWhole(file, BrowserWorkerThread::maxFileBytes, bytes);
        modifiedNs = result.modifiedNs;
        if (result.outcome == UserFileReading::Outcome::missing)
            failure = "\"" + entry.path + "\" is no longer there. It was listed by an earlier scan.";
        else if (! result.ok())
            failure = result.reason;
    }
    if (failure.isNotEmpty())
    {
        refusal = failure;
        return false;
    }
    // Tested for each entry and not once per load, because two entries of one path may come from
    // scans at different times and carry different stamps.
    if ((int64_t) bytes.getSize() != entry.fileSize || modifiedNs != entry.fileModifiedNs)
    {
        refusal = changedSinceScan(entry.path);
        return false;
    }
    return true;
}

bool BrowserEntryReader::read(const BrowserEntry& entry, juce::MemoryBlock& dump, juce::String& refusal)
{
    dump.reset();
    refusal.clear();
    if (entry.kind == browserEntryWavMono || entry.kind == browserEntryWavLeft || entry.kind == browserEntryWavRight)
        return true;
    if (! load(entry, refusal))
        return false;

    const auto* data = static_cast<const uint8_t*>(bytes.getData());
    if (entry.block >= 0)
    {
        // The flag is set before the work, so a gathering that yields no blocks is not repeated
        // for the next entry of the file.
        if (! gatherTried)
        {
            gatherTried = true;
            const SysExHeaderIndex file(data, bytes.getSize(), (uint8_t) entry.model);
            BrowserWorkerThread::gatherPresetWithCabs(file, gathered);
        }
        // An index beyond the gathered blocks gives null here; the dump then stays empty and is
        // refused below.
        if (auto* block = gathered[entry.block])
            dump = *block;
    }
    else if (entry.offset >= 0 && entry.size > 0 && entry.offset + entry.size <= (int64_t) bytes.getSize())
    {
        dump.replaceAll(data + entry.offset, (size_t) entry.size);
    }

    // The same size and time in the same place should be the same preset;
    // its name says so cheaply.
    bool same = ! dump.isEmpty();
    if (same && entry.kind == browserEntryPreset)
    {
        const SysExHeaderIndex preset(static_cast<const uint8_t*>(dump.getData()), dump.getSize(),
                                      (uint8_t) entry.model);
        juce::String name;
        same = PresetTranslator::readPresetName(preset, 0, dump.getSize(), (uint8_t) entry.model, name) &&
               name == entry.name;
    }
    if (! same)
    {
        dump.reset();
        refusal = changedSinceScan(entry.path);
    }
    return same;
}
