#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

// Every preset dump the program has seen, kept on disk until the user empties
// the folder: the Manage view's promise that no preset's bytes are lost.
//
// One folder: each distinct dump is an ordinary single-preset .syx file named
// <key>.syx, and one index file holds what is known of each (name, when and
// where it was seen, how) and the journal of the user's removals. Only the
// index lives in memory; dumps are read when asked for.
//
// Each add leaves its file renamed into place and its index line written to
// the system, so a crash or a kill of the program loses nothing it returned
// true for; sync() makes it survive a power loss too.
// Message thread only.
class PresetPool
{
public:
    // How a dump was last seen.
    enum class Origin
    {
        readFromUnit,
        readBack,
        readBeforeWrite,
        placedFromFile,
        placedFromBrowser,
        placedFromExchange,
        placedFromPool, // dragged back from the list of those not on the unit
        renamedInView,  // the user's new name on a preset, not yet stored
    };

    // The user's acts that take a preset off the unit for good. Only these
    // remove: a Cut, a close, a quit, a lost link and a declined offer remove
    // nothing, and must not be journalled.
    enum class RemovalAct
    {
        cleared,         // the location was cleared
        overwritten,     // a drop or a paste went over it
        placedOver,      // a preset from a file, the browser or the exchange was placed over it
        placedTakenBack, // Ctrl+Z or Revert All took back a preset the user had placed
        forgotten,       // Forget in the "Not on the unit" list
    };

    struct Entry
    {
        juce::String key;                    // the exact bytes
        juce::String body;                   // the content whatever its framing and name
        juce::String name;                   // empty when unknown
        int64_t firstSeen = 0, lastSeen = 0; // ms since the epoch
        int location = -1;                   // where it was last seen; -1: none
        Origin origin = Origin::readFromUnit;
        uint64_t sequence = 0; // the order of its last sighting among all sightings and removals
    };

    struct Removal
    {
        juce::String body;
        RemovalAct act = RemovalAct::cleared;
        int location = -1;
        juce::String name;
        int64_t time = 0;
        uint64_t sequence = 0;
    };

    using Keyer = std::function<juce::String(const juce::MemoryBlock&)>;

    explicit PresetPool(const juce::File& folder = defaultFolder());
    ~PresetPool();

    // $XDG_DATA_HOME/Quorvin Audio/KR5-Edit/pool; none when the home folder
    // is unknown.
    static juce::File defaultFolder();
    // The exact bytes' key: 32 hex digits of their SHA-256.
    static juce::String keyOf(const juce::MemoryBlock& dump);

    // What makes two dumps the same preset; the default is keyOf. Set it
    // before open(): the body recorded with an entry is the keyer's at the
    // time it was added.
    void setBodyKeyer(Keyer keyer);
    // The name of a dump found in the folder without an index line; without
    // one such names stay empty.
    void setNameReader(std::function<juce::String(const juce::MemoryBlock&)> reader);
    // Milliseconds since the epoch; the system clock by default.
    void setClock(std::function<int64_t()> clock);

    // Creates the folder when needed and reads the index. Damaged index
    // lines are skipped, entries whose file is gone are dropped, and dumps
    // found without an index line are taken in. False, with a reason, only
    // when the folder cannot be made or read; a folder that only refuses
    // writes opens, and add() says so.
    bool open(juce::String& error);
    bool isOpen() const { return opened; }

    // Takes a dump in: a new one gets its file, then its index line; a known
    // one only has its last sighting (time, location, origin) renewed. False,
    // with a reason, when the disk refuses; a dump whose file was not
    // written completely is not taken.
    bool add(const juce::MemoryBlock& dump, const juce::String& name, Origin origin, int location,
             juce::String* error = nullptr);
    // The dump of a key; false when unknown, unreadable, or its file no
    // longer holds those bytes.
    bool readDump(const juce::String& key, juce::MemoryBlock& out) const;

    // Makes everything taken so far survive a power loss (files, index and
    // folder flushed to the disk).
    bool sync(juce::String& error);
    // Whether a file can be made in the folder now.
    bool isWritable(juce::String& error);

    // Journals one of the user's removals of the preset: the body under that
    // name, not the same body under another.
    bool noteRemoval(const juce::String& body, RemovalAct act, int location, const juce::String& name,
                     juce::String* error = nullptr);
    // Forget in the "Not on the unit" list.
    bool forget(const juce::String& body, const juce::String& name, juce::String* error = nullptr);

    // True when the body was seen under some name after its last journalled
    // removal under that name; false for a body never seen.
    bool mustStay(const juce::String& body) const;
    // One entry per body that must stay, its latest such sighting, most
    // recent first.
    std::vector<Entry> mustStayEntries() const;
    // Every sighting since the last removal of its body under its name, most
    // recent first.
    std::vector<Entry> mustStaySightings() const;

    const Entry* find(const juce::String& key) const;
    // The body's latest sighting; null when never seen.
    const Entry* findBody(const juce::String& body) const;
    int entryCount() const { return (int) entries.size(); }
    // Oldest first.
    const std::vector<Removal>& getJournal() const { return journal; }
    const juce::File& getFolder() const { return folder; }

private:
    struct BodyState
    {
        int latest = -1; // index in entries
    };
    // The last removal of a body under one name.
    struct RemovedMark
    {
        int64_t time = 0;
        uint64_t sequence = 0;
    };
    static juce::String presetKey(const juce::String& body, const juce::String& name);

    bool readIndex(const juce::MemoryBlock& text, bool& damaged);
    void applyEntry(const Entry& e);
    void applyRemoval(const Removal& r);
    void takeInUnindexed(const std::vector<juce::String>& keys);
    bool rewriteIndex(juce::String& error);
    bool appendRecord(const juce::String& line, juce::String& error);
    bool openIndexForAppend(juce::String& error);
    void closeIndex();
    int64_t now();
    bool seenAfter(const Entry& e) const;
    static bool seenLater(const Entry& a, const Entry& b);

    juce::File folder;
    Keyer bodyKeyer;
    std::function<juce::String(const juce::MemoryBlock&)> nameReader;
    std::function<int64_t()> clock;

    bool opened = false;
    std::vector<Entry> entries;
    std::unordered_map<juce::String, int> byKey;
    std::unordered_map<juce::String, BodyState> bodies;
    // By body and name: one body under two names is two presets.
    std::unordered_map<juce::String, RemovedMark> removedPresets;
    std::vector<Removal> journal;
    uint64_t nextSequence = 1;
    int64_t lastTime = 0;
    // Records in the index file, to tell when rewriting it whole pays.
    int64_t indexRecords = 0;

    int indexFd = -1;
    // A write of the index failed part way: the next record starts on a line
    // of its own so the torn one cannot take it down too.
    bool indexTorn = false;
    // Files renamed into place since the last sync.
    juce::StringArray unsynced;
    bool indexUnsynced = false;

    JUCE_DECLARE_NON_COPYABLE(PresetPool)
};
