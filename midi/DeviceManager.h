#pragma once

#include "midi/BlockCellList.h"
#include "midi/ByteReader.h"
#include "midi/ModifierRecord.h"
#include "midi/SysExCodecs.h"
#include "midi/SysExTransaction.h"
#include "midi/ParamInfo.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <deque>
#include <vector>

class MidiProcessing;
class Kr5EffectManager;
class Kr5GlobalConfiguration;

// A device model the version probe tries, with the lowest firmware accepted.
struct SupportedDevice
{
    int32_t model = 0;
    int32_t firmwareMajor = 0;
    int32_t firmwareMinor = 0;
};

struct XyRecord
{
    uint16_t blockId = 0;
    uint8_t state = 0; // 0 X, 1 Y
    uint8_t flag = 0;
};

// One modifier edit for sendModifierSet.
struct ModifierChange
{
    int16_t blockId = 0;
    int16_t paramId = 0;
    int16_t attribute = 0;
    int16_t value = 0;
    uint8_t operation = 0; // 1 sets the value; 3 to 6 step it
};

// The last SYSEX_MODIFIER_SET frame the unit sent.
struct ModifierUpdate
{
    int16_t blockId = 0;
    int16_t paramId = 0;
    int16_t attribute = 0; // 0 to 14
    uint16_t value = 0;
    juce::String text;
};

// The last SYSEX_GET_MODIFIER_INFO frame: which source drives which parameter.
struct ModifierInfo
{
    int16_t modifierId = 0;
    int16_t value = 0;
    int16_t blockId = 0;
    int16_t paramId = 0;
};

struct GlobalBlockQuery
{
    int16_t blockId = 0;
    uint16_t slot = 0; // 1 to 10, 127 for all slots
    uint8_t used = 0;
};

struct GlobalPatchRequest
{
    int16_t blockId = 0;
    uint8_t slot = 0; // 0 to 9, or 255
    int8_t operation = 0;
};

struct SystemInfo
{
    uint8_t known = 0;
    uint16_t words[5] = {}; // word 1: factory cabinets, word 2: user cabinets
};

// The unit's refusal of a block placement; the grid reads and clears it.
struct PlacementStatus
{
    uint8_t function = 0;
    uint8_t result = 0;
};

struct PresetNameEntry
{
    static constexpr int nameSize = 32;
    static constexpr int32_t unknown = 255;

    int32_t high = unknown; // the location's two 7-bit bytes; 255 until the name arrived
    int32_t low = unknown;
    uint8_t name[nameSize] = {}; // Latin-1, not necessarily NUL-terminated
};

// The mirror of the connected unit: what it last reported, the queue of
// transactions whose replies are still to be decoded, and the senders that
// build one request each. Everything runs on the message thread; the three
// locks only guard the fields the panes poll.
class DeviceManager
{
public:
    // Takes the engine, the effect model and the settings from their singletons.
    DeviceManager();
    // Tools and tests hand the three in; any of them may be null.
    DeviceManager(MidiProcessing* engine, Kr5EffectManager* effectModel, Kr5GlobalConfiguration* settings);
    virtual ~DeviceManager();

    virtual bool getPresetNumber(int16_t& number, int16_t& scene);
    virtual bool getBankAndProgram(int32_t& bank, int32_t& program);
    virtual void buildCellList(BlockCellList& list);
    virtual uint16_t getFactoryCabCount();
    virtual uint16_t getCabSlotCount();
    virtual int32_t getCabSlotTotal();
    virtual void onPresetChanged(const int16_t location[2]);
    virtual void onAmpBlockPlaced() = 0;
    // Decodes the oldest settled transaction of the queue, at most one per call.
    virtual void processTransactions();
    // Transactions wait in the decode queue (sent, or settled and not yet decoded).
    bool hasTransactionsToDecode() const { return ! transactions.empty(); }
    // The subclass's first look at a complete transaction: true takes it whole.
    virtual bool handleResponse(SysExTransaction* transaction) = 0;

    void addSupportedDevice(const SupportedDevice& device);

    // Appends to the decode queue, then hands the transaction to the engine
    // (when there is one). Ownership follows the transaction's flags.
    void submitTransaction(SysExTransaction* transaction);
    size_t getQueuedTransactionCount() const { return transactions.size(); }

    // Senders: one request each, queued and submitted; null when nothing was sent.
    SysExTransaction* sendPlaceEffect(int32_t cell, uint16_t blockId);
    SysExTransaction* sendSetDefaults(uint16_t blockId);
    SysExTransaction* sendSetName(const juce::String& name);
    SysExTransaction* sendParamDump(uint16_t blockId);
    SysExTransaction* sendParamSet(const ParamSetRequest* request);
    SysExTransaction* sendXY(const XyRecord* record);
    SysExTransaction* sendSetScene(int32_t scene);
    SysExTransaction* sendModifierSet(const ModifierChange* change);
    // Null for a record with more values than a record holds.
    SysExTransaction* sendModifier(const ModifierRecord* record);
    void sendBroadcastModifier(int32_t on, int32_t index);

    void getCellConnections(int32_t cell, juce::Array<uint8_t>& sources, juce::Array<uint8_t>& destinations);
    bool isEffectEngaged(uint16_t blockId, bool* flag);
    // The names the locations hold, in location order.
    void getPresetNameList(juce::StringArray& out);
    void getCabName(int32_t index, juce::String& number, juce::String& name);
    void getCabTypeValues(uint16_t blockId, int32_t& first, int32_t& second);

