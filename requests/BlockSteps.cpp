/*
 * Carries out the steps of a preset request that concern blocks: placing, moving, connecting,
 * resetting, bypassing, copying and pasting them. A step that sends a single message leaves its
 * transaction in the request as the pending one, while a block image goes out through the shared
 * multi-message sender. Steps over the whole grid handle one cell per call and keep their place in
 * the request's cell cursor. Pasting an image takes two steps in order: the first readdresses and
 * starts it, the second waits for the result and repeats the sending if needed.
 */
#include "requests/PresetManager.h"

#include "midi/BlockTypeTable.h"
#include "midi/ByteReader.h"
#include "midi/MidiProcessing.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5EffectManager.h"
#include "midi/UserNotifier.h"

namespace
{
constexpr uint16_t inputBlock = inputBlockId;
constexpr uint16_t firstOutputBlock = firstOutputBlockId;
constexpr uint16_t secondOutputBlock = secondOutputBlockId;
// Bypass is sent as an ordinary parameter set under this parameter number.
constexpr int16_t bypassParam = 255;

// Id 0 means an empty cell; the delete steps place 0 for that reason.
bool holdsBlock(uint16_t id)
{
    return id != 0;
}

// Both ends belong to the range: 100 and 205 qualify, 99 and 206 do not.
bool isEffectBlock(uint16_t id)
{
    return id >= 100 && id <= 205;
}

// The block and bypass value of either bypass request.
BypassBlockArgs bypassOf(const PresetStateMachine& r)
{
    if (const auto* everyScene = r.argsAs<SceneBlockBypassArgs>())
        return {everyScene->blockId, everyScene->value};
    return r.argsOrDefault<BypassBlockArgs>();
}
} // namespace

// Searches from the cursor without moving it. On -1, block may hold the id of the last cell looked
// at, so the caller must test the index first.
int PresetManager::findNextWalkCell(const PresetStateMachine& r, bool (*qualifies)(uint16_t), uint16_t& block) const
{
    const int count = cells.cells.size();
    for (int p = r.cellCursor; p < count; ++p)
    {
        block = BlockCellList::blockIdOf(cells.cells.getUnchecked(p));
        if (qualifies(block))
            return p;
    }
    return -1;
}

// Sends for one qualifying cell per call. With ids 0, 106, 0, 120 and holdsBlock, the first call
// sends for cell 1 and sets the cursor to 2, the second sends for cell 3 and sets it to 4, and the
// third finds nothing, rewinds the cursor to 0 and returns false.
bool PresetManager::walkCells(PresetStateMachine& r, bool (*qualifies)(uint16_t),
                              const std::function<SysExTransaction*(int, uint16_t)>& send)
{
    uint16_t block = 0;
    const int cell = findNextWalkCell(r, qualifies, block);
    if (cell < 0)
    {
        r.cellCursor = 0;
        return false;
    }
    r.pendingTransaction = send(cell, block);
    r.cellCursor = (uint8_t) (cell + 1);
    return true;
}

void PresetManager::detachModifierSlotsOf(int blockId)
{
    if (effects == nullptr)
        return;
    for (auto* slot : effects->modifierSlots)
    {
        // Compared as 16-bit values, so differing upper bits in either number do not matter.
        if ((uint16_t) slot->blockId != (uint16_t) blockId)
            continue;
        slot->blockId = 0;
        slot->paramId = 0;
        slot->stale = 0;
        slot->clear();
    }
}

void PresetManager::emptyPresetPartOfModel()
{
    if (effects == nullptr)
        return;
    effects->invalidateValueStores();
    effects->resetModifiers();
}

