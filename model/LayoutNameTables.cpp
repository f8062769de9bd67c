/*
 * Holds the fixed vocabulary of the layout file as name and number rows, and offers two ways to
 * use it. findLayoutName searches one table directly, while appendLayoutNameTables copies three of
 * them into the lists of an EffectLayoutManager. Both walk a table until the row with the null
 * name, so each table must keep that row last.
 */
#include "model/LayoutNameTables.h"

#include "model/EffectLayoutManager.h"

// The numbers are the block types that parameterSymbolTables is keyed by, so the two must change
// together. Global, ConfigTab and ModifierDlg use values at the top of the 16-bit range, away from
// the small numbers of the other families.
const LayoutNameRow layoutFamilyNames[] = {
    {"Global", 0xFFFE},    {"Compressor", 2},       {"GraphicEQ", 3}, {"ParametricEQ", 4}, {"Reverb", 7},
    {"Delay", 8},          {"MultiDelay", 9},       {"Chorus", 10},   {"Flanger", 11},     {"Rotary", 12},
    {"Phaser", 13},        {"GateExpander", 29},    {"Wah", 14},      {"Formant", 15},     {"PanTrem", 16},
    {"Pitch", 17},         {"Filter", 18},          {"Drive", 19},    {"Enhancer", 20},    {"Synth", 25},
    {"MegaTap", 27},       {"RingMod", 30},         {"VolPan", 34},   {"MIDI", 40},        {"Relay 1", 41},
    {"Relay 2", 42},       {"NoiseGate", 35},       {"Output", 36},   {"Looper", 38},      {"Controllers", 37},
    {"ConfigTab", 0xFFFD}, {"ModifierDlg", 0xFFFF}, {nullptr, 0},
};

const LayoutNameRow layoutEffectIdNames[] = {
    {"ID_GLOBAL", 1},     {"ID_COMP1", 100},     {"ID_COMP2", 101},    {"ID_GATE1", 150},      {"ID_GRAPHEQ1", 102},
    {"ID_GRAPHEQ2", 103}, {"ID_ENHANCER1", 135}, {"ID_PARAEQ1", 104},  {"ID_PARAEQ2", 105},    {"ID_REVERB1", 110},
    {"ID_REVERB2", 111},  {"ID_DELAY1", 112},    {"ID_DELAY2", 113},   {"ID_MULTITAP1", 114},  {"ID_CHORUS1", 116},
    {"ID_CHORUS2", 117},  {"ID_FLANGER1", 118},  {"ID_FLANGER2", 119}, {"ID_ROTARY1", 120},    {"ID_PHASER1", 122},
    {"ID_PHASER2", 123},  {"ID_WAH1", 124},      {"ID_WAH2", 125},     {"ID_FORMANT1", 126},   {"ID_VOLUME1", 127},
    {"ID_TREMOLO1", 128}, {"ID_PITCH1", 130},    {"ID_FILTER1", 131},  {"ID_FILTER2", 132},    {"ID_FUZZ1", 133},
    {"ID_FUZZ2", 134},    {"ID_SYNTH1", 144},    {"ID_MEGATAP1", 147}, {"ID_RINGMOD1", 152},   {"ID_LOOPER1", 169},
    {"ID_MIDI1", 171},    {"ID_MIDI2", 172},     {"ID_RELAY1", 174},   {"ID_RELAY2", 175},     {"ID_NOISEGATE1", 139},
    {"ID_OUT1", 140},     {"ID_OUT2", 173},      {"ID_CONTROL", 141},  {"ID_LAYOUT_CFG", 207}, {nullptr, 0},
};

