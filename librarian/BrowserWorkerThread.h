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

private:
    void processSysExFile(const juce::File& file);
    void processIrFile(const juce::File& file);
    void processWavFile(const juce::File& file);
    void processPresetWithCabs(const SysExHeaderIndex& file, const juce::String& path, int32_t mode, uint8_t fileModel);
    bool stopBeforePiece(int piece);
    bool readWhole(const juce::File& file, juce::MemoryBlock& out);
    // The dump in [from, to) of the file.
    void addPresetEntry(const SysExHeaderIndex& file, size_t from, size_t to, const juce::String& path,
                        const juce::String& currentText, int model);
    void addCabEntry(const juce::MemoryBlock& dump, const juce::String& path, const juce::String& currentText);
    void addEntry(const juce::String& path, const juce::String& currentText, const juce::String& name, int kind,
                  const juce::MemoryBlock* data);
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowserWorkerThread)
};
