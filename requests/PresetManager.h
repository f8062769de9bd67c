#pragma once

#include "midi/DeviceManager.h"
#include "midi/SysExMultiMsgTimer.h"
#include "model/EffectManager.h"
#include "requests/FootswitchRecord.h"
#include "requests/PresetStateMachine.h"
#include "requests/RequestTable.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <vector>

class Kr5BlockLibraryManager;
class ProgressOverlay;

// The notification the engine posts at the first and last step of a request:
// begin codes are even, end codes the begin code + 1, 1 after a reported
// time-out or a cancelled request.
struct RequestNotification
{
    bool pending = false;
    int32_t code = 0;
    bool busyChanged = false;
    bool busy = false;
};

struct BlockClipboard
{
    int16_t blockId = 0;
    juce::MemoryBlock block; // the block's parameter image
    std::vector<ModifierRecord> modifiers;
};

// What the layout steps ask of the unit's layout configuration.
struct LayoutRequest
{
    uint8_t operation = 0; // 1 set, 0 get
    uint8_t layoutIndex = 0;
    uint16_t paramId = 0; // 0x7F: every parameter
    uint16_t value = 0;
};

// The device-state mirror with the request engine on top: every exchange with
// the unit is one of 68 requests, run one step per tick of the main window's
// timer by processRequests. Panes, dialogs and commands only start requests
// and fill their arguments; listeners hear the begin and end codes, delivered
// synchronously before the next step runs. Message thread only.
class PresetManager : public DeviceManager, public juce::ChangeBroadcaster
{
public:
    // The singleton takes the engine, effect model, settings and block
    // library from their singletons.
    PresetManager();
    // Tests and tools hand them in; any may be null.
    PresetManager(MidiProcessing* engine, Kr5EffectManager* effectModel, Kr5GlobalConfiguration* settings,
                  Kr5BlockLibraryManager* library);
    ~PresetManager() override;

    // Null when the request is already active (the caller's arguments are then
    // dropped); otherwise the reset, started request, whose arguments the
    // caller fills at once. It first runs on a later tick.
    PresetStateMachine* startRequest(RequestId id);
    PresetStateMachine& getRequest(RequestId id) { return *requests[id]; }
    const PresetStateMachine& getRequest(RequestId id) const { return *requests[id]; }

    // (Re)starts "Load Preset", cancelling a run in progress.
    void startLoadPreset();

    // One tick of the engine: at most one step of the first active request in
    // processing order, then at most one decoded transaction. abort is true
    // while the link is down: every request is then cancelled, except one that
    // waits for a transaction, which gets a step to settle it.
    void processRequests(bool abort);

    // A request in processing order has run past its begin step.
    bool hasBegunRequest() const;

    void postNotification(int32_t code, bool busyChanged, bool busy);
    // Takes the pending notification and calls every listener synchronously,
    // the most recently added first. False when nothing was pending.
    bool deliverNotification();
    void getNotification(int32_t& code, bool& busyChanged, bool& busy) const;
    bool isNotificationPending() const;

    void setSuppressDeviceChanges(bool on);
    void setProgressOverlay(ProgressOverlay* overlay) { progressOverlay = overlay; }
    ProgressOverlay* getProgressOverlay() const { return progressOverlay; }

    // A preset-number message: true when it started "Load Preset".
    bool presetNumberReceived(const int16_t number[2]);

    // Carries out one step of a request; processRequests calls it.
    void executeStep(PresetStateMachine& request);

    // Sends one layout request the way a step sends its message.
    SysExTransaction* sendLayoutMessage(const LayoutRequest& r);

    // Appends the reads (no snapshot) or the writes (the snapshot's valid
    // slots) of the scene parameters of scene.
    void collectSceneParams(uint16_t scene, const SceneSnapshot* snapshot, juce::Array<ParamSetRequest>& out) const;

    // DeviceManager
    void buildCellList(BlockCellList& list) override;
    void onPresetChanged(const int16_t number[2]) override;
    void onAmpBlockPlaced() override {}
    bool handleResponse(SysExTransaction* transaction) override;

