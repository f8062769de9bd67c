#pragma once

#include "midi/ByteReader.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

// A model of the unit as the editor meets it over MIDI: 128 presets and an
// edit buffer, scenes, block states, parameters, modifiers, layouts and the
// footswitch grid, answering each request the way the unit does and sending
// the messages the unit sends on its own. It can be told to misbehave; every
// choice it makes comes from its seed, so a failing run replays.
//
// Thread-safe: the editor's messages arrive on the engine thread, the front
// panel and the inspectors are called from tests. No lock is held while a
// message goes out.
class SimulatedUnit
{
public:
    struct Config
    {
        int model;
        int firmwareMajor;
        int firmwareMinor;
        uint32_t seed;
    };
    static Config defaultConfig() { return {10, 6, 2, 1}; }

    // Results in the unit's acknowledgements (SYSEX_STATUS_MSG byte 7).
    enum Result
    {
        resultOk = 0,
        resultBadLocation = 2,
        resultBadDump = 3,
        resultNoSuchBlock = 4,
        resultRefused = 5,
        resultNoSuchParam = 6,
        resultBadCell = 7,
        resultNoFreeModifier = 8,
        resultNoSuchModifier = 9,
        resultBadRequest = 10,
        resultNoLabels = 27 // a parameter without named values
    };

    enum class Fault
    {
        drop,      // the answer is lost (the request is still carried out)
        delay,     // the answer goes out delayMs later (see pump)
        duplicate, // the answer goes out twice
        truncate,  // the answer loses its second half, F7 included
        corrupt,   // one payload byte of the answer changes, its checksum not
        refuse,    // the request is refused with a non-zero status, not carried out
        silent,    // the request gets no answer at all and is not carried out
        misstore   // a store acknowledged as done keeps another name than it was given
    };

    // Which messages a fault hits: those answering a request of the function
    // (unsolicited ones: their own function; -1 any), after letting skip of
    // them pass, for count of them (-1 without end), each with probability.
    struct FaultRule
    {
        Fault kind;
        int function = -1;
        int skip = 0;
        int count = -1;
        double probability = 1.0;
        uint32_t delayMs = 0;
        int result = resultRefused; // the status result of a refusal
        bool newsToo = true;        // also the frames the unit sends unasked
        // A delay that keeps the order of what the unit sends, as a cable
        // does: what follows a late message waits behind it.
        bool inOrder = false;
    };

    using Sender = std::function<void(const juce::MidiMessage&)>;
    using ModifierAttributes = std::array<uint16_t, 15>;

    SimulatedUnit();
    explicit SimulatedUnit(const Config& config);
    ~SimulatedUnit();

    // Where the unit's messages go; set before the first message arrives.
    void setSender(Sender sender);

    // One message from the editor; the answers go out before this returns,
    // unless a fault delays them.
    void receive(const juce::MidiMessage& message);
    // Sends the delayed answers whose time (millisecond clock) has come.
    void pump();

    // Things a user does at the unit, and what the unit sends on its own.
    void recallFromPanel(int location);
    // Stores the edit buffer into the location, as its panel does; the unit
    // then resyncs.
    void storeFromPanel(int location);
    // Names the preset it plays and stores it where it came from, as a rename
    // at the panel does; the unit then resyncs.
    void renameFromPanel(const juce::String& name);
    // A preset edited at the panel and stored at the location: the image (as
    // a dump carries it) is what the location holds then; the unit resyncs.
    // False for an image of another size or a location outside the bank.
    bool storeImageFromPanel(int location, const juce::MemoryBlock& image);
    void selectSceneFromPanel(int scene);
    void sendTempoBeat();
    void sendKnobBroadcast(const std::vector<std::pair<int, int>>& parameterValues);
    void sendLooperState(int first, int second);
    void sendModifierBroadcast(int position);
    void sendTunerData(int a, int b, int c);
    void sendRaw(const juce::MidiMessage& message);
    // What modifiers and the looper do while the editor has asked for reports:
    // the listed knobs of the edited block at one position, and the looper's
    // transport. Each is sent only while its report is on; false otherwise.
    bool sendListedKnobPositions(int position);
    bool setLooperTransport(int flags, int position);
    // The tuner (controller 15 on the unit's channel switches it): a reading
    // goes out only while it is on. The editor can ask for one modifier's
    // position; it goes out only while asked.
    bool isTunerOn() const;
    bool sendTunerReading(int note, int string, int cents);
    bool isModifierBroadcasting() const;
    int getBroadcastModifierIndex() const;
    bool sendModifierPosition(int position);
    // For a person watching: while the tuner is on and no reading was sent
    // for a second, a slow sweep through the cents; each call past its time
    // sends one. The host's thread calls it.
    void idle();
    // Told (on the thread that sent the switch, no lock held) when the tuner
    // goes on or off, so a host need only call idle while it is on. Set
    // before the first message arrives.
    std::function<void(bool on)> onTunerSwitched;

