#pragma once

#include "requests/PresetReportWatch.h"
#include "requests/RequestEvent.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class PresetManager;

// Stores one location of the unit and verifies it: the preset (and/or its
// name) is written with "Manage Preset", the location is read back with "Get
// Preset Data", and what it holds is compared with what was written by one
// rule (holdsWhatWasWritten). Both writers of locations use it, the Manage
// view's Save and the exchange's Save to Unit; the outcome comes from the
// unit alone, never from what a window shows.
//
// While it runs it holds the engine's suppression of the unit's preset
// changes and resyncs, and watches the unit's preset reports: a preset the
// unit reports before the store went out keeps the store from going out at
// all. Only its own runs count, since other callers start the same requests.
// Message thread only.
class LocationStore : private RequestEventListener
{
public:
    enum class Outcome
    {
        stored,            // read back, the location holds what was written
        notStored,         // the unit reported another preset before the store: nothing was stored
        differs,           // read back, the location holds something else than what was written
        timedOut,          // the unit did not carry out a step: no answer, refusals, or answers that do
                           // not read as a preset however often asked (see Result::timedOutIn)
        stoppedByLostLink, // the link went while the store ran
        notWritten,        // read first, the caller would not write over what the location held
        notKept,           // read first, the preset pool could not keep what the location held: not written
    };

    enum class Phase
    {
        idle,
        // Only a name to write: what the location holds is read first, so the
        // rest of the image can be compared after the rename.
        readingBefore,
        writing,
        checking
    };

    struct Store
    {
        int32_t location = -1;
        juce::MemoryBlock dump;           // the whole preset as a dump; empty: the name only
        std::optional<juce::String> name; // the name the location gets; none: the dump's own
        bool waitForOtherStores = false;  // another caller's store running: wait (true) or refuse
        // Asked of every dump read before the write (read first, or again
        // after another caller's store this one waited for): written only
        // when it says so.
        std::function<bool(const juce::MemoryBlock& held, const juce::String& name)> mayWriteOver = nullptr;
        // The caller's record of the location is in doubt: it is read first.
        bool readFirst = false;
        // The caller knows what the location holds and the preset pool keeps
        // it. Otherwise, with a pool, the location is read first, so no store
        // writes over bytes the pool lacks.
        bool heldIsKept = false;
    };

    struct Result
    {
        Outcome outcome = Outcome::timedOut;
        int32_t location = -1;
        // The first other preset the unit reported while the store ran; -1: none.
        int32_t otherPreset = -1;
        // The location was read back after the write: its dump, its name and
        // whether it holds what was written (also after notStored: it may).
        bool readBack = false;
        juce::MemoryBlock heldDump;
        juce::String heldName;
        bool holdsWritten = false;
        // For a name alone, or a store read first: what the location held
        // before the write.
        juce::MemoryBlock dumpBefore;
        // For timedOut: the phase the unit did not carry out.
        Phase timedOutIn = Phase::idle;
        // For notKept: why the pool refused.
        juce::String notKeptBecause;
    };

    explicit LocationStore(PresetManager& manager);
    ~LocationStore() override;

    // Starts a store; false when one is running, the location is invalid, or
    // another caller's store runs and the store does not wait for it.
    bool start(const Store& store);
    // Forgets the store without an outcome (the caller gave up on it); what
    // the unit still runs goes on.
    void cancel();
    // Ends a running store with stoppedByLostLink, for a caller that learns of
    // the lost link before the engine's stop notice comes (a run not begun
    // yet gets none).
    void linkLost();
    bool isRunning() const { return phase != Phase::idle; }
    Phase getPhase() const { return phase; }
    int32_t getLocation() const { return store.location; }
    // The token of the last "Manage Preset" run a store started, kept after
    // it ended, so a caller that also hears other writers' runs can tell
    // this part's apart.
    uint32_t getWriteRun() const { return writeRun; }

    // Called once per store, after its hold is released.
    std::function<void(const Result&)> onEnded;

    // The one rule: the image read back equals the image written byte for
    // byte beside the name field, and the names are equal as the unit shows
    // them (padding and case of an empty name aside). written is the dump
    // that went out, or, for a rename alone, the location's dump before it;
    // name, when given, replaces the written image's name. model is the
    // connected unit's.
    static bool holdsWhatWasWritten(const juce::MemoryBlock& readBack, const juce::MemoryBlock& written,
                                    const std::optional<juce::String>& name, uint8_t model);
    // The same image beside the name field, whatever either is named.
    static bool sameButForName(const juce::MemoryBlock& a, const juce::MemoryBlock& b, uint8_t model);
    // What makes two dumps one preset for the pool: a digest of the image
    // beside its framing and name (of the bytes, when the dump does not read).
    static juce::String bodyKey(const juce::MemoryBlock& dump);
    // The name as the unit shows it; empty when the dump does not read.
    static juce::String presetName(const juce::MemoryBlock& dump);
    // The dump under another name, as the unit would store it after a
    // rename; empty when the dump does not read or its family frames names
    // otherwise.
    static juce::MemoryBlock dumpNamed(const juce::MemoryBlock& dump, const juce::String& name);

private:
    void requestEvent(const RequestEvent& event) override;
    bool ownRunOver(RequestId id) const;
    void tryRead();
    void tryWrite();
    void readEnded(bool stopped);
    void writeEnded(bool stopped);
    void finish(Outcome outcome);
    bool linkUp() const;
    uint8_t connectedModel() const;

    PresetManager& manager;
    Store store;
    Phase phase = Phase::idle;
    std::shared_ptr<PresetReportWatch> watch;
    // The location's dump before a rename alone.
    juce::MemoryBlock before;
    uint32_t run = 0;
    uint32_t writeRun = 0;
    // Reads of this phase whose answer did not read as a preset.
    int garbledReads = 0;
    // A start refused because another caller's run is active: tried again
    // when a run of that request ends.
    bool owed = false;
    // The write waited for another caller's store.
    bool waitedForAnother = false;
    Result result;

    JUCE_DECLARE_NON_COPYABLE(LocationStore)
};
