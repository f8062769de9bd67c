#pragma once

#include "midi/DeviceManager.h"
#include "midi/SysExMultiMsgTimer.h"
#include "model/EffectManager.h"
#include "requests/FootswitchRecord.h"
#include "requests/PresetMirrorView.h"
#include "requests/PresetPool.h"
#include "requests/PresetStateMachine.h"
#include "requests/RequestArgs.h"
#include "requests/RequestEvent.h"
#include "requests/RequestTable.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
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
    RequestId postedBy = anyRequest; // when the engine knows which request
    uint32_t run = 0;                // the run that posted it, 0 when not one run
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
    // As startRequest, but a run in progress is cancelled first, so the
    // newest arguments win.
    PresetStateMachine* restartRequest(RequestId id);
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

    void postNotification(int32_t code, bool busyChanged, bool busy, RequestId postedBy = anyRequest, uint32_t run = 0);
    // Takes the pending notification and calls every listener synchronously,
    // the most recently added first. False when nothing was pending.
    bool deliverNotification();
    void getNotification(int32_t& code, bool& busyChanged, bool& busy) const;
    // The last notification by name.
    RequestEvent getRequestEvent() const;
    bool isNotificationPending() const;

    // Event listeners share the change listeners' list and order.
    void addRequestEventListener(RequestEventListener* listener);
    void removeRequestEventListener(RequestEventListener* listener);

    // The unit's resyncs and preset changes are ignored while any holder holds
    // the suppression: callers that write locations hold it for their run and
    // each releases only its own hold. Holding twice is one hold.
    void holdSuppression(const void* holder);
    void releaseSuppression(const void* holder);
    bool isSuppressionHeldBy(const void* holder) const { return suppressionHolders.contains(holder); }
    int getSuppressionHoldCount() const { return suppressionHolders.size(); }
    // A hold of the manager's own.
    void setSuppressDeviceChanges(bool on);
    void setProgressOverlay(ProgressOverlay* overlay) { progressOverlay = overlay; }
    ProgressOverlay* getProgressOverlay() const { return progressOverlay; }

    // A writer of one location learns whether the unit reported any other
    // preset while it ran (one recalled at its panel, say), acted on or not.
    // The watch lasts while anyone holds it; a "Manage Preset" run given it
    // in its arguments stores nothing once it heard of another preset.
    std::shared_ptr<PresetReportWatch> watchPresetReports(int32_t location);

    // Every preset number the unit sends passes here first.
    void presetReported(const int16_t number[2]);

    // A preset-number message: true when it started "Load Preset".
    bool presetNumberReceived(const int16_t number[2]);

    // Value stores stale, modifier slots free, the preset's modifier records gone.
    void emptyPresetPartOfModel();

    // Carries out one step of a request; processRequests calls it.
    void executeStep(PresetStateMachine& request);

    // Sends one layout request the way a step sends its message.
    SysExTransaction* sendLayoutMessage(const LayoutRequest& r);

    // Appends the reads (no snapshot) or the writes (the snapshot's valid
    // slots) of the scene parameters of scene.
    void collectSceneParams(uint16_t scene, const SceneSnapshot* snapshot, juce::Array<ParamSetRequest>& out) const;
    // The current scene's block states, channels and scene parameters; empty
    // while no preset is known.
    void copySceneToClipboard(SceneSnapshot& out);

    bool isRequestActive(RequestId id) const { return getRequest(id).active; }
    // Nothing for a tick to do: no request active, no notification or stop
    // notice waiting, no transaction to decode or to let go of.
    bool isIdle() const;
    // Called on the message thread when a request is started (the tick may be
    // asleep); empty for none.
    std::function<void()> onRequestStarted;

    // The one starter of the requests the editor starts: start(SetParamArgs{...}).
    // The record's type names the request; its starter row may refuse it
    // (block 0, an empty clipboard, ...) and do what goes with starting it.
    // Nothing starts while the request is active. The token of the started
    // run, 0 when nothing started.
    template <class Args> uint32_t start(const Args& args)
    {
        return launch(requestOf(args), RequestArgs(args), StartMode::start);
    }
    // A request without arguments; one that takes a record is refused.
    uint32_t start(RequestId id) { return launch(id, RequestArgs(), StartMode::start); }
    // A run in progress is cancelled first, so the newest arguments win.
    template <class Args> uint32_t restart(const Args& args)
    {
        return launch(requestOf(args), RequestArgs(args), StartMode::restart);
    }
    // As restart, but a run in progress is dropped without its end code.
    template <class Args> uint32_t replace(const Args& args)
    {
        return launch(requestOf(args), RequestArgs(args), StartMode::replace);
    }
    // The token of the run a starter just started.
    uint32_t getRunToken(RequestId id) const { return getRequest(id).runToken; }

    // The channel a block plays: 1 (Y) for a valid block whose status word
    // says Y, else 0 (X).
    int32_t getCurrentChannel(uint16_t blockId) const;

    // What the panes read of the mirror.
    const PresetMirrorView& getMirrorView() const { return mirrorView; }
    // Where every preset dump read from the unit or placed by the user is
    // kept; none where nothing keeps them.
    void setPresetPool(PresetPool* p) { pool = p; }
    PresetPool* getPresetPool() const { return pool; }
    // Keeps the dump in the pool; true when it did, or when there is no pool.
    bool keepPreset(const juce::MemoryBlock& dump, PresetPool::Origin origin, int location,
                    juce::String* error = nullptr);
    // For the panes that write: the effect model (values stored or marked
    // stale by hand) and the engine (messages sent outside a request).
    Kr5EffectManager* getEffectModel() const { return effects; }
    MidiProcessing* getEngine() const { return midi; }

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
    // Per grid cell: the channel its block had at the last X/Y save, or
    // channelNotSaved.
    int32_t savedCellChannels[8] = {};
    static constexpr int32_t channelNotSaved = -1;

    bool suppressResync = false;
    bool skipNextResync = false;
    bool suppressPresetChange = false;
    bool skipNextPresetChange = false;
    uint32_t presetEpoch = 0; // preset changes begun, from the editor or at the unit
    // Preset numbers the unit reported, acted on or not (paused, held back):
    // a question open meanwhile may be about another preset than the unit's.
    uint32_t presetReportsFromUnit = 0;
    int32_t suppressedPresetChanges = 0;

    juce::Array<PresetStateMachine*> requestOrder;

    // The footswitch grid holds at most this many switches.
    static constexpr int maxFootswitchRecords = 8;
    // The unit's answer to a label query of a parameter without named values.
    static constexpr int noValueLabelsResult = 27;

    JUCE_DECLARE_SINGLETON(PresetManager, true)

