/*
 * Runs the parameter, modifier and block-library steps of a PresetManager request, a small piece
 * per call. runParameterStep picks the case by kind, sends at most one message and stores its
 * transaction in r.pendingTransaction. Longer walks keep their place in the state machine between
 * calls: typeIndex and paramIndex for block definitions, modifierIndex and paramIndex for
 * modifiers, blockScanIndex for the blocks of a preset. A walk sets its index back to 0 when it is
 * through, so these fields must not be changed in the middle of one.
 */
#include "requests/PresetManager.h"

#include "midi/BlockTypeTable.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectManager.h"

#include <cstring>

namespace
{
constexpr int modifierCount = 16;
constexpr int modifierAttributeCount = 15;
constexpr int16_t bypassModeParam = 255;
constexpr int32_t firstBlockType = 1;
constexpr int32_t blockTypeEnd = 43; // one past the last type with parameters
constexpr uint16_t footswitchBlock = 1;

// Modifier messages name the bypass-mode parameter of any block as 255.
int16_t modifierParamOf(int16_t blockId, int16_t paramId)
{
    return getBypassModeParamId((uint16_t) blockId, paramId) ? bypassModeParam : paramId;
}

// Type 0 is the resting place of the walk: after 42 the index returns to 0, and a further
// queryDefinition call would begin again at 1.
void nextBlockType(PresetStateMachine& r)
{
    ++r.typeIndex;
    if (r.typeIndex >= blockTypeEnd)
        r.typeIndex = 0;
}
} // namespace

// Returns the next block id of the walk, or 0 when it is over. Positions run through the grid
// cells first and then the fixed ids: with 3 cells and 2 fixed ids, position 4 reads fixed id 1,
// counted from 0. Cells with id 0 are passed over.
uint16_t PresetManager::takeNextWalkBlock(PresetStateMachine& r)
{
    if (r.blockScanList != nullptr)
    {
        const auto& list = *r.blockScanList;
        const int gridCount = list.cells.size();
        const int end = gridCount + (r.blockScanCellsOnly ? 0 : list.fixedBlockIds.size());
        for (int p = juce::jmax(0, r.blockScanIndex); p < end; ++p)
        {
            const uint16_t id = p < gridCount ? BlockCellList::blockIdOf(list.cells.getUnchecked(p))
                                              : (uint16_t) list.fixedBlockIds.getUnchecked(p - gridCount);
            if (id != 0)
            {
                // At least 1 here, so an index of 0 after a call tells that the walk has ended.
                r.blockScanIndex = p + 1;
                return id;
            }
        }
    }
    // The reset also lifts the cells-only limit, so a further call would start over with the fixed
    // ids included.
    r.blockScanCellsOnly = false;
    r.blockScanIndex = 0;
    return 0;
}

// The low byte of a status word is the block id. The first match wins; without one, word is left
// alone, so the result must be checked before word is used.
bool PresetManager::findStatusWord(uint16_t blockId, uint32_t& word) const
{
    for (const auto w : statusWords)
    {
        if ((w & 0xFF) == blockId)
        {
            word = w;
            return true;
        }
    }
    return false;
}