    void addFault(const FaultRule& rule);
    void clearFaults();
    // Ends the fault rules but still sends the answers they delayed.
    void clearFaultRules();

    // Inspection.
    int getModel() const { return config.model; }
    int getCurrentPreset() const;
    int getCurrentScene() const;
    juce::String getPresetName(int location) const;
    juce::String getEditBufferName() const;
    std::vector<uint16_t> getGrid() const;
    std::vector<uint16_t> getRouting() const;
    // The value the block plays now, and the value of one channel (0 X, 1 Y).
    uint16_t getParamValue(int blockId, int paramId) const;
    uint16_t getParamValue(int blockId, int paramId, int channel) const;
    // In the current scene, and in a given one.
    bool isEngaged(int blockId) const;
    bool isOnX(int blockId) const;
    bool isEngaged(int blockId, int scene) const;
    bool isOnX(int blockId, int scene) const;
    bool isEdited() const;
    // The block selected for editing on the unit, 0 for none.
    int getEditBlock() const;
    // The 15 attributes of modifier 100 + index (source first; the block at
    // MOD_EFFECTID, the parameter at MOD_PARAM); all 0 for a free one.
    ModifierAttributes getModifier(int index) const;
    // The index of the modifier driving the parameter, -1 for none. The
    // block's bypass-mode parameter is parameter 255 here, as on the wire.
    int findModifier(int blockId, int paramId) const;
    int getTempo() const;
    int getMidiChannel() const;
    int getCpuLoad() const;
    int getReceivedCount(int function) const;
    // The outputs are silent: the last SYSEX_MUTE carried 0.
    bool isMuted() const;
    // The knobs the editor asked to hear about (empty: none), and whether it
    // asked for looper reports.
    std::vector<int> getKnobBroadcastList() const;
    bool isLooperReporting() const;
    // The 4096-byte image of a location; -1: the edit buffer.
    juce::MemoryBlock getPresetImage(int location) const;
    // The location's dump as the unit sends it: start, 32 data frames, end.
    juce::MemoryBlock getPresetDump(int location) const;

    // A footswitch of the edit buffer as its three words: preset function,
    // global function, mode word (global mode low, preset momentary high).
    std::array<uint16_t, 3> getFootswitch(int index) const;
    void setFootswitch(int index, const std::array<uint16_t, 3>& words);

    void setMidiChannel(int channel);
    void setDisplayOffset(int offset);

    static constexpr int presetCount = 128;
    static constexpr int sceneCount = 8;
    static constexpr int gridCells = 8;
    static constexpr int modifierCount = 16;
    static constexpr int layoutCount = 8;
    static constexpr int layoutParamCount = 19;
    static constexpr int footswitchCount = 8;
    static constexpr int imageBytes = 4096;
    static constexpr int editBuffer = -1;
    static constexpr int firstModifierId = 100;
    static constexpr int modifierAttributes = 15;
    static constexpr int modEffectId = 8; // attribute holding the driven block
    static constexpr int modParam = 9;    // attribute holding the driven parameter

private:
    struct BlockScene
    {
        bool engaged = true;
        bool onX = true;
    };

    // A modifier is its attributes: attribute 0 is the source (0: free), the
    // driven block and parameter are attributes too.
    struct Modifier
    {
        ModifierAttributes attributes{};

        bool isAssigned() const { return attributes[0] != 0 && attributes[modEffectId] != 0; }
        int blockId() const { return attributes[modEffectId]; }
        int paramId() const { return attributes[modParam]; }
    };

    struct Preset
    {
        std::array<char, 32> name{};
        std::array<uint16_t, gridCells> grid{};
        std::array<uint16_t, gridCells> routing{};
        std::map<int, std::array<BlockScene, sceneCount>> blockStates;
        // (block, parameter) -> values on X and on Y
        std::map<std::pair<int, int>, std::array<uint16_t, 2>> values;
        std::array<Modifier, modifierCount> modifiers{};
        std::array<std::array<uint16_t, layoutParamCount>, layoutCount> layouts{};
        std::array<std::array<uint16_t, 3>, footswitchCount> footswitches{};
        bool edited = false;
        // The image as it arrived in a dump: what the unit gives back of the
        // parts this model does not interpret.
        std::vector<uint8_t> rawImage;
    };

    struct Outgoing
    {
        juce::MidiMessage message;
        int function; // the request it answers, or its own for unsolicited ones
    };

    struct Delayed
    {
        uint32_t due;
        juce::MidiMessage message;
    };

    struct IncomingDump
    {
        bool active = false;
        int frameCount = 0;
        juce::MemoryBlock frames;
    };

    // A block's parameters on their way in (a pasted block).
    struct IncomingBlock
    {
        bool active = false;
        int blockId = 0;
        int size = 0;
        std::vector<uint16_t> words;
    };

    using Answers = std::vector<Outgoing>;

    // All under lock.
    void handle(const juce::MidiMessage& message, std::vector<Outgoing>& out);
    static void answer(Answers& out, int function, const juce::MidiMessage& m) { out.push_back({m, function}); }