private:
    PresetPool* pool = nullptr;
    enum class StartMode
    {
        start,
        restart,
        replace
    };
    // What a request's starter does besides storing its arguments: before
    // starting (false refuses: nothing starts), and after, on the started
    // request. Either may be null.
    struct StarterRow
    {
        std::size_t argsIndex; // the RequestArgs alternative
        RequestId id;          // anyRequest: the request the record names
        bool (*before)(PresetManager&, const RequestArgs&);
        void (*after)(PresetManager&, PresetStateMachine&, const RequestArgs&);
    };
    static const std::vector<StarterRow>& getStarterRows();
    static const StarterRow* findStarterRow(RequestId id, const RequestArgs& args);
    uint32_t launch(RequestId id, const RequestArgs& args, StartMode mode);

    enum class StepOutcome
    {
        done,    // did its work (sent or changed local state); settle as usual
        waiting, // waits for something other than a transaction; stays as it is
        failed   // its work failed without a transaction: counts as a failed attempt
    };

    void initRequestTable();
    uint32_t nextRunToken();
    bool hasBegun(const PresetStateMachine& r) const;
    PresetStateMachine* firstActiveRequest() const;
    // Ends a request as cancelled and takes down what its run put up.
    void cancelRequest(PresetStateMachine& r);
    void endRequest(PresetStateMachine& r, int32_t state, int32_t lastStep);
    void finishStep(PresetStateMachine& r);
    void settle(PresetStateMachine& r, int32_t kind);
    // A failed attempt of the current step: after the third the request ends
    // timed out, or skips the step when it is optional.
    void countFailedAttempt(PresetStateMachine& r, int32_t kind);
    static bool isLastAttempt(const PresetStateMachine& r);
    // The transaction of a request that ended before it settled: deleted once
    // the engine and the dispatcher are done with it.
    void abandonPending(PresetStateMachine& r);
    void deleteSettledOrphans();
    void reportTimeOut(const PresetStateMachine& r);
    RequestId idOf(const PresetStateMachine& r) const;
    // The stop notice a request owes once it was cancelled after its begin.
    void oweCancelNotice(const PresetStateMachine& r);
    bool portsPresent() const;
    bool isPresetEdit(const PresetStateMachine& r) const;
    // A watched "Manage Preset" run about to rename or store (again) after
    // its watcher heard of another preset: it must end instead.
    bool withholdsStore(const PresetStateMachine& r, int32_t kind);

    StepOutcome runStep(PresetStateMachine& r, int32_t kind);

    // A step's transaction: framed with the model byte, the standard time-out,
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
    // Waits while the sender is busy; an image of this run that did not get
    // through is sent again, and fails the step after the last attempt.
    StepOutcome checkMultiMessagePaste(PresetStateMachine& r, bool presetChange);
    juce::String getEditBufferName() const;

    // Tempo, system, layout and footswitch steps.
    StepOutcome runSystemStep(PresetStateMachine& r, int32_t kind);
    void sendFootswitchGrid(PresetStateMachine& r);

    // Block and grid steps.
    StepOutcome runBlockStep(PresetStateMachine& r, int32_t kind);
    StepOutcome pasteBlockImage(PresetStateMachine& r);
    void copyBlockToClipboard(const PresetStateMachine& r);

    // Parameter, modifier and block-library steps.
    StepOutcome runParameterStep(PresetStateMachine& r, int32_t kind);
    void queryDefinition(PresetStateMachine& r, bool labels);
    void queryAllModifierValues(PresetStateMachine& r);
    void queryModifierValues(PresetStateMachine& r);
    void dumpParamsUnlessKnown(PresetStateMachine& r);

    // Scene steps.
    StepOutcome runSceneStep(PresetStateMachine& r, int32_t kind);
    void repeatScenePaste(PresetStateMachine& r);

    // X/Y steps.
    StepOutcome runXYStep(PresetStateMachine& r, int32_t kind);
    void copyXYToClipboard();
    void pasteXYFromClipboard(PresetStateMachine& r);
    void pasteXYFromState(PresetStateMachine& r);
    void saveCellChannels(PresetStateMachine& r);
    int32_t savedChannelOf(int cell) const;
    SysExTransaction* switchChannel(uint16_t blockId, int32_t channel);

    // The next grid position from the request's cell cursor whose block
    // qualifies, with its block; -1 when the walk is over.
    int findNextWalkCell(const PresetStateMachine& r, bool (*qualifies)(uint16_t), uint16_t& block) const;
    // One position of a cell walk: sends for the next qualifying cell and moves
    // the cursor past it, or ends the walk (cursor 0); false at the end.
    bool walkCells(PresetStateMachine& r, bool (*qualifies)(uint16_t),
                   const std::function<SysExTransaction*(int cell, uint16_t block)>& send);
    // The next non-zero block id of the request's block walk; 0 at its end.
    static uint16_t takeNextWalkBlock(PresetStateMachine& r);
    // The block's status word; false when it has none.
    bool findStatusWord(uint16_t blockId, uint32_t& word) const;
    void detachModifierSlotsOf(int blockId);
    // The current scene, 0 while no preset is known.
    int16_t getCurrentSceneOrZero();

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
    RequestId cancelNoticeFor = anyRequest; // anyRequest when several owe it
    uint32_t cancelNoticeRun = 0;
    uint32_t lastRunToken = 0;
    // Holders of the suppression of the unit's resyncs and preset changes.
    juce::Array<const void*> suppressionHolders;
    void applySuppressionHolds();

    std::vector<SysExTransaction*> orphans;

    // Every watch of the unit's preset reports still held by someone.
    std::vector<std::weak_ptr<PresetReportWatch>> reportWatches;

    PresetMirrorView mirrorView{*this};

    JUCE_DECLARE_NON_COPYABLE(PresetManager)
};