// Most cases set t and leave the switch, and the end of the method stores it as the pending
// transaction; null means that nothing was sent. Cases that return early bypass that store.
PresetManager::StepOutcome PresetManager::runBlockStep(PresetStateMachine& r, int32_t kind)
{
    SysExTransaction* t = nullptr;
    switch (kind)
    {
    case stepEffectDelete:
        t = sendPlaceEffect(r.argsOrDefault<DeleteBlockArgs>().cell, 0);
        break;
    case stepEffectDeleteAll:
        // walkCells() stores the transaction itself; going on to the end of the method would
        // overwrite it with the null t.
        walkCells(r, holdsBlock, [this](int cell, uint16_t) { return sendPlaceEffect(cell, 0); });
        return StepOutcome::done;
    case stepEffectInitialize:
        t = sendSetDefaults((uint16_t) r.blockId);
        break;
    case stepEffectInitializeAll:
        // The model is emptied only by the call that finds no further effect block, after the
        // resets of the others have been sent.
        if (! walkCells(r, isEffectBlock, [this](int, uint16_t block) { return sendSetDefaults(block); }))
            emptyPresetPartOfModel();
        return StepOutcome::done;
    case stepEffectInitializeInput:
        t = sendSetDefaults(inputBlock);
        break;
    case stepEffectInitializeOutput1:
        t = sendSetDefaults(firstOutputBlock);
        break;
    case stepEffectInitializeOutput2:
        t = sendSetDefaults(secondOutputBlock);
        break;
    case stepEffectInsert:
        // The placement stays in the list until the unit has taken it.
        if (! r.placements.isEmpty())
        {
            // The low byte is the cell and the upper 16 bits are the block: 0x006A0005 places
            // block 106 in cell 5.
            const int32_t w = r.placements.getFirst();
            t = sendPlaceEffect(w & 0xFF, (uint16_t) ((uint32_t) w >> 16));
        }
        break;
    case stepEffectMove:
    {
        const auto& move = r.argsOrDefault<MoveBlockArgs>();
        // SysEx data bytes carry seven bits, so each value is masked to 0..127.
        t = sendStepMessage(
            SYSEX_MOVE_EFFECT,
            {(uint8_t) (move.direction & 0x7F), (uint8_t) (move.distance & 0x7F), (uint8_t) (move.cell & 0x7F)}, 1);
        break;
    }
    case stepEffectBypass:
    {
        const auto bypass = bypassOf(r);
        const ParamSetRequest p{bypass.blockId, (uint16_t) bypassParam, bypass.value, 1};
        t = sendParamSet(&p);
        break;
    }
    case stepEffectGetGraph:
        t = sendStepMessage(SYSEX_GET_GRAPH, {}, 1);
        break;
    case stepEffectGetGraphn:
        t = sendStepMessage(SYSEX_GET_GRAPHN, {(uint8_t) (r.argsOrDefault<GraphIndexArgs>().graphIndex & 0x7F)}, 1);
        break;
    case stepEffectEdit:
    {
        std::vector<uint8_t> payload;
        // A block id can exceed 127, as 205 does, so it is sent as a 14-bit value and not as one
        // data byte.
        appendSeptet14(payload, (uint16_t) r.blockId);
        t = sendStepMessage(SYSEX_EDIT_EFFECT, payload, 1);
        break;
    }
    case stepBlockConnect:
        // Sends the first connection and, like the insert step, does not remove it from the list
        // here.
        if (! r.connections.isEmpty())
        {
            const auto c = r.connections.getFirst();
            t = sendStepMessage(
                SYSEX_CONNECT_EFFECT,
                {(uint8_t) (c.sourceCell & 0x7F), (uint8_t) (c.destinationCell & 0x7F), (uint8_t) (c.flag & 0x7F)}, 1);
        }
        break;
    case stepBlockCopyToClipboard:
        copyBlockToClipboard(r);
        break;
    case stepBlockPasteInit:
        return pasteBlockImage(r);
    case stepBlockPasteCheck:
        return checkMultiMessagePaste(r, false);
    case stepBlockPasteModifier:
    case stepSwapblockModifiersPaste:
        if (! r.modifierRecords.empty())
            t = sendModifier(&r.modifierRecords.front());
        break;
    case stepSwapblockModifiersCopy:
        // Cleared first, so that without a model the list is empty and holds no records of an
        // earlier block.
        r.modifierRecords.clear();
        if (effects != nullptr)
            effects->getModifierRecords(r.blockId, r.modifierRecords);
        break;
    default:
        break;
    }
    r.pendingTransaction = t;
    return StepOutcome::done;
}

