#pragma once

#include "librarian/BrowserEntry.h"
#include "midi/SysExCodecs.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

class SysExHeaderIndex;

// Walks folders and files off the message thread and collects one entry per
// usable preset (or, in the cabinet mode, cabinet). The stop request is
// tested inside reading, splitting and walking, and no reader waits on what
// it opens, so a stop is seen within one piece or slice of a file.
class BrowserWorkerThread : public juce::Thread
{
public:
    BrowserWorkerThread();
    ~BrowserWorkerThread() override;

    // Outside files are read only up to here; a 128-preset bank is far below.
    static constexpr int64_t maxFileBytes = 16 * 1024 * 1024;
    // How long anyone waits for the worker to end after asking it to stop.
    static constexpr int stopLimitMs = 3000;
    // A file cut into more pieces than this is skipped whole.
    static constexpr int maxPiecesPerFile = 4096;
    // Unpacked cabinet values (8192 bytes); a longer dump is skipped.
    static constexpr size_t cabCapacity = 2048;

    // Set only while the thread is idle.
    void setOptions(const juce::StringArray& paths, bool recursive, bool bankFiles);
    void setMode(int32_t mode);
    void setIdentity(const FirmwareInfo& identity);

    int getEntryCount() const;
    // Moves every entry found so far to the end of out.
    void takeEntries(juce::OwnedArray<BrowserEntry>& out);
    void discardEntries();
    // What was not read and why, in the user's words, since the last call.
    juce::StringArray takeRefusals();
    juce::String getCurrentFileText() const;
    void clearCurrentFileText();

    // Whether a file of this model may be listed while a unit of the
    // connected model is attached.
    static bool presetModelAccepted(int connected, int fileModel);
    static bool cabModelAccepted(int connected, int fileModel);

    // Called on the worker before each piece of a split file; tests stop
    // the scan at a known place with it. Set only while idle.
    std::function<void(int piece)> beforePiece;

    void run() override;
    void processFile(const juce::String& path);

    // The blocks a preset stored with its cabinets is made of, gathered from
    // the file's pieces the way the unit's answer would be: the preset first,
    // then one per cabinet. stopBefore is asked before each piece.
    static bool gatherPresetWithCabs(const SysExHeaderIndex& file, juce::OwnedArray<juce::MemoryBlock>& blocks,
                                     const std::function<bool(int piece)>& stopBefore = {});

private:
    void processSysExFile(const juce::File& file);
    void processIrFile(const juce::File& file);
    void processWavFile(const juce::File& file);
    void processPresetWithCabs(const SysExHeaderIndex& file, const juce::String& path, int32_t mode, uint8_t model);
    bool stopBeforePiece(int piece);
    bool readWhole(const juce::File& file, juce::MemoryBlock& out);
    // Where an entry's dump lies in the file being read.
    struct Place
    {
        size_t offset = 0;
        size_t size = 0;
        int32_t block = -1;
    };
    // The dump in [from, to) of the indexed bytes; place says where it lies
    // in the file.
    void addPresetEntry(const SysExHeaderIndex& file, size_t from, size_t to, const juce::String& path, int model,
                        Place place);
    void addCabEntry(const juce::MemoryBlock& dump, const juce::String& path, Place place);
    void addEntry(const juce::String& path, const juce::String& name, int kind, Place place);
    int32_t currentMode() const;

    juce::CriticalSection optionsLock, identityLock, modeLock, entriesLock, currentFileLock;
    juce::OwnedArray<BrowserEntry> entries;
    juce::StringArray refusals;
    FirmwareInfo identity;
    int32_t mode = browserModePresets;
    juce::StringArray paths;
    bool recursive = true;
    bool bankFiles = true;
    juce::String currentFileText;
    int32_t runningCounter = 0;
    // The file being read, as the reader found it; the worker's own.
    int64_t fileSize = 0, fileModifiedNs = 0;
    uint8_t fileModel = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowserWorkerThread)
};
