#include "requests/PresetManager.h"

#include "midi/ByteReader.h"
#include "midi/MidiProcessing.h"
#include "midi/MilliClock.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/UserNotifier.h"
#include "requests/ProgressOverlay.h"

namespace
{
constexpr uint8_t maxAttempts = 3;

// Settled for good: the engine has let go of it (it completed, timed out or
// was cancelled by a pause) and the dispatcher has taken it off its queue.
bool isReleased(const SysExTransaction& t)
{
    return t.getEffectiveState() != SysExTransaction::pending && t.hasFlag(SysExTransaction::decoded);
}

// The unit answered with a status naming the function sent and a non-zero
// result: it did not carry the request out. A parameter without named values
// answers its label query that way, which is an answer, not a refusal.
bool isRefused(const SysExTransaction& t)
{
    const int result = findRefusal(t);
    return result != 0 &&
           ! (functionOf(t.getRequest()) == SYSEX_GET_PARAM_STRINGS && result == PresetManager::noValueLabelsResult);
}
} // namespace

bool PresetManager::isPresetEdit(const PresetStateMachine& r) const
{
    // Requests that write into the edit buffer of the preset they were made in.
    static constexpr RequestId edits[] = {
        requestSetName,         requestDeleteBlock,       requestInsertBlock,
        requestBlockPaste,      requestInitializeBlock,   requestBlockConnect,
        requestBlockSwap,       requestMoveBlock,         requestInsertAndConnect,
        requestSetParamDirect,  requestSetParam,          requestSetMultipleParams,
        requestSetXY,           requestSceneBlockBypass,  requestSceneBlockSetXY,
        requestSetModifier,     requestSetModifierDirect, requestBypassBlock,
        requestBypassAllBlocks,
    };
    for (auto id : edits)
        if (requests[id] == &r)
            return true;
    return false;
}

bool PresetManager::withholdsStore(const PresetStateMachine& r, int32_t kind)
{
    // A step already sent is settled as usual: the unit may have stored.
    if ((kind != stepPresetRename && kind != stepPresetSave) || r.pendingTransaction != nullptr)
        return false;
    const auto* manage = r.argsAs<ManagePresetArgs>();
    if (manage == nullptr)
        return false;
    auto* watch = manage->watch.get();
    if (watch == nullptr || watch->otherPreset < 0)
        return false;
    // A store that went out unanswered may have been carried out: it is not
    // sent again, but the location may be written.
    watch->storeWithheld = kind == stepPresetRename || r.attempts == 0;
    return true;
}

bool PresetManager::portsPresent() const
{
    // Without an engine there are no ports to check; the steps then send nothing.
    if (midi == nullptr)
        return true;
    return midi->isInputPresent() && midi->isOutputPresent();
}

SysExTransaction* PresetManager::sendStepMessage(const juce::MidiMessage& message, uint64_t expectedReplies)
{
    return sendRequest(message, expectedReplies, true);
}

SysExTransaction* PresetManager::sendStepMessage(int function, const std::vector<uint8_t>& payload,
                                                 uint64_t expectedReplies, int model)
{
    if (midi == nullptr)
        return nullptr;
    return sendStepMessage(buildSysExMessage(function, payload, model < 0 ? (int) currentModelId.load() : model),
                           expectedReplies);
}

