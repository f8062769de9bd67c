/*
 * Holds the working data of one device request and decides when its current step is done. A step
 * with many elements keeps its place in a list or a cursor, and advance() stays on that step until
 * the list is empty or the cursor is back at 0, so it runs once per element. consumeListElement()
 * drops an answered element and has to come before advance(), which looks only at what is left.
 * The walk cursors can be saved and put back, so a failed element is sent again.
 */
#include "requests/PresetStateMachine.h"

#include "midi/MilliClock.h"
#include "requests/RequestTable.h"

PresetStateMachine::PresetStateMachine()
{
    PresetStateMachine::reset();
}

PresetStateMachine::~PresetStateMachine() = default;

void PresetStateMachine::resetPresetSummary(SceneSnapshot& s)
{
    s.scene = -1;
    s.returnScene = 0;
    s.nextScene = 0;
    for (auto& slot : s.slots)
        slot = SceneSnapshot::Slot();
    s.xyWords.clear();
    s.bypassWords.clear();
}

// fsGridOp, newName, presetEpoch and pendingTransaction keep their values through a reset.
void PresetStateMachine::reset()
{
    // The base rewinds the position and state but leaves the step list, so the request's steps
    // outlive a reset.
    QvsStateMachine::reset();

    args = std::monostate();

    blockId = 0;
    paramId = 0;
    scene = 0;
    typeIndex = 0;
    paramIndex = 0;
    modifierIndex = 0;
    cellCursor = 0;
    blockScanCellsOnly = true;
    blockScanIndex = 0;
    blockScanList = nullptr;
    presetHi = 0;
    presetLo = 0;
    connections.clear();
    placements.clear();
    paramChanges.clear();
    modifierChanges.clear();
    modifierDirectChanges.clear();
    modifierRecords.clear(); // keeps its storage
    modifierIds.clear();
    xyWords.clear();
    fsRecordCount = 0;
    fsRecords.clear();
    resetPresetSummary(sceneSnapshot);
    presetImage.reset();
    moreLibraryBlocks = false;
    waitForPresetNumber = false;
    presetNumberSeen = false;
    waitStarted = false;
    waitStartMs = 0;
    waitMs = 0;
    loopCounter = 0;
    loopLimit = 0;
    multiMessageStarted = false;
    cursorsBeforeSend = {};
}

WalkCursors PresetStateMachine::getWalkCursors() const
{
    WalkCursors c;
    c.cellCursor = cellCursor;
    c.blockScanIndex = blockScanIndex;
    c.blockScanCellsOnly = blockScanCellsOnly;
    c.typeIndex = typeIndex;
    c.paramIndex = paramIndex;
    c.modifierIndex = modifierIndex;
    return c;
}

void PresetStateMachine::setWalkCursors(const WalkCursors& c)
{
    cellCursor = c.cellCursor;
    blockScanIndex = c.blockScanIndex;
    blockScanCellsOnly = c.blockScanCellsOnly;
    typeIndex = c.typeIndex;
    paramIndex = c.paramIndex;
    modifierIndex = c.modifierIndex;
}

bool PresetStateMachine::waitForPresetNumberIsOver()
{
    if (! waitForPresetNumber)
        return true;
    // A wait that was never started counts as over, so the request cannot hang on it. The unsigned
    // subtraction survives a clock wrap: a start of 0xFFFFFFF0 and a clock of 0x10 give 32 ms.
    const bool over = presetNumberSeen || ! waitStarted || (uint32_t) (getMilliClock() - waitStartMs) >= waitMs;
    if (over)
    {
        // Ending the wait clears its traces, so a later wait step has to start its own.
        presetNumberSeen = false;
        waitStarted = false;
        waitStartMs = 0;
    }
    return over;
}

