#pragma once

#include "librarian/PresetBankImage.h"
#include "midi/PresetTranslator.h"

// A location edited through the working copy's own operations, as the view
// edits it: a copy or an import carries the name its dump holds unless one
// is given.
inline void editSlot(PresetBankImage& bank, int location, int32_t flags, const juce::String& name,
                     const juce::MemoryBlock& dump, uint8_t model)
{
    if ((flags & PresetBankSlot::cleared) != 0)
    {
        bank.apply(PresetBankEvent::Clear{location});
        return;
    }
    auto given = name;
    PresetTranslator content;
    if (name.isEmpty() && ! dump.isEmpty() && content.readSysEx(dump, model))
    {
        const auto& image = content.getSourceImage();
        PresetTranslator::getPresetName((const uint8_t*) image.getData(), image.getSize(), model, given);
        given = given.trim();
    }
    if ((flags & PresetBankSlot::contentReplaced) != 0)
        bank.apply(PresetBankEvent::Place{{{location, given, dump}}});
    if ((flags & PresetBankSlot::nameChanged) != 0)
        bank.apply(PresetBankEvent::Rename{location, given});
}
