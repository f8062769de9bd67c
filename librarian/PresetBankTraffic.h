#pragma once

#include "librarian/PresetBankImage.h"
#include "requests/LocationStore.h"
#include "requests/RequestEvent.h"
#include "requests/UnitNewsEvent.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

class MidiProcessing;
class PresetManager;
class PresetMirrorView;
class PresetPool;

// Everything the Manage view exchanges with the unit about its working copy:
// the reader that fetches the dumps an edit needs, Save (each modified
// location written, read back and compared), the muting around both. It owns
// no window; what it finds goes to its listener, and a test drives it against
// the simulated unit as the view does.
//
// An end or time-out counts only when it carries the token of a run this part
// started, since other callers (the exchange's device side) start the same
// requests.
class PresetBankTraffic : private RequestEventListener
{
public:
    enum class ReadState
    {
        idle,
        reading,
        stopAsked
    };

    enum class SaveState
    {
        idle,
        writing,
        stopAsked
    };

    // What waits for the reader's dumps.
    enum class Operation
    {
        none,
        copy,
        cut,
        dropCopy,
        dropMove,
        swap,
        exportFiles,
        // What the unit holds where kept changes go back, read before the
        // offer compares it; handed over also when a read fails.
        offerKeptChanges,
        // A paste, a clear or a placing: the unit's presets it goes over are
        // read first, so a later read there tells them from one stored since.
        overwrite
    };

    // The reader's work: the locations an operation takes and, for a drop,
    // the first location it lands on (-1: none).
    struct Job
    {
        Operation operation = Operation::none;
        juce::Array<int> sources;
        int target = -1;
        // overwrite: the locations it goes over, and the edit itself.
        juce::Array<int> overwrites;
        std::function<void()> edit;
        // What the locations it goes over showed as the user acted, and the
        // unit's news heard by then: another preset found there by the reads
        // it waited for stops it.
        struct Shown
        {
            int location;
            int32_t preset;
            juce::String name;
        };
        std::vector<Shown> wentOver = {};
        int newsHeard = 0;
    };

    // Which run a question about closing stopped.
    enum class Stopped
    {
        nothing,
        read,
        save
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;

        // Any request's begin or end while the part is open, heard before the
        // part acts on it.
        virtual void requestSeen(const RequestEvent& event) = 0;
        // The number the location's cell shows.
        virtual juce::String locationNumber(int location) const = 0;
        // The reader's count of reads while they run; empty text when it
        // stops counting.
        virtual void readerProgressChanged(const juce::String& text, double fraction) = 0;
        // Where a Save is; empty text when it ended.
        virtual void saveProgressChanged(const juce::String& text, double fraction) = 0;
        // The reader holds the location's dump, which names the preset name;
        // nameIsTheUnits when the user had not named the location otherwise.
        virtual void locationRead(int location, const juce::String& name, bool nameIsTheUnits) = 0;
        // A Save's verdict: stored as its cell shows, or kept modified.
        virtual void locationMarked(int location, bool stored) = 0;
        // What a read or a Save did, for the status line.
        virtual void resultReady(const juce::String& text) = 0;
        // Lines the user is told in a box.
        virtual void failuresReported(const juce::StringArray& lines) = 0;
        // The reader holds every dump the job needs.
        virtual void jobReady(const Job& job) = 0;
        // A read ended after its job was withdrawn.
        virtual void jobWithdrawn() = 0;
        // A Save stopped because the unit did not answer.
        virtual void saveStopped() = 0;
        // The unit holds another preset at the location than the view read
        // back, so its cell no longer shows it as stored.
        virtual void locationChangedAtUnit(int location) = 0;
        // What the unit's report within the echo time turned out to be.
        virtual void echoChecked(bool ownEcho) = 0;
        // Another writer stored at a location the view holds a change for:
        // Save does not write over it until the user acts there again.
        virtual void storedUnderChange(int location) { juce::ignoreUnused(location); }
    };

    // What a report of the unit within the echo time is.
    enum class Echo
    {
        own,
        notOwn,
        checking
    };

    // How long after an own operation the unit's reports may be its echo.
    static constexpr uint32_t echoMs = 3000;

    explicit PresetBankTraffic(PresetBankImage& bank);
    ~PresetBankTraffic() override;

    // The request engine and the MIDI engine; either may be null.
    void setPresetManager(PresetManager* manager);
    void setMidi(MidiProcessing* engine) { midi = engine; }
    void setListener(Listener* newListener) { listener = newListener; }