// Ids do not follow row order: CONTROLLERS_SCENE_LAYOUT is 29 yet stands before CHORUS_LAYOUT with
// 9. Rows can move freely, but a changed id breaks the match with PageLayout::layoutId.
const LayoutNameRow pageLayoutNames[] = {
    {"AMP_LAYOUT_BASIC", 1},
    {"AMP_LAYOUT_MONITOR_MIXER", 2},
    {"TMA_LAYOUT_MONITOR_MIXER", 3},
    {"CAB_LAYOUT", 4},
    {"CAB2_LAYOUT", 5},
    {"CONTROLLERS_SEQUENCER_LAYOUT", 6},
    {"CONTROLLERS_ADSR_LAYOUT", 7},
    {"CONTROLLERS_EXTERNAL_LAYOUT", 8},
    {"CONTROLLERS_SCENE_LAYOUT", 29},
    {"CONTROLLERS_GENERIC_LAYOUT", 30},
    {"CONTROLLERS_MODIFIERS_LAYOUT", 31},
    {"CHORUS_LAYOUT", 9},
    {"DRIVE_LAYOUT", 10},
    {"GENERIC_EFFECT_LAYOUT", 11},
    {"GENERIC_EFFECT_LAYOUT_TIGHT", 12},
    {"GENERIC_EFFECT_LAYOUT_SUPERTIGHT", 13},
    {"GENERIC_EFFECT_LAYOUT_MONITOR", 14},
    {"GENERIC_EFFECT_LAYOUT_MONITOR_MIXER", 15},
    {"GENERIC_EFFECT_LAYOUT_MIXER", 16},
    {"GENERIC_EFFECT_LAYOUT_MIXER_2COL", 17},
    {"GENERIC_WITH_HELP_LAYOUT", 18},
    {"GRAPHIC_EQ_LAYOUT", 19},
    {"MULTICOMP_EFFECT_LAYOUT", 20},
    {"PEQ_LAYOUT_MONITOR_MIXER", 21},
    {"QUADCHO_EFFECT_LAYOUT", 22},
    {"RESO_LAYOUT", 23},
    {"VOCODER_WIDE_LAYOUT", 24},
    {"VOCODER_TIGHT_LAYOUT", 25},
    {"DELAY_REVERB_EQ", 26},
    {"MODIFIER_DIALOG", 27},
    {"AMP_LAYOUT_EQ", 28},
    {"LARGE_TAB_LAYOUT", 32},
    {nullptr, 0},
};

const LayoutNameRow controlTypeNames[] = {
    {"spacer", 1},
    {"knob", 2},
    {"toggle", 3},
    {"toggleSingleLine", 4},
    {"reversetoggle", 5},
    {"pushButton", 6},
    {"slider", 7},
    {"dropdown", 8},
    {"dropdownsmall", 9},
    {"dropdownlarge", 10},
    {"dropdownhuge", 11},
    {"meter", 12},
    {"labelReadOnly", 13},
    {"sequencer_slider", 14},
    {"sequencer_readout", 15},
    {"vertical_divider", 16},
    {"relaySwitch", 17},
    {"configSwitch", 18},
    {"configLabel", 19},
    {"fxLoopGraphic", 20},
    {"fxConfigGraphic", 21},
    {nullptr, 0},
};

// labelNone is a real entry with id 0, so only the bool result of findLayoutName tells it from an
// unknown name.
const LayoutNameRow labelStyleNames[] = {
    {"labelNone", 0},           {"labelAbove", 1}, {"labelBelowStd", 2},
    {"labelBelowNoSpacing", 3}, {"labelLeft", 4},  {nullptr, 0},
};

// These are not parameter ids: LOOPER_RECORD is 28 here but 16 in looperSymbols.
const LayoutNameRow looperControlNumbers[] = {
    {"LOOPER_RECORD", 28}, {"LOOPER_PLAY", 29},    {"LOOPER_ONCE", 30},       {"LOOPER_DUB", 31},
    {"LOOPER_UNDO", 121},  {"LOOPER_REVERSE", 32}, {"LOOPER_HALFSPEED", 120}, {nullptr, 0},
};

// On a miss id keeps the caller's value, so a default can be set before the call. A null table
// counts as a miss.
bool findLayoutName(const LayoutNameRow* table, const juce::String& name, int32_t& id)
{
    for (auto* row = table; row != nullptr && row->name != nullptr; ++row)
    {
        if (name == row->name)
        {
            id = row->id;
            return true;
        }
    }
    return false;
}

namespace
{
void appendRows(juce::Array<LayoutSymbol>& table, const LayoutNameRow* rows)
{
    // The end row is not copied, since the array knows its own size. Unlike findLayoutName, this
    // loop needs a non-null table.
    for (auto* row = rows; row->name != nullptr; ++row)
        table.add({juce::String(row->name), row->id});
}
} // namespace

// Nothing is cleared first, so a second call on the same manager would add each row again.
void appendLayoutNameTables(EffectLayoutManager& manager)
{
    appendRows(manager.familyTable, layoutFamilyNames);
    appendRows(manager.effectIdTable, layoutEffectIdNames);
    appendRows(manager.pageLayoutTable, pageLayoutNames);
}
