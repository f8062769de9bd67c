// CSV exports of a preset's parameters and of the modifier slots.
#include "midi/BlockTypeTable.h"
#include "midi/TextUtils.h"
#include "model/CsvText.h"
#include "model/EffectManager_GammaGen.h"

namespace
{
// Column of each modifier attribute after the four leading columns of a
// preset row; -1 for the attributes that have none (the modifier's own block
// and parameter).
constexpr int attributeColumn[kModifierAttributeCount] = {0, 3, 4, 5, 6, 7, 8, 11, -1, -1, 1, 2, 12, 9, 10};
// Must exceed the highest index in attributeColumn, which is 12. With the four leading columns
// this makes 17 fields, one for each title in the header row. Attribute 7, for example, has column
// 11 and lands in field 4 + 11 = 15, counted from 0, under Damping.
constexpr int modifierColumnCount = 13;

// Success is judged by the error text staying empty after the save. The byte count leaves out the
// terminating zero, so none is written to the file.
bool writeCsv(const juce::String& path, const juce::String& text)
{
    juce::MemoryBlock data(text.toRawUTF8(), text.getNumBytesAsUTF8());
    juce::String error;
    saveDataToFile(error, path, data);
    return error.isEmpty();
}
} // namespace

// Works from the stored values alone and requests nothing. All rows are collected in memory and
// written in one go at the end, so with no usable store the file still gets its header row.
bool EffectManager_GammaGen::exportPresetCsv(EffectLayoutManager* layouts, const juce::String& path)
{
    juce::String text = "Effect Name, Param Label, Param Value (X), Param Value (Y), Modifier Controller, "
                        "Auto-Engage, PC Reset, Min, Max, Start, Mid, End, Slope, Scale, Offset, Damping, "
                        "Off Val\n";

    for (auto* store : valueStores)
    {
        // A block is skipped only when both channels are stale. If one is, the rows are still
        // written and that channel's field stays empty.
        if (store->staleSets[0] != 0 && store->staleSets[1] != 0)
            continue;
        const auto blockId = (uint16_t) store->blockId;
        const auto type = lookupBlockType(blockId);
        const auto typeParam = isBlockIdValid(blockId) ? findParamOfType(TypeParamTable, type) : -1;
        const auto bypassParam = blockId != 0 ? findParamOfType(BypassParamTable, type) : -1;
        const auto globalMixParam = getGlobalMixParamId(blockId);
        const auto name = lookupCodeText(BlockNames, blockId);

        // Parameter ids are counted up to the number of stored X values.
        const auto count = (int) store->valueSets[0].size();
        for (int p = 0; p < count; ++p)
        {
            juce::String label;
            if (p == typeParam)
                label = "Effect Type";
            else if (p == bypassParam)
                label = "Bypassed";
            else if (p == globalMixParam)
                label = "Global Mix";
            else
                getParameterName(blockId, p, layouts, label);
            // getParameterName leaves the label empty when no page names the parameter, and such a
            // parameter gets no row.
            if (label.isEmpty())
                continue;

            juce::StringArray fields{name, label, juce::String(), juce::String()};
            for (int set = 0; set < 2; ++set)
            {
                ParamReply reply;
                if (store->staleSets[set] == 0 && store->getValue(p, set, reply))
                    fields.set(2 + set, reply.text);
            }

            juce::StringArray modifier;
            for (int i = 0; i < modifierColumnCount; ++i)
                modifier.add(juce::String());
            // Slots refer to a block's bypass-mode parameter as 255, so its real id has to be
            // translated before the slots are searched.
            const int key = getBypassModeParamId(blockId, (int16_t) p) ? 255 : p;
            for (auto* slot : modifierSlots)
            {
                if ((uint16_t) slot->blockId != blockId || (uint16_t) slot->paramId != (uint16_t) key)
                    continue;
                if (slot->blockId != 0)
                {
                    for (auto& entry : slot->entries)
                    {
                        // Keeps the index into attributeColumn within its 15 entries.
                        if (entry.attribute < 0 || entry.attribute >= kModifierAttributeCount)
                            continue;
                        const auto column = attributeColumn[entry.attribute];
                        if (column >= 0)
                            modifier.set(column, entry.text);
                    }
                }
                // The first slot that matches supplies the modifier columns, and later ones are
                // not looked at.
                break;
            }
            // Added even when no slot matched, as 13 empty fields, so that every row has the same
            // number of columns.
            fields.addArray(modifier);
            text << csvLine(fields);
        }
    }
    return writeCsv(path, text);
}

// Writes a row for each entry of each slot, free slots included: 16 slots of 15 entries give 240
// rows below the header. Slot numbers start at 1, so id 103 with base 100 is written as 4, and
// values are in hex, so 255 appears as ff.
bool EffectManager::dumpModifiersCsv(const juce::String& path)
{
    juce::String text = "Modifier Id, Effect Id, Parameter Id, Modifier Param, Modifier Value, Modifier String\n";
    for (auto* slot : modifierSlots)
    {
        const auto number = juce::String(slot->modifierId - baseModifierId + 1);
        for (auto& entry : slot->entries)
        {
            const auto blockName =
                entry.blockId != 0 ? lookupCodeText(BlockNames, (uint16_t) entry.blockId) : juce::String();
            text << csvLine({number, blockName, juce::String((uint16_t) entry.paramId),
                             lookupCodeText(ModifierAttributeNames, entry.attribute),
                             juce::String::toHexString((int) entry.value), entry.text});
        }
    }
    return writeCsv(path, text);
}
