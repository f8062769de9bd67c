/*
 * Captures a scene of the current preset as packed words and values, and carries out the scene
 * steps of a request. Steps that talk to the unit leave a transaction on the request, which the
 * executor settles before it moves on; the others only change state held by the request or the
 * manager. A scene swap passes its data through two manager-owned clipboards, so their copy steps
 * have to run before the steps that read them.
 */
#include "requests/PresetManager.h"

#include "midi/TextUtils.h"
#include "model/Kr5EffectManager.h"

namespace
{
constexpr int16_t bypassParam = 255;
constexpr uint32_t xBit = 1u << 25;

uint16_t blockOfWord(int32_t word)
{
    return (uint16_t) (word & 0xFFFF);
}

uint16_t highHalfOfWord(int32_t word)
{
    return (uint16_t) ((uint32_t) word >> 16);
}
} // namespace

// Resets the snapshot first, so when no preset number can be had the caller gets a reset one, not
// leftovers.
void PresetManager::copySceneToClipboard(SceneSnapshot& out)
{
    PresetStateMachine::resetPresetSummary(out);
    int16_t number = 0, scene = 0;
    if (! getPresetNumber(number, scene))
        return;
    out.scene = scene;

    for (const auto word : statusWords)
    {
        // The block id is the low byte; a word with id 0 adds nothing to either list.
        const auto id = (uint16_t) (word & 0xFF);
        if (id == 0)
            continue;
        // Stored inverted, as the value the paste step sends for the bypass parameter: block 106
        // not engaged gives 0x0001006A.
        const int32_t bypassed = isEffectEngaged(id, nullptr) ? 0 : 1;
        out.bypassWords.add((bypassed << 16) | id);
        // Status word 0x0200006A has bit 25 set and becomes 0x0001006A.
        out.xyWords.add((int32_t) (((word & xBit) != 0 ? 1u : 0u) << 16) | id);
    }

    if (effects == nullptr)
        return;
    // Scenes 1 to 7 shift the parameter id, so offset 10 in scene 3 reads parameter 13; other
    // numbers read the unshifted one.
    const int s = scene >= 1 && scene <= 7 ? scene : 0;
    auto readSlot = [this](SceneSnapshot::Slot& slot, uint16_t block, int paramId, bool withNumber)
    {
        const auto* store = effects->findValueStore(block);
        ParamReply value;
        // A value that can't be read leaves its slot as the reset made it.
        if (store == nullptr || ! store->getValue(paramId, getValueSetOf(block), value))
            return;
        slot.valid = true;
        slot.value = value.value;
        if (withNumber)
            slot.number = (float) parseDecimal(value.text, 0.0);
    };
    for (const auto& p : sceneSlotParams)
        readSlot(out.slots[p.slot], p.blockId, p.paramOffset + s, p.readsNumber);
}

PresetManager::StepOutcome PresetManager::runSceneStep(PresetStateMachine& r, int32_t kind)
{
    SysExTransaction* t = nullptr;
    switch (kind)
    {
    case stepSceneSetXy:
        // The same switch in every scene of the loop: the word stays.
        if (! r.xyWords.isEmpty())
        {
            // Unpacks block, then one byte each for the other two fields: 0x0101006A gives {0x6A,
            // 1, 1}.
            const auto w = (uint32_t) r.xyWords.getFirst();
            xyRecord = {(uint16_t) (w & 0xFFFF), (uint8_t) ((w >> 16) & 0xFF), (uint8_t) (w >> 24)};
            t = sendXY(&xyRecord);
        }
        break;
    case stepSceneChange:
        t = sendSetScene(r.scene);
        break;
    case stepSceneGetParameters:
        collectSceneParams((uint16_t) currentScene, nullptr, r.paramChanges);
        break;
    case stepSceneSetParameters:
        collectSceneParams((uint16_t) currentScene, &r.sceneSnapshot, r.paramChanges);
        break;
    case stepScenePasteXy:
        // The word leaves the snapshot once the unit has taken it.
        if (! r.sceneSnapshot.xyWords.isEmpty())
        {
            const int32_t w = r.sceneSnapshot.xyWords.getFirst();
            // The captured bit is flipped for sending: 0x0001006A goes out as {0x6A, 0, 1}.
            xyRecord = {blockOfWord(w), (uint8_t) ((highHalfOfWord(w) & 1) ^ 1), 1};
            t = sendXY(&xyRecord);
        }
        break;
    case stepScenePasteBypass:
        if (! r.sceneSnapshot.bypassWords.isEmpty())
        {
            const int32_t w = r.sceneSnapshot.bypassWords.getFirst();
            const ParamSetRequest p{blockOfWord(w), (uint16_t) bypassParam, highHalfOfWord(w), 1};
            t = sendParamSet(&p);
        }
        break;
    case stepScenePasteRepeat:
        repeatScenePaste(r);
        break;
    case stepScenePasteReturn:
        t = sendSetScene(r.sceneSnapshot.returnScene);
        break;
    case stepSceneSwapCopyIntoClipboardA:
        copySceneToClipboard(swapClipboardA);
        // Set after the copy, which resets the clipboard; the change-to-destination step reads it
        // back.
        swapClipboardA.nextScene = swapTargetScene;
        break;
    case stepSceneSwapCopyIntoClipboardB:
        copySceneToClipboard(swapClipboardB);
        break;
    case stepSceneSwapSetDataClipboarda:
        // A full copy, so words consumed during the paste don't drain the clipboard.
        r.sceneSnapshot = swapClipboardA;
        break;
    case stepSceneSwapSetDataClipboardb:
        r.sceneSnapshot = swapClipboardB;
        break;
    case stepSceneSwapChangeToDestination:
        // Only picks the scene; a scene change step has to send it.
        r.scene = swapClipboardA.nextScene;
        break;
    case stepSceneSwapChangeToSource:
        r.scene = (int16_t) swapClipboardA.scene;
        break;
    default:
        break;
    }
    // Null when nothing was sent, which lets the executor advance at once.
    r.pendingTransaction = t;
    return StepOutcome::done;
}

void PresetManager::repeatScenePaste(PresetStateMachine& r)
{
    // Read before the assignment below overwrites it. With 2 here, both the next pass and the
    // target scene become 3, and the word lists are full again.
    const int16_t pass = r.sceneSnapshot.nextScene;
    // Every pass pastes the same data; the return scene comes from the clipboard.
    r.sceneSnapshot = sceneClipboard;
    r.sceneSnapshot.nextScene = (int16_t) (pass + 1);
    r.scene = (int16_t) (pass + 1);
}