    void parseModifierReply(const juce::MidiMessage& reply);

    // The value set a block's parameter values belong to: its X/Y state.
    int getValueSetOf(uint16_t blockId) const;

    static juce::String describeTimeOut(int function, int received, uint64_t expected);

    MidiProcessing* midi = nullptr;
    Kr5EffectManager* effects = nullptr;
    Kr5GlobalConfiguration* config = nullptr;

    juce::OwnedArray<SupportedDevice> supportedDevices;
    int32_t probeIndex = 0;

    ParamInfo paramInfo;
    int16_t labelBlockId = 0;
    int16_t labelParamId = 0;
    juce::StringArray labels;
    int16_t dumpBlockId = 0;
    std::vector<int32_t> dumpValues;
    uint8_t dumpFlags[4] = {};
    static constexpr int modifierRecordCount = 24;
    ModifierRecord modifierRecords[modifierRecordCount];
    GlobalBlockQuery globalBlockQuery;
    uint8_t presetName[PresetNameEntry::nameSize] = {};
    std::vector<uint16_t> gridBlockIds;
    std::vector<int16_t> gridRouting;
    juce::Array<uint32_t> statusWords;
    ParamReply lastParamReply;
    int16_t tempo = 30;
    int16_t tempoToUse = 0;
    int32_t currentScene = 0;
    XyRecord xyRecord;
    ModifierRecord modifierReply;
    ModifierUpdate modifierUpdate;
    ModifierInfo modifierInfo;
    ModifierBroadcast modifierBroadcast;
    uint8_t positionValid = 0;
    uint8_t position = 0;
    static constexpr int graphSize = 128;
    int32_t graph[graphSize] = {};
    GlobalPatchRequest globalPatchRequest;
    BlockCellList cells;

    uint8_t presetFlags[4] = {};
    juce::CriticalSection flagsLock;
    uint8_t cpuLoad = 0;
    juce::CriticalSection cpuLock;
    int32_t presetNumber = -1;
    juce::CriticalSection presetLock;

    juce::Array<PresetNameEntry> presetNames;
    uint8_t firmwareKnown = 0;
    FirmwareInfo firmware;
    uint8_t identified = 0;
    uint8_t identifiedModel = 0;
    SystemInfo systemInfo;
    juce::Array<CabNameEntry> factoryCabNames;
    juce::Array<CabNameEntry> userCabNames;
    juce::Array<CabNameEntry> scratchCabNames;
    uint8_t cabNamesPending[3] = {};
    juce::MemoryBlock presetDump;
    juce::MemoryBlock cabDump;
    PlacementStatus placementStatus;

protected:
    // Makes the transaction for message with the standard time-out, queues it
    // for decoding and hands it to the engine. Null without an engine.
    SysExTransaction* sendRequest(const juce::MidiMessage& message, uint64_t expected, bool stepOwned);

private:
    // A settled transaction's replies, copied out once.
    struct ReplySet
    {
        SysExTransaction* transaction = nullptr;
        int function = 0;
        uint64_t expected = 0;
        juce::Array<juce::MidiMessage> replies;

        // Exactly the expected number arrived (none expected and none came counts).
        bool isAccepted() const { return (uint64_t) replies.size() == expected; }
        const juce::MidiMessage* first() const { return replies.isEmpty() ? nullptr : &replies.getReference(0); }
        // The replies came but do not decode: the step that sent them tries again.
        void reject() const
        {
            if (transaction != nullptr)
                transaction->addFlags(SysExTransaction::undecodable);
        }
    };

    SysExTransaction* queueRequest(int function, const std::vector<uint8_t>& payload, uint64_t expected,
                                   bool stepOwned);
    void settleHead(SysExTransaction* head);
    void dispatchReplies(const ReplySet& set);

    // Identity, preset, grid and unit state.
    void handleWhoAmI(const ReplySet& set);
    void handleQueryVersion(const ReplySet& set);
    void handlePatchNumber(const ReplySet& set);
    void handleQueryName(const ReplySet& set);
    void handleNamesByNumber(const ReplySet& set);
    void handlePatchDump(const ReplySet& set);
    void handleGrid(const ReplySet& set);
    void handleSetScene(const ReplySet& set);
    void handleQueryStates(const ReplySet& set);
    void handleXY(const ReplySet& set);
    void handlePlaceEffect(const ReplySet& set);
    void handleCpuLoad(const ReplySet& set);
    void handleFlags(const ReplySet& set);
    void handleBpm(const ReplySet& set);
    void handleGraph(const ReplySet& set);
    void handlePosition(const ReplySet& set);
    void handleMidiChannel(const ReplySet& set);
    void handleConfig(const ReplySet& set);

    // Parameters and definitions.
    void handleParamDump(const ReplySet& set);
    void handleParamSet(const ReplySet& set);
    void handleSetParamDirect(const ReplySet& set);
    void handleAllParams(const ReplySet& set);
    void handleParamInfo(const ReplySet& set);
    void handleParamStrings(const ReplySet& set);

    // Modifiers.
    void handleModifierDump(const ReplySet& set);
    void handleModifier(const ReplySet& set);
    void handleModifierInfo(const ReplySet& set);
    void handleBroadcastModifier(const ReplySet& set);

    std::deque<SysExTransaction*> transactions;

    JUCE_DECLARE_NON_COPYABLE(DeviceManager)
};
