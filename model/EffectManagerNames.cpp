// The texts the user sees for block types, parameters and modifier slots.
#include "midi/BlockTypeTable.h"
#include "model/EffectLayoutManager.h"
#include "model/EffectManager.h"

namespace
{
constexpr int delayTypeParam = 1; // DELAY_TYPE; the catalogue names DELAY_MODEL

// Controls without a set parameter are passed over, so whatever value they hold cannot match by
// accident.
const EditorControl* findControlOf(const juce::OwnedArray<EditorControl>& controls, int paramId)
{
    for (auto* c : controls)
        if (c->parameter.set && (uint16_t) c->parameter.value == (uint16_t) paramId)
            return c;
    return nullptr;
}
} // namespace

// Empties out first, so each early return leaves an empty text. Stale flags are not checked, and
// the text may come from a set marked stale.
void EffectManager::getEffectTypeText(int blockId, int set, juce::String& out) const
{
    out = {};
    if ((uint16_t) blockId == 0)
        return;
    const auto type = lookupBlockType((uint16_t) blockId);
    if (type == 0)
        return;
    const auto typeParam = type == BLOCKTYPE_DELAY ? delayTypeParam : findParamOfType(TypeParamTable, type);
    if (typeParam == -1 || ! EffectValueStore::isValidSet(set))
        return;
    ParamReply reply;
    if (getParameterValue(blockId, typeParam, set, reply))
        out = reply.text;
}

void EffectManager::getParameterName(int blockId, int paramId, EffectLayoutManager* layouts, juce::String& out) const
{
    // The X channel's type picks the variant, whichever channel is shown.
    juce::String typeText;
    getEffectTypeText(blockId, 0, typeText);

    if ((uint16_t) blockId == controllersBlockId)
    {
        // Ids 37 to 52 become Sequencer 1 to 16, and the second range, 55 to 70, continues with 17
        // to 32. Ids 53 and 54 fall through to the layout search. This runs before the null check
        // on layouts, so these names work without any.
        if (paramId >= 37 && paramId <= 52)
        {
            out = juce::String::formatted("Sequencer %d", paramId - 36);
            return;
        }
        if (paramId >= 55 && paramId <= 70)
        {
            out = juce::String::formatted("Sequencer %d", paramId - 38);
            return;
        }
    }

    if (layouts == nullptr)
        return;
    auto* layout = layouts->findLayout(layouts->getBlockType(blockId));
    // Must precede variantFor, whose result is used below without a null check.
    if (layout == nullptr || layout->variants.isEmpty())
        return;

    auto* variant = layout->variantFor(typeText);

    for (auto* page : variant->pages)
    {
        // Pages not meant for the connected firmware are skipped, so the name comes from the first
        // admitted page that has the parameter.
        if (! page->firmwareGate.admits(firmwareMajor, firmwareMinor))
            continue;
        const EditorControl* control = findControlOf(page->pageControls, paramId);
        if (control == nullptr)
            control = findControlOf(page->parameterControls, paramId);
        if (control == nullptr)
            control = findControlOf(page->mixerControls, paramId);
        if (control != nullptr)
        {
            // Control names may contain line breaks, which would split a one-line text.
            out = control->name.replace("\n", " ");
            return;
        }
    }
}

bool EffectManager::describeModifier(int modifierId, EffectLayoutManager* layouts, juce::String& out) const
{
    if (modifierId < baseModifierId || modifierId >= baseModifierId + modifierSlotCount)
        return false;
    const ModifierSlot* slot = nullptr;
    for (auto* s : modifierSlots)
    {
        if (s->modifierId == modifierId)
        {
            slot = s;
            break;
        }
    }
    if (slot == nullptr)
        return false;

    // Pads to two digits: with base 100, id 100 gives 01 and id 115 gives 16.
    const auto number = juce::String::formatted("%0.2d", modifierId - baseModifierId + 1);
    const auto source = slot->entries[0].value;
    // An unused slot still counts as described, so the result is true.
    if (source == 0)
    {
        out = number + " : Not Used";
        return true;
    }

    // Stays empty when the id is not in modifierSources, which is also the case until
    // loadModifierSourceNames has run.
    juce::String sourceName;
    for (auto* s : modifierSources)
    {
        if (s->id == (int32_t) source)
        {
            sourceName = s->name;
            break;
        }
    }
    const auto blockName = lookupCodeText(BlockNames, (uint16_t) slot->blockId);
    juce::String paramName;
    getParameterName((uint16_t) slot->blockId, slot->paramId, layouts, paramName);
    out = number + " : " + sourceName + " : " + blockName + " (" + paramName + ")";
    return true;
}