PresetManager::StepOutcome PresetManager::runParameterStep(PresetStateMachine& r, int32_t kind)
{
    // Cases that break hand t over at the end, null if nothing was sent. Those that call a helper
    // return early: the helper sets r.pendingTransaction itself, and the last assignment would
    // overwrite it with null.
    SysExTransaction* t = nullptr;
    switch (kind)
    {
    case stepGetParamStrings:
        queryDefinition(r, true);
        return StepOutcome::done;
    case stepGetParamInfo:
        queryDefinition(r, false);
        return StepOutcome::done;
    case stepEffectGetAllParams:
    {
        // The target is noted and the old values dropped before sending, so nothing of an earlier
        // dump is left when the answer comes.
        dumpBlockId = r.blockId;
        dumpValues.clear();
        std::vector<uint8_t> payload;
        appendSeptet14(payload, (uint16_t) dumpBlockId);
        t = sendStepMessage(SYSEX_GET_ALL_PARAMS, payload, 3);
        break;
    }
    case stepModifierDump:
    {
        for (auto& record : modifierRecords)
            record = ModifierRecord();
        std::vector<uint8_t> payload;
        appendSeptet14(payload, (uint16_t) r.blockId);
        t = sendStepMessage(SYSEX_MODIFIER_DUMP, payload, 3);
        break;
    }
    case stepPresetParamDumpInit:
    case stepPresetGetAllParamsInit:
        // The walk points at cells rather than copying it, so later steps see the grid as it is
        // then.
        r.blockScanList = &cells;
        r.blockScanCellsOnly = false;
        r.blockScanIndex = 0;
        break;
    case stepPresetParamDump:
        if (const uint16_t id = takeNextWalkBlock(r))
            t = sendParamDump(id);
        break;
    case stepPresetGetAllParamsNext:
    {
        // Picks a block and sends nothing. The footswitch block is passed over, and at the end of
        // the walk r.blockId keeps its last value.
        uint16_t id = takeNextWalkBlock(r);
        if (id == footswitchBlock)
            id = takeNextWalkBlock(r);
        if (id != 0)
            r.blockId = (int16_t) id;
        break;
    }
    case stepEffectParamDump:
        dumpParamsUnlessKnown(r);
        return StepOutcome::done;
    case stepSetParam:
    {
        const auto& a = r.argsOrDefault<SetParamArgs>();
        const ParamSetRequest p{a.blockId, (uint16_t) a.paramId, a.value, (uint8_t) (a.mode & 0xFF)};
        t = sendParamSet(&p);
        break;
    }
    case stepSetParams:
        // The element stays in the list until the unit has answered it.
        if (! r.paramChanges.isEmpty())
            t = sendParamSet(&r.paramChanges.getReference(0));
        break;
    case stepSetParamDirect:
    {
        const auto& a = r.argsOrDefault<SetParamDirectArgs>();
        uint32_t bits = 0;
        static_assert(sizeof(bits) == sizeof(a.value), "a direct value travels as its 32 bits");
        // Copies the bit pattern unchanged; a numeric cast could convert the value instead.
        std::memcpy(&bits, &a.value, sizeof(bits));
        std::vector<uint8_t> payload;
        appendSeptet14(payload, a.blockId);
        appendSeptet14(payload, (uint16_t) a.paramId);
        appendSeptet32(payload, bits);
        t = sendStepMessage(SYSEX_SET_PARAM_DIRECT, payload, 1);
        break;
    }
    case stepModifierQueryAllIds:
        // Cleared only at the start of the walk, so running the step at a later index does not
        // wipe the slots again.
        if (r.modifierIndex == 0 && effects != nullptr)
        {
            for (auto* slot : effects->modifierSlots)
            {
                slot->blockId = 0;
                slot->paramId = 0;
                slot->stale = 0;
                slot->clear();
            }
        }
        modifierInfo = {0x7F, 0, 0, 0};
        t = sendStepMessage(SYSEX_GET_MODIFIER_INFO, {0x7F, 0x00}, modifierCount);
        break;
    case stepModifierQueryAllValues:
        queryAllModifierValues(r);
        return StepOutcome::done;
    case stepModifierQueryValues:
        queryModifierValues(r);
        return StepOutcome::done;
    case stepSetModifier:
        if (! r.modifierChanges.isEmpty())
            t = sendModifierSet(&r.modifierChanges.getReference(0));
        break;
    case stepSetModifierParamDirect:
        if (! r.modifierDirectChanges.isEmpty())
        {
            const auto& c = r.modifierDirectChanges.getReference(0);
            std::vector<uint8_t> payload;
            appendSeptet14(payload, (uint16_t) c.blockId);
            appendSeptet14(payload, (uint16_t) c.paramId);
            appendSeptet14(payload, (uint16_t) c.attributeId);
            appendSeptet32(payload, (uint32_t) c.value);
            t = sendStepMessage(SYSEX_SET_MODPARAM_DIRECT, payload, 1);
        }
        break;
    case stepBlockLibInit:
        if (blockLibrary != nullptr)
        {
            blockLibrary->startLibraryRead();
            // Set before any file is read; the next step replaces it with the library's own
            // answer.
            r.moreLibraryBlocks = true;
        }
        break;
    case stepBlockLibNext:
        if (blockLibrary != nullptr)
        {
            r.moreLibraryBlocks = blockLibrary->readNextLibraryFile();
            if (r.moreLibraryBlocks)
            {
                // A turning bar, one position per file read.
                static const char* const bar[] = {"|", "/", "-", "\\"};
                // The number of entries picks the sign: 6 entries give 6 % 4 = 2, the dash.
                r.progressText = juce::String("Reading Block Library: ") + bar[blockLibrary->entries.size() % 4];
            }
        }
        break;
    default:
        break;
    }
    r.pendingTransaction = t;
    return StepOutcome::done;
}

