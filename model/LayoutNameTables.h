#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class EffectLayoutManager;

// {name, number} rows of the block-layout file's vocabulary, ended by a row
// whose name is null. Searched front to back, names compared exactly.
struct LayoutNameRow
{
    const char* name;
    int32_t id;
};

extern const LayoutNameRow layoutFamilyNames[];    // family name -> block type
extern const LayoutNameRow layoutEffectIdNames[];  // ID_ name -> block id
extern const LayoutNameRow pageLayoutNames[];      // page layout name -> layout id
extern const LayoutNameRow controlTypeNames[];     // control type attribute -> widget kind
extern const LayoutNameRow labelStyleNames[];      // labelStyle attribute -> style
extern const LayoutNameRow looperControlNumbers[]; // looper controller symbol -> MIDI CC

// The id of the first row named exactly name; false when there is none.
bool findLayoutName(const LayoutNameRow* table, const juce::String& name, int32_t& id);

// Appends the family, effect-id and page-layout rows to the manager's tables,
// as the application does before loading the layout file.
void appendLayoutNameTables(EffectLayoutManager& manager);