    Kr5BlockLibraryManager* blockLibrary = nullptr;

    int32_t fsGridReplyOp = 0;
    int32_t fsGridReplyCount = 0;
    juce::Array<FootswitchRecord> fsGridRecords;

    SysExMultiMsgTimer multiMessageSender;
    BlockClipboard blockClipboard;
    SceneSnapshot sceneClipboard;
    SceneSnapshot swapClipboardA;
    SceneSnapshot swapClipboardB;
    int16_t swapTargetScene = 0;
    int16_t xyBlockId = 0;
    int32_t xyChannel = 1;
    EffectValueStore xyClipboardValues;
    int32_t xyClipboardSet = 0;
    std::vector<ModifierRecord> xyClipboardModifiers;
    int32_t savedCellChannels[8] = {};

    bool suppressResync = false;
    bool skipNextResync = false;
    bool suppressPresetChange = false;
    bool skipNextPresetChange = false;
    int32_t suppressedPresetChanges = 0;

    juce::Array<PresetStateMachine*> requestOrder;

    // The footswitch grid holds at most this many switches.
    static constexpr int maxFootswitchRecords = 8;

    JUCE_DECLARE_SINGLETON(PresetManager, true)

private:
    enum class StepOutcome
    {
        done,   // did its work (sent or changed local state); settle as usual
        waiting // waits for something other than a transaction; stays as it is
    };

    void initRequestTable();
    bool hasBegun(const PresetStateMachine& r) const;
    PresetStateMachine* firstActiveRequest() const;
    // Ends a request as cancelled and takes down what its run put up.
    void cancelRequest(PresetStateMachine& r);
    void endRequest(PresetStateMachine& r, int32_t state, int32_t lastStep);
    void finishStep(PresetStateMachine& r);
    void settle(PresetStateMachine& r, int32_t kind);
    // The transaction of a request that ended before it settled: deleted once
    // the engine and the dispatcher are done with it.
    void abandonPending(PresetStateMachine& r);
    void deleteSettledOrphans();
    void reportTimeOut(const PresetStateMachine& r);
    bool portsPresent() const;

    StepOutcome runStep(PresetStateMachine& r, int32_t kind);

    // A step's transaction: framed with the model byte, time-out 3000 ms,
    // owned by the step, queued for decoding and handed to the engine.
    SysExTransaction* sendStepMessage(int function, const std::vector<uint8_t>& payload, uint64_t expectedReplies,
                                      int model = -1);
    SysExTransaction* sendStepMessage(const juce::MidiMessage& message, uint64_t expectedReplies);

    // Connection and preset steps.
    StepOutcome runConnectionStep(PresetStateMachine& r, int32_t kind);
    void probeDeviceVersion(PresetStateMachine& r);
    void queryAllPresetNames(PresetStateMachine& r);
    void storeEditBufferName(PresetStateMachine& r);
    StepOutcome pastePresetImage(PresetStateMachine& r);
    bool multiMessageSenderBusy() const;
    juce::String getEditBufferName() const;

    // Tempo, system, layout and footswitch steps.
    StepOutcome runSystemStep(PresetStateMachine& r, int32_t kind);
    void sendFootswitchGrid(PresetStateMachine& r);

    // The steps of other groups that "Load Preset" needs.
    StepOutcome runParameterStep(PresetStateMachine& r, int32_t kind);
    StepOutcome runSceneStep(PresetStateMachine& r, int32_t kind);

    void takeLayoutReplies(const SysExTransaction& t);
    void takeFootswitchGridReply(const SysExTransaction& t);

    std::vector<std::unique_ptr<PresetStateMachine>> ownedRequests;
    PresetStateMachine* requests[requestCount] = {};

    ProgressOverlay* progressOverlay = nullptr;

    mutable juce::CriticalSection notificationLock;
    RequestNotification notification;
    // A cancelled request owes the user interface its busy-false notice; it
    // is posted once no other notification waits, so none is overwritten.
    bool cancelNoticeOwed = false;

    std::vector<SysExTransaction*> orphans;

    JUCE_DECLARE_NON_COPYABLE(PresetManager)
};