// Each call does one thing: begin the walk, leave a type, or ask for one parameter. For a type
// with 3 parameters, three calls ask for 0, 1 and 2; the fourth finds paramIndex at 3, sets it to
// 0 and moves to the next type without sending.
void PresetManager::queryDefinition(PresetStateMachine& r, bool labels)
{
    if (r.typeIndex == 0)
    {
        r.typeIndex = firstBlockType;
        return;
    }
    const int32_t id = getFirstBlockIdOfType(r.typeIndex);
    if (id < 0 || ! isBlockIdValid((uint16_t) id))
    {
        nextBlockType(r);
        return;
    }
    if (r.paramIndex >= getBlockParamCount((uint16_t) id))
    {
        r.paramIndex = 0;
        nextBlockType(r);
        return;
    }

    std::vector<uint8_t> payload;
    appendSeptet14(payload, (uint16_t) id);
    appendSeptet14(payload, (uint16_t) r.paramIndex);
    if (labels)
    {
        // What is asked for is noted before sending, since paramIndex moves on below.
        labelBlockId = (int16_t) id;
        labelParamId = r.paramIndex;
        // The bool parameter hides the member of the same name, hence this->.
        this->labels.clear();
        r.pendingTransaction = sendStepMessage(SYSEX_GET_PARAM_STRINGS, payload, 1);
    }
    else
    {
        paramInfo.blockId = (int16_t) id;
        paramInfo.paramId = r.paramIndex;
        r.pendingTransaction = sendStepMessage(SYSEX_GET_PARAM_INFO, payload, 1);
    }
    ++r.paramIndex;
    r.progressText = juce::String(labels ? "Reading Block Definition Strings for " : "Reading Block Definition for ") +
                     lookupCodeText(BlockTypeNames, r.typeIndex);
}

// An assigned modifier takes 16 calls: 15 ask for attributes 0 to 14, and the last sets paramIndex
// back and moves on. An unassigned one takes a single call that sends nothing.
void PresetManager::queryAllModifierValues(PresetStateMachine& r)
{
    if (r.modifierIndex >= modifierCount)
    {
        r.modifierIndex = 0;
        return;
    }
    const ModifierSlot* slot = nullptr;
    // Indices 0 to 15 stand for modifier ids 100 to 115; an id outside the effect manager's range
    // finds no slot and is skipped like an unassigned one.
    const int modifierId = r.modifierIndex + 100;
    if (effects != nullptr && modifierId >= effects->baseModifierId &&
        modifierId < effects->baseModifierId + effects->modifierSlotCount)
    {
        for (const auto* s : effects->modifierSlots)
        {
            if (s->modifierId == modifierId)
            {
                slot = s;
                break;
            }
        }
    }
    if (slot != nullptr && slot->blockId != 0)
    {
        if (r.paramIndex < modifierAttributeCount)
        {
            const ModifierChange change{slot->blockId, modifierParamOf(slot->blockId, slot->paramId), r.paramIndex, 0,
                                        0};
            r.pendingTransaction = sendModifierSet(&change);
            ++r.paramIndex;
        }
        else
        {
            r.paramIndex = 0;
        }
    }
    // paramIndex is 0 for a missing or unassigned slot and after the last attribute. After a query
    // it is at least 1, which keeps the walk on the same modifier.
    if (r.paramIndex == 0)
        ++r.modifierIndex;
}

// Works through modifierIds from the front and uses the list up: 15 calls query the first entry,
// and the next removes it. An empty list means there is nothing left to ask.
void PresetManager::queryModifierValues(PresetStateMachine& r)
{
    if (r.modifierIds.isEmpty())
        return;
    if (r.paramIndex < modifierAttributeCount)
    {
        const ModifierChange change{r.blockId, modifierParamOf(r.blockId, r.modifierIds.getFirst()), r.paramIndex, 0,
                                    0};
        r.pendingTransaction = sendModifierSet(&change);
        ++r.paramIndex;
    }
    else
    {
        r.modifierIds.remove(0);
        r.paramIndex = 0;
    }
}

void PresetManager::dumpParamsUnlessKnown(PresetStateMachine& r)
{
    const auto id = (uint16_t) r.blockId;
    if (! isBlockIdValid(id))
        return;
    if (effects != nullptr)
    {
        const auto* store = effects->findValueStore(id);
        if (store != nullptr && store->blockId != 0)
        {
            uint32_t word = 0;
            // Set 1 is chosen only when a status word is found with bit 25 clear; a set bit or a
            // missing word gives set 0. For block 106, 0x0000006A gives 1 and 0x0200006A gives 0.
            const int set = findStatusWord(id, word) && (word & (1u << 25)) == 0 ? 1 : 0;
            // The dump is spared only if the chosen set has a value for each parameter and is not
            // marked stale; the other set does not count.
            if ((int64_t) store->valueSets[set].size() >= getBlockParamCount(id) && store->staleSets[set] == 0)
                return;
        }
    }
    r.pendingTransaction = sendParamDump(id);
}