void PresetManager::executeStep(PresetStateMachine& request)
{
    const int32_t beginCode = request.beginCode;
    const int32_t endCode = request.endCode;
    const juce::String progressText = request.progressText;

    if (! request.active)
        return;

    if (request.showProgress && progressOverlay != nullptr &&
        hasElapsed(getMilliClock(), request.startMs, (uint32_t) request.progressDelayMs))
    {
        progressOverlay->setProgressValue(1.0);
        progressOverlay->setProgressText(progressText);
        progressOverlay->setOverlayVisible(true);
    }

    if (request.busyCursor)
        userNotifier().setBusy(true);

    if (! portsPresent())
    {
        if (auto* t = request.pendingTransaction)
        {
            // The engine or the dispatcher may still touch it: wait.
            if (! isReleased(*t))
            {
                finishStep(request);
                return;
            }
            delete t;
            request.pendingTransaction = nullptr;
        }
        // Like a cancelled request, it posts no end code, so the user
        // interface hears that it is no longer busy.
        if (hasBegun(request) && request.beginCode != 0)
            oweCancelNotice(request);
        endRequest(request, RequestState::portsMissing,
                   request.isPastEnd() ? (int32_t) stepComplete : request.getCurrentStep());
        finishStep(request);
        return;
    }

    // The preset changed since the edit was made: it would land in the new
    // one. Cancelled with the stop code; the panes re-read after the load.
    if (request.presetEpoch != presetEpoch && isPresetEdit(request))
    {
        cancelRequest(request);
        oweCancelNotice(request);
        return;
    }

    const int32_t kind = request.isPastEnd() ? (int32_t) stepComplete : request.getCurrentStep();
    if (withholdsStore(request, kind))
    {
        cancelRequest(request);
        return;
    }
    if (kind == stepBegin)
    {
        if (&request == requests[requestChangePreset] || &request == requests[requestRecallPreset])
            ++presetEpoch;
        if (beginCode != 0)
            postNotification(beginCode, true, true, idOf(request), request.runToken);
    }
    else if (kind == stepComplete)
    {
        if (endCode != 0)
            postNotification(endCode, true, false, idOf(request), request.runToken);
        endRequest(request, RequestState::done, stepComplete);
    }
    else if (kind >= 0 && kind < stepKindCount && request.pendingTransaction == nullptr)
    {
        request.cursorsBeforeSend = request.getWalkCursors();
        const auto outcome = runStep(request, kind);
        if (outcome == StepOutcome::waiting)
        {
            finishStep(request);
            return;
        }
        if (outcome == StepOutcome::failed)
        {
            countFailedAttempt(request, kind);
            finishStep(request);
            return;
        }
        // A list element whose step sent nothing (no engine, or nothing to
        // send) is finished; it would otherwise hold the step for ever.
        if (request.pendingTransaction == nullptr)
            request.consumeListElement(kind);
    }

    settle(request, kind);
    finishStep(request);
}

void PresetManager::settle(PresetStateMachine& request, int32_t kind)
{
    auto* t = request.pendingTransaction;
    if (t == nullptr)
    {
        request.advance();
        return;
    }
    if (! isReleased(*t))
        return;

    const bool completed = t->getEffectiveState() == SysExTransaction::complete && ! isRefused(*t) &&
                           ! t->hasFlag(SysExTransaction::undecodable);
    delete t;
    request.pendingTransaction = nullptr;

    if (completed)
    {
        // Each element of a list or walk gets its own three attempts.
        request.attempts = 0;
        request.consumeListElement(kind);
        request.advance();
        return;
    }

    // Timed out, refused, undecodable, or cancelled by a pause: the element stays where it
    // was and the next call sends it again in a new transaction.
    request.setWalkCursors(request.cursorsBeforeSend);
    countFailedAttempt(request, kind);
}

void PresetManager::countFailedAttempt(PresetStateMachine& request, int32_t kind)
{
    if (++request.attempts < maxAttempts)
        return;
    if (request.isCurrentStepRequired())
        endRequest(request, RequestState::timedOut, kind);
    else
        request.QvsStateMachine::advance(); // skipped
}

bool PresetManager::isLastAttempt(const PresetStateMachine& request)
{
    return request.attempts + 1 >= maxAttempts;
}

void PresetManager::finishStep(PresetStateMachine& request)
{
    if (request.active)
        return;
    if (request.showProgress && progressOverlay != nullptr)
        progressOverlay->setOverlayVisible(false);
    if (request.busyCursor)
        userNotifier().setBusy(false);
}