bool PresetStateMachine::isStepFinished(int32_t kind) const
{
    switch (kind)
    {
    case stepEffectDeleteAll:
    case stepEffectInitializeAll:
    case stepPresetSetToX:
    case stepPresetSetToY:
    case stepPresetCsvXyRestore:
        // 0 means both not begun and finished, so the step must send before advance() is called or
        // the walk is skipped.
        return cellCursor == 0;
    case stepEffectInsert:
        return placements.size() <= 0;
    case stepEffectSetXy:
        return xyWords.size() <= 0;
    case stepBlockConnect:
        return connections.size() <= 0;
    case stepGetParamStrings:
    case stepGetParamInfo:
        return typeIndex == 0;
    case stepBlockPasteModifier:
    case stepSwapblockModifiersPaste:
        return modifierRecords.empty();
    case stepPresetParamDump:
        return blockScanIndex == 0;
    case stepSetParams:
        return paramChanges.size() <= 0;
    case stepScenePasteXy:
        return sceneSnapshot.xyWords.size() <= 0;
    case stepScenePasteBypass:
        return sceneSnapshot.bypassWords.size() <= 0;
    case stepModifierQueryAllIds:
        return modifierIndex == 0;
    case stepModifierQueryAllValues:
        // Both must be 0: modifierIndex is still 0 while the first modifier's parameters are being
        // read.
        return modifierIndex == 0 && paramIndex == 0;
    case stepModifierQueryValues:
        return modifierIds.size() <= 0;
    case stepSetModifier:
        return modifierChanges.size() <= 0;
    case stepSetModifierParamDirect:
        return modifierDirectChanges.size() <= 0;
    case stepBlockLibNext:
        return ! moreLibraryBlocks;
    default:
        return true;
    }
}

void PresetStateMachine::advance()
{
    if (isPastEnd())
    {
        QvsStateMachine::advance();
        return;
    }

    const int32_t kind = getCurrentStep();

    if (kind == stepLoopEnd)
    {
        // The counter is only compared here, not raised. With loopLimit 3, counts 1 and 2 jump
        // back and 3 goes on.
        if ((uint32_t) loopCounter < (uint32_t) loopLimit && stepIndex > 0)
        {
            // Finds the nearest loop start before this step and lands just after it: a start at 4
            // resumes at 5. If there is none, the run goes on past the loop end.
            for (int p = stepIndex - 1; p >= 0; --p)
            {
                if (steps.getUnchecked(p) == stepLoopStart)
                {
                    stepIndex = p + 1; // attempts carry over into the next pass
                    return;
                }
            }
        }
        QvsStateMachine::advance();
        return;
    }

    if (kind == stepWaitPatchnum)
    {
        if (waitForPresetNumberIsOver())
            QvsStateMachine::advance();
        return;
    }

    if (isStepFinished(kind))
        QvsStateMachine::advance();
}

void PresetStateMachine::consumeListElement(int32_t stepKind)
{
    switch (stepKind)
    {
    case stepEffectInsert:
        placements.remove(0);
        break;
    case stepEffectSetXy:
        xyWords.remove(0);
        break;
    case stepBlockConnect:
        connections.remove(0);
        break;
    case stepBlockPasteModifier:
    case stepSwapblockModifiersPaste:
        // Erasing from an empty vector is undefined, while juce::Array::remove ignores an index
        // out of range, so only this case needs the check.
        if (! modifierRecords.empty())
            modifierRecords.erase(modifierRecords.begin());
        break;
    case stepSetParams:
        paramChanges.remove(0);
        break;
    case stepScenePasteXy:
        sceneSnapshot.xyWords.remove(0);
        break;
    case stepScenePasteBypass:
        sceneSnapshot.bypassWords.remove(0);
        break;
    case stepSetModifier:
        modifierChanges.remove(0);
        break;
    case stepSetModifierParamDirect:
        modifierDirectChanges.remove(0);
        break;
    default:
        // Returns instead of breaking so that steps without a case here keep their attempt count.
        return;
    }
    // Each element gets its own three attempts.
    attempts = 0;
}