    // An opening of the view: everything from before is forgotten and the
    // empty-preset dump is made for the connected model.
    void begin();
    // The view closed: runs are forgotten, the unit sounds again (when still
    // connected) and nothing is held at the engine.
    void end(bool connected);
    bool isOpen() const { return open; }

    bool portsPresent() const;
    // False when the dump does not read as a preset of the connected model;
    // else name is its name, trimmed.
    bool nameOfDump(const juce::MemoryBlock& dump, juce::String& name) const;
    // The dump reads as a preset that holds nothing: no name, or "EMPTY".
    bool isEmptyPreset(const juce::MemoryBlock& dump) const;
    uint8_t connectedModel() const;
    // What Save writes to a cleared location.
    const juce::MemoryBlock& getEmptyPresetDump() const { return emptyPresetDump; }

    // The reader. request() hands it a job, startReading() reads every
    // location of it whose dump is not held yet, then the listener hears
    // jobReady.
    void request(const Job& job);
    void withdraw() { requested = false; }
    bool isRequested() const { return requested; }
    const Job& getJob() const { return job; }
    void startReading();
    ReadState getReadState() const { return readState; }

    // Save: every flagged location written, read back and compared, each only
    // once the preset the unit holds there is the user's removal or held on
    // the unit elsewhere.
    void startSave();
    SaveState getSaveState() const { return saveState; }
    // The last Save ended because the link to the unit went.
    bool wasSaveCutByLostLink() const { return cutByLostLink; }
    bool isIdle() const { return readState == ReadState::idle && saveState == SaveState::idle && ! echoChecking; }
    // The unit's news came and is being read: what it changed is not known yet.
    bool isCheckingNews() const { return echoChecking; }

    // A question about closing or the unit's change opens: the run it stops
    // waits and the unit sounds meanwhile.
    Stopped askStop();
    // The question's answer: true when closing goes on. A stopped read the
    // user resumes is left for the caller to start again (readAgain).
    bool answerStop(bool ok, Stopped stopped, bool& readAgain);

    // Another writer stored at a location: what was kept from before is read
    // again before it is used.
    void forgetKeptDump(int location);
    // The same for a store at a location not known: every location.
    void forgetEveryKeptDump();

    // Loads and closes at the unit echo back as changes for a while; the
    // location is the one the operation made current or wrote (-1: none).
    void noteOwnOperation(int location = -1);
    bool isEchoOfOwnOperation(uint32_t echoMs) const;
    // Whether a report of the unit within the echo time (a preset number or a
    // resync, as EditorTick names them) is the echo of the view's own
    // operations. A resync is checked against the unit: which location it is
    // at, and what it holds wherever the view keeps a dump; the listener
    // hears echoChecked.
    Echo checkEcho(UnitNewsEvent news);

    // The link's state, every tick: a unit that may have been left muted is
    // unmuted once the link is back.
    void linkChanged(bool up);

    bool areOutputsMuted() const { return outputsMuted; }
    // A Save wrote at least one location since the opening.
    bool hasWrittenNames() const { return namesWritten; }
    // Locations a Save could not write or found otherwise on the unit, or
    // the reader could not read; their flags stay set.
    const juce::Array<int>& getFailedLocations() const { return failedLocations; }

    // A preset dragged back out of the list of those not on the unit: taking
    // it back returns it to that list instead of journalling it removed.
    void placedFromPoolList(const juce::MemoryBlock& dump) { fromPoolList.insert(LocationStore::bodyKey(dump)); }

private:
    std::set<juce::String> fromPoolList;
    void requestEvent(const RequestEvent& event) override;
    void storeRunEnded(const RequestEvent& event);
    void readEnded(uint32_t run, bool stopped);

    // The preset pool, through the request engine; null without one.
    PresetPool* pool() const;
    // A removal of the user's as the edit is taken: journalled in the pool
    // at once for a preset the unit does not hold.
    void removalTaken(const PresetRemoval& r);
    // Save wrote over the location: a preset the user removed there is
    // journalled in the pool now that the unit no longer holds it.
    void journalWrittenOver(int location, const juce::MemoryBlock& before);
    void noteRemoval(const juce::MemoryBlock& dump, const PresetRemoval& r, int location);
    // What the unit holds there is known and kept in the pool.
    bool poolKeeps(int location) const;
    void heldInstead(const LocationStore::Result& r);
    // The link went during a store: the write may have landed.
    void saveCutByLostLink(int location);
    void readNextStored();
    void storedReadEnded(bool stopped);