PresetManager::StepOutcome PresetManager::runStep(PresetStateMachine& r, int32_t kind)
{
    switch (kind)
    {
    case stepLoopStart:
        return StepOutcome::done;
    case stepLoopEnd:
        ++r.loopCounter;
        return StepOutcome::done;

    case stepQueryDeviceModel:
    case stepQueryDeviceVersion:
    case stepGetAllPatchNames:
    case stepGetCurrentPatchNum:
    case stepGetCurrentSceneNum:
    case stepConfigMidiChannel:
    case stepConfigDisplayOffset:
    case stepPresetQueryGrid:
    case stepPresetQueryCpuUsage:
    case stepPresetQueryStates:
    case stepPresetQueryFlags:
    case stepPresetQueryName:
    case stepPresetStoreName:
    case stepPresetRename:
    case stepPresetPatchDump:
    case stepPresetPasteInit:
    case stepPresetPasteCheck:
    case stepPresetSave:
    case stepPresetRecall:
    case stepSetEditFlag:
    case stepWaitPatchnum:
        return runConnectionStep(r, kind);

    case stepQueryTempo:
    case stepSetTempo:
    case stepQueryTempoToUse:
    case stepSetTempoToUse:
    case stepGetPositon:
    case stepMuteOutputs:
    case stepDeleteCab:
    case stepEditorDisconnect:
    case stepSetFsgrid:
    case stepLayoutSet:
    case stepLayoutGet:
    case stepLayoutGetAll:
        return runSystemStep(r, kind);

    case stepEffectDelete:
    case stepEffectDeleteAll:
    case stepEffectInitialize:
    case stepEffectInitializeAll:
    case stepEffectInitializeInput:
    case stepEffectInitializeOutput1:
    case stepEffectInitializeOutput2:
    case stepEffectInsert:
    case stepEffectMove:
    case stepEffectBypass:
    case stepEffectGetGraph:
    case stepEffectGetGraphn:
    case stepEffectEdit:
    case stepBlockConnect:
    case stepBlockCopyToClipboard:
    case stepBlockPasteInit:
    case stepBlockPasteCheck:
    case stepBlockPasteModifier:
    case stepSwapblockModifiersCopy:
    case stepSwapblockModifiersPaste:
        return runBlockStep(r, kind);

    case stepGetParamStrings:
    case stepGetParamInfo:
    case stepEffectGetAllParams:
    case stepModifierDump:
    case stepPresetParamDumpInit:
    case stepPresetParamDump:
    case stepPresetGetAllParamsInit:
    case stepPresetGetAllParamsNext:
    case stepEffectParamDump:
    case stepSetParam:
    case stepSetParams:
    case stepSetParamDirect:
    case stepModifierQueryAllIds:
    case stepModifierQueryAllValues:
    case stepModifierQueryValues:
    case stepSetModifier:
    case stepSetModifierParamDirect:
    case stepBlockLibInit:
    case stepBlockLibNext:
        return runParameterStep(r, kind);

    case stepSceneSetXy:
    case stepSceneChange:
    case stepSceneGetParameters:
    case stepSceneSetParameters:
    case stepScenePasteXy:
    case stepScenePasteBypass:
    case stepScenePasteRepeat:
    case stepScenePasteReturn:
    case stepSceneSwapCopyIntoClipboardA:
    case stepSceneSwapCopyIntoClipboardB:
    case stepSceneSwapSetDataClipboarda:
    case stepSceneSwapSetDataClipboardb:
    case stepSceneSwapChangeToDestination:
    case stepSceneSwapChangeToSource:
        return runSceneStep(r, kind);

    case stepEffectSetXy:
    case stepPresetSetToX:
    case stepPresetSetToY:
    case stepXyCopyToClipboard:
    case stepXyPasteFromClipboard:
    case stepXyPasteFromState:
    case stepXySetToX:
    case stepXySetToY:
    case stepXySetResyncX:
    case stepXySetResyncY:
    case stepPresetCsvXySave:
    case stepPresetCsvXyRestore:
        return runXYStep(r, kind);

    default:
        return StepOutcome::done;
    }
}
