/*
 * Gives each picture set the numeric ids of the blocks it stands for, by looking its name up in a
 * fixed family table. The sets must already be loaded and named when assignBlockIds runs, since it
 * only walks the existing ones.
 */
#include "model/Kr5ImageDepot.h"

#include <initializer_list>

namespace
{
// The id list is a view of an array, which lives as long as the table because both are initialised
// at namespace scope.
struct FamilyIds
{
    const char* name;
    std::initializer_list<uint16_t> ids;
};

// Names as the skin's BlockIcon elements spell them.
const FamilyIds familyIds[] = {
    {"Chorus", {116, 117}},       {"Compressor", {100, 101}},  {"Delay", {112, 113}},   {"Drive", {133, 134}},
    {"Enhancer", {135}},          {"Filter", {131, 132}},      {"Flanger", {118, 119}}, {"Formant", {126}},
    {"GateExpander", {150}},      {"GraphicEQ", {102, 103}},   {"MegaTap", {147}},      {"MultiDelay", {114}},
    {"ParametricEQ", {104, 105}}, {"Phaser", {122, 123}},      {"Pitch", {130}},        {"Reverb", {110, 111}},
    {"RingMod", {152}},           {"Rotary", {120}},           {"Synth", {144}},        {"VolPan", {127}},
    {"PanTrem", {128}},           {"Wah", {124, 125}},         {"Looper", {169}},       {"Noisegate", {139}},
    {"Output", {140, 173}},       {"Midi", {171, 172}},        {"Relay1", {174}},       {"Relay2", {175}},
    {"Controllers", {141}},       {"Scene 1", {184}},          {"Scene 2", {185}},      {"Scene 3", {186}},
    {"Scene 4", {187}},           {"Scene 5", {188}},          {"Scene 6", {189}},      {"Scene 7", {190}},
    {"Scene 8", {191}},           {"Scene 1/2 Toggle", {202}}, {"Preset 1", {192}},     {"Preset 2", {193}},
    {"Preset 3", {194}},          {"Preset 4", {195}},         {"Preset 5", {196}},     {"Preset 6", {197}},
    {"Preset 7", {198}},          {"Preset 8", {199}},         {"Bank Up", {200}},      {"Bank Down", {201}},
    {"Ctrl Switch 1", {204}},     {"Ctrl Switch 2", {205}},
};
} // namespace

JUCE_IMPLEMENT_SINGLETON(Kr5ImageDepot)

Kr5ImageDepot::~Kr5ImageDepot()
{
    clearSingletonInstance();
}

void Kr5ImageDepot::assignBlockIds()
{
    for (auto* set : imageSets)
    {
        for (auto& family : familyIds)
        {
            // The whole name has to match, spaces included: "Relay1" is a row here, "Relay 1" is
            // not. A set without a row gets no ids.
            if (set->name != family.name)
                continue;
            for (auto id : family.ids)
                set->blockIds.add(id);
            // Family names are unique in the table, so no later row could match.
            break;
        }
    }
}