    void muteOutputs();
    void unmuteOutputs();
    void pushMuteState();
    void holdSuppression();
    void releaseSuppression();

    bool readLocation(int location);
    // justRead: the location whose read just ended (-1: none).
    void continueReading(int justRead);
    // A reader under way reads these locations again where it wants them.
    void readAgainWhereWanted(int from, int to);
    // False when what the unit sent does not read as a preset: nothing is taken.
    bool takeReadDump(int location);
    void readStopped();
    void labelReaderProgress(bool reading);
    void forgetWrittenLocation(RequestId id, uint32_t run);
    bool checkNextEcho();
    void echoLocationKnown(bool stopped);
    void echoReadEnded(bool stopped);
    void finishEchoCheck(bool ownEcho);
    void muteEnded(bool stopped);

    // The dump a Save writes at the location; null when only its name goes.
    const juce::MemoryBlock* dumpToWrite(int location) const;
    bool isWriteRefused(int location, juce::String& why) const;
    void saveNextModified(bool restart);
    bool startWriteOf(int location);
    void storeEnded(const LocationStore::Result& result);
    void saveFinished();
    void storeWithheld(int32_t otherLocation);
    void showSaveResult();
    void saveRunStopped(const juce::String& what, int location);
    void markFailed(int location, const juce::String& line);
    // Each location still flagged that this Save did not try, and why.
    // Why checkWrite refuses the location, as the Save's result says it.
    juce::String whyNotWritable(int location) const;
    void markNotWritten(const juce::String& because);
    void reportFailures();
    juce::String locationLabel(int location) const;

    PresetBankImage& bank;
    PresetManager* presets = nullptr;
    const PresetMirrorView* mirror = nullptr;
    MidiProcessing* midi = nullptr;
    Listener* listener = nullptr;
    bool open = false;
    juce::MemoryBlock emptyPresetDump;

    bool requested = false;
    Job job;
    ReadState readState = ReadState::idle;
    juce::Array<int> queue;
    int readTotal = 0;

    SaveState saveState = SaveState::idle;
    int saveIndex = -1;
    // The locations this Save wrote or gave up on.
    juce::Array<int> saveDone;
    bool cutByLostLink = false;
    // The locations of a Save: how many it has, has started and has stored.
    int saveTotal = 0;
    int saveStarted = 0;
    int saveStored = 0;
    bool namesWritten = false;
    juce::Array<int> failedLocations;
    juce::StringArray failureLines;

    // Each location of a Save is stored and verified by this part.
    std::unique_ptr<LocationStore> store;
    // The runs of the part's own reads, and the location the one under way
    // reads (-1: none).
    uint32_t readRun = 0;
    int readingAt = -1;
    // The unit's news came while that read was under way.
    bool readOvertaken = false;
    // A start refused because another caller's run was active: tried again
    // when that run ends.
    bool readOwed = false;
    bool muteOwed = false;

    bool outputsMuted = false;
    // The mute state last asked of the unit, and the unmutes tried again
    // after a time-out.
    bool unitAskedMuted = false;
    int unmuteRetries = 0;
    bool suppressionHeld = false;
    // An unmute may not have reached the unit (the link went, or it did not
    // answer): tried again when the link comes back.
    bool unitMayBeMuted = false;
    bool linkDown = false;
    bool unmuteAfterLink = false;
    // Millisecond clock time of the last own operation on the unit, and the
    // locations the operations within the echo time touched.
    uint32_t lastOperationMs = 0;
    juce::Array<int> ownLocations;
    // A resync within the echo time: the unit's location is asked, then the
    // stored locations are read again; whether one of them turned out changed.
    bool echoChecking = false;
    juce::Array<int> echoQueue;
    uint32_t echoQueryRun = 0;
    uint32_t echoRun = 0;
    // Locations another writer stored at, read so their cells follow.
    juce::Array<int> storedReads;
    uint32_t storedRun = 0;
    bool echoFoundChange = false;
    // The unit's news came again while the check ran: what the check read
    // may be older than that news.
    bool resyncWhileChecking = false;
    // The unit stood at a location of the view's own operations.
    bool echoAtOwnLocation = false;

    JUCE_DECLARE_NON_COPYABLE(PresetBankTraffic)
};