void PresetManager::copyBlockToClipboard(const PresetStateMachine& r)
{
    blockClipboard.blockId = r.blockId;
    if (effects == nullptr)
        return;
    // A block whose values were never read keeps the image copied before.
    if (const auto* store = effects->findValueStore(r.blockId))
    {
        blockClipboard.block.reset();
        blockClipboard.block.append(store->rawBlock.getData(), store->rawBlock.getSize());
    }
    blockClipboard.modifiers.clear();
    effects->getModifierRecords(r.blockId, blockClipboard.modifiers);
}

// Aims the stored image at the request's block by rebuilding its first frame with the new id; the
// size, and the flags where they are sent, come from the old header.
PresetManager::StepOutcome PresetManager::pasteBlockImage(PresetStateMachine& r)
{
    if (multiMessageSenderBusy())
        return StepOutcome::waiting;

    // A bad image is reported and the step still counts as done. As the sender was not started
    // here, multiMessageStarted is not set by this call.
    const auto fail = []
    {
        userNotifier().warn("Error: Unable to set effectId for block paste operation.", {});
        return StepOutcome::done;
    };

    // The function number is read at offset 5, so the image needs at least six bytes; the size
    // test must come first.
    const ByteReader image(r.presetImage);
    if (image.size() < 6 || image.u8(5) != SYSEX_EFFECT_START)
        return fail();

    EffectDumpHeader header;
    if (! decodeEffectStart(firstFrameOf(r.presetImage), header))
        return fail();

    const int model = currentModelId.load();
    std::vector<uint8_t> payload;
    appendSeptet14(payload, (uint16_t) r.blockId);
    appendSeptet14(payload, header.size);
    // Only models below 16 get the flags byte: model 15 does, model 16 does not.
    if (model < 16)
        payload.push_back((uint8_t) (header.flags & 0x7F));
    const auto rebuilt = buildSysExMessage(SYSEX_EFFECT_START, payload, model);
    if (rebuilt.getRawDataSize() <= 0)
        return fail();

    r.presetImage = withFirstFrame(r.presetImage, rebuilt);

    multiMessageSender.load(static_cast<const uint8_t*>(r.presetImage.getData()), (int) r.presetImage.getSize(),
                            firmware.model);
    multiMessageSender.start();
    // checkMultiMessagePaste() relies on this flag to tell a started image from one that was never
    // sent.
    r.multiMessageStarted = true;
    return StepOutcome::done;
}

PresetManager::StepOutcome PresetManager::checkMultiMessagePaste(PresetStateMachine& r, bool presetChange)
{
    if (multiMessageSenderBusy())
        return StepOutcome::waiting;
    // The sender's state is looked at only once it is no longer busy. A request that started
    // nothing has nothing to wait for.
    if (! r.multiMessageStarted || multiMessageSender.getState() == SysExMultiMsgTimer::complete)
        return StepOutcome::done;

    // Refused, unanswered or without an output: the image did not get through.
    if (isLastAttempt(r))
        return StepOutcome::failed;
    // A retry restarts the sender without loading again, and the attempt is counted first so that
    // isLastAttempt() can end the series.
    ++r.attempts;
    multiMessageSender.start();
    // Block pastes pass false and leave this expectation alone; for a preset change it is set
    // again with each retry.
    if (presetChange && midi != nullptr)
        midi->setPresetChangeExpected(true);
    return StepOutcome::waiting;
}
