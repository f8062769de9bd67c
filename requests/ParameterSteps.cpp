#include "requests/PresetManager.h"

#include "midi/SysExFunctions.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectManager.h"

namespace
{
constexpr int modifierCount = 16;
}

PresetManager::StepOutcome PresetManager::runParameterStep(PresetStateMachine& r, int32_t kind)
{
    switch (kind)
    {
    case stepSetParam:
    {
        const ParamSetRequest p{(uint16_t) r.blockId, (uint16_t) r.paramId, r.value, (uint8_t) (r.paramSetMode & 0xFF)};
        r.pendingTransaction = sendParamSet(&p);
        break;
    }
    case stepSetParams:
        // The element stays in the list until the unit has answered it.
        if (! r.paramChanges.isEmpty())
            r.pendingTransaction = sendParamSet(&r.paramChanges.getReference(0));
        break;
    case stepModifierQueryAllIds:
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
        r.pendingTransaction = sendStepMessage(SYSEX_GET_MODIFIER_INFO, {0x7F, 0x00}, modifierCount);
        break;
    case stepBlockLibInit:
        if (blockLibrary != nullptr)
        {
            blockLibrary->startLibraryRead();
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
                r.progressText = juce::String("Reading Block Library: ") + bar[blockLibrary->entries.size() % 4];
            }
        }
        break;
    default:
        break;
    }
    return StepOutcome::done;
}