    // Grid and blocks (q: the request without its checksum and F7).
    void answerPlaceEffect(const ByteReader& q, Answers& out);
    void answerConnectEffect(const ByteReader& q, Answers& out);
    void answerMoveEffect(const ByteReader& q, Answers& out);
    void answerSetDefaults(const ByteReader& q, Answers& out);
    void answerEditEffect(const ByteReader& q, Answers& out);
    void answerGraph(const ByteReader& q, int function, Answers& out);
    void answerXY(const ByteReader& q, Answers& out);
    void placeBlock(Preset& p, int cell, int blockId);
    void clearCell(Preset& p, int cell);
    void dropBlock(Preset& p, int blockId);
    void prune(Preset& p) const;
    static bool isPlaceable(int blockId);

    // Parameters, block dumps and modifiers.
    void answerParamDump(const ByteReader& q, Answers& out);
    void answerParamSet(const ByteReader& q, Answers& out);
    void answerParamDirect(const ByteReader& q, Answers& out);
    void answerParamInfo(const ByteReader& q, Answers& out);
    void answerParamStrings(const ByteReader& q, Answers& out);
    void answerAllParams(const ByteReader& q, Answers& out);
    void answerBlockPaste(const juce::MidiMessage& message, const ByteReader& q, int function, Answers& out);
    void answerModifierDump(const ByteReader& q, Answers& out);
    void answerModifierRecord(const juce::MidiMessage& message, Answers& out);
    void answerModifierSet(const ByteReader& q, int function, Answers& out);
    void answerModifierInfo(const ByteReader& q, Answers& out);

    // Reports the editor asks for.
    void answerKnobBroadcastList(const ByteReader& q, Answers& out);
    void answerLooperReporting(const ByteReader& q, Answers& out);
    void answerModifierBroadcast(const ByteReader& q, Answers& out);
    // A channel message (not SysEx); true when it was one.
    bool handleChannelMessage(const juce::MidiMessage& message);
    std::vector<uint8_t> knobPositionsPayload(int position) const;
    juce::MidiMessage modifierFrame(int blockId, int paramId, int attribute, uint16_t value) const;
    Modifier* modifierOf(Preset& p, int blockId, int paramId);
    Modifier* freeModifier(Preset& p);
    static int modifierKey(int blockId, int paramId);
    static bool isParamOf(int blockId, int paramId);
    void applyFaults(std::vector<Outgoing>& out, std::vector<juce::MidiMessage>& now, bool news = false);
    bool ruleHits(FaultRule& rule, int function);
    void send(std::vector<juce::MidiMessage>& messages);
    void sendUnsolicited(const juce::MidiMessage& message);

    juce::MidiMessage frame(int function, const std::vector<uint8_t>& payload) const;
    juce::MidiMessage status(int function, int result) const;
    juce::MidiMessage paramReply(int blockId, int paramId) const;
    std::vector<uint8_t> paramPayload(int blockId, int paramId) const;
    juce::MidiMessage statesFrame() const;

    Preset& current() { return editBufferPreset; }
    const Preset& current() const { return editBufferPreset; }
    const Preset& presetAt(int location) const;
    bool hasBlock(const Preset& p, int blockId) const;
    int channelOf(const Preset& p, int blockId) const;
    uint16_t valueOf(const Preset& p, int blockId, int paramId) const;
    uint16_t channelValueOf(const Preset& p, int blockId, int paramId, int channel) const;
    void writeValue(Preset& p, int blockId, int paramId, uint32_t value);
    juce::MemoryBlock imageOf(const Preset& p) const;
    Preset presetFromImage(const juce::MemoryBlock& image) const;
    juce::MemoryBlock dumpOf(const Preset& p, int location) const;
    Preset makeFactoryPreset(int location) const;

    Config config;
    mutable juce::CriticalSection lock;
    Sender sender;
    juce::Random random;

    std::array<Preset, presetCount> presets;
    Preset editBufferPreset;
    int currentPreset = 0;
    int currentScene = 0;
    int midiChannel = 1;
    int displayOffset = 0;
    IncomingDump incoming;
    IncomingBlock incomingBlock;
    int editBlock = 0;
    int looperPosition = 0;
    int looperFlags = 0;
    bool looperReporting = false;
    std::vector<int> knobBroadcastIds;
    bool tunerOn = false;
    bool tunerSwitched = false;
    uint32_t lastTunerReading = 0;
    int sweepStep = 0;
    bool modifierBroadcasting = false;
    int broadcastModifierIndex = 0;
    bool outputsMuted = false;

    // Whether a misstore rule hits this store (under lock).
    bool takeMisstore();

    std::vector<FaultRule> faults;
    std::vector<Delayed> delayed;
    // Until then everything the unit sends waits behind an in-order delay.
    uint32_t heldInOrderUntil = 0;
    bool holdingInOrder = false;
    std::map<int, int> receivedCounts;
};
