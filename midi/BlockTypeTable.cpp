/*
 * Answers questions about block ids and types from constant tables. A lookup by id goes through
 * lookupBlockType, which finds the id's row and turns ids this unit lacks into Empty; the type it
 * gives then keys the role tables, searched by findParamOfType for one parameter or by hasParamRow
 * for a pair. The exported tables end in a row with code -1 that stops these walks, so losing it
 * would send them past the array. The tables are never written, and results leave by return value
 * or through the caller's out argument.
 */
#include "midi/BlockTypeTable.h"

#include <iterator>

// Each id has a single row, so the order does not matter to a lookup by id. It does matter to
// walks by type: getFirstBlockIdOfType takes the first row of a type and collectBlockIdsOfType
// keeps this order, so the two output mixers come out as 140, 173.
const BlockTypeRow BlockTypeTable[] = {
    {BLOCKTYPE_GLOBAL_FOOTSWITCH, 1},
    {BLOCKTYPE_COMPRESSOR, 100},
    {BLOCKTYPE_COMPRESSOR, 101},
    {BLOCKTYPE_GRAPHIC_EQ, 102},
    {BLOCKTYPE_GRAPHIC_EQ, 103},
    {BLOCKTYPE_GRAPHIC_EQ, 160},
    {BLOCKTYPE_GRAPHIC_EQ, 161},
    {BLOCKTYPE_PARAMETRIC_EQ, 104},
    {BLOCKTYPE_PARAMETRIC_EQ, 105},
    {BLOCKTYPE_PARAMETRIC_EQ, 162},
    {BLOCKTYPE_PARAMETRIC_EQ, 163},
    {BLOCKTYPE_AMP, 106},
    {BLOCKTYPE_AMP, 107},
    {BLOCKTYPE_CAB, 108},
    {BLOCKTYPE_CAB, 109},
    {BLOCKTYPE_REVERB, 110},
    {BLOCKTYPE_REVERB, 111},
    {BLOCKTYPE_DELAY, 112},
    {BLOCKTYPE_DELAY, 113},
    {BLOCKTYPE_MULTI_DELAY, 114},
    {BLOCKTYPE_MULTI_DELAY, 115},
    {BLOCKTYPE_CHORUS, 116},
    {BLOCKTYPE_CHORUS, 117},
    {BLOCKTYPE_FLANGER, 118},
    {BLOCKTYPE_FLANGER, 119},
    {BLOCKTYPE_ROTARY, 120},
    {BLOCKTYPE_ROTARY, 121},
    {BLOCKTYPE_PHASER, 122},
    {BLOCKTYPE_PHASER, 123},
    {BLOCKTYPE_WAH, 124},
    {BLOCKTYPE_WAH, 125},
    {BLOCKTYPE_FORMANT, 126},
    {BLOCKTYPE_VOLUME_PAN, 127},
    {BLOCKTYPE_VOLUME_PAN, 166},
    {BLOCKTYPE_VOLUME_PAN, 167},
    {BLOCKTYPE_VOLUME_PAN, 168},
    {BLOCKTYPE_TREMOLO_PANNER, 128},
    {BLOCKTYPE_TREMOLO_PANNER, 129},
    {BLOCKTYPE_PITCH, 130},
    {BLOCKTYPE_PITCH, 153},
    {BLOCKTYPE_FILTER, 131},
    {BLOCKTYPE_FILTER, 132},
    {BLOCKTYPE_FILTER, 164},
    {BLOCKTYPE_FILTER, 165},
    {BLOCKTYPE_DRIVE, 133},
    {BLOCKTYPE_DRIVE, 134},
    {BLOCKTYPE_ENHANCER, 135},
    {BLOCKTYPE_FX_LOOP, 136},
    {BLOCKTYPE_MIXER, 137},
    {BLOCKTYPE_MIXER, 138},
    {BLOCKTYPE_INPUT_NOISEGATE, 139},
    {BLOCKTYPE_OUTPUT_MIXER, 140},
    {BLOCKTYPE_OUTPUT_MIXER, 173},
    {BLOCKTYPE_CONTROLLERS, 141},
    {BLOCKTYPE_FEEDBACK_SEND, 142},
    {BLOCKTYPE_FEEDBACK_RETURN, 143},
    {BLOCKTYPE_SYNTH, 144},
    {BLOCKTYPE_SYNTH, 145},
    {BLOCKTYPE_VOCODER, 146},
    {BLOCKTYPE_MEGATAP_DELAY, 147},
    {BLOCKTYPE_CROSSOVER, 148},
    {BLOCKTYPE_CROSSOVER, 149},
    {BLOCKTYPE_GATE_EXPANDER, 150},
    {BLOCKTYPE_GATE_EXPANDER, 151},
    {BLOCKTYPE_RING_MODULATOR, 152},
    {BLOCKTYPE_MULTIBAND_COMPRESSOR, 154},
    {BLOCKTYPE_MULTIBAND_COMPRESSOR, 155},
    {BLOCKTYPE_QUAD_CHORUS, 156},
    {BLOCKTYPE_QUAD_CHORUS, 157},
    {BLOCKTYPE_RESONATOR, 158},
    {BLOCKTYPE_RESONATOR, 159},
    {BLOCKTYPE_LOOPER, 169},
    {BLOCKTYPE_TONE_MATCH, 170},
    {BLOCKTYPE_MIDI, 171},
    {BLOCKTYPE_MIDI, 172},
    {BLOCKTYPE_RELAY_1, 174},
    {BLOCKTYPE_RELAY_2, 175},
    {BLOCKTYPE_LAYOUT, 207},
    {BLOCKTYPE_LOOPER_CONTROL, 176},
    {BLOCKTYPE_LOOPER_CONTROL, 177},
    {BLOCKTYPE_LOOPER_CONTROL, 178},
    {BLOCKTYPE_LOOPER_CONTROL, 179},
    {BLOCKTYPE_LOOPER_CONTROL, 180},
    {BLOCKTYPE_LOOPER_CONTROL, 181},
    {BLOCKTYPE_LOOPER_CONTROL, 182},
    {BLOCKTYPE_LOOPER_CONTROL, 183},
    {BLOCKTYPE_SCENE, 184},
    {BLOCKTYPE_SCENE, 185},
    {BLOCKTYPE_SCENE, 186},
    {BLOCKTYPE_SCENE, 187},
    {BLOCKTYPE_SCENE, 188},
    {BLOCKTYPE_SCENE, 189},
    {BLOCKTYPE_SCENE, 190},
    {BLOCKTYPE_SCENE, 191},
    {BLOCKTYPE_SCENE, 202},
    {BLOCKTYPE_PRESET_BANK, 192},
    {BLOCKTYPE_PRESET_BANK, 193},
    {BLOCKTYPE_PRESET_BANK, 194},
    {BLOCKTYPE_PRESET_BANK, 195},
    {BLOCKTYPE_PRESET_BANK, 196},
    {BLOCKTYPE_PRESET_BANK, 197},
    {BLOCKTYPE_PRESET_BANK, 198},
    {BLOCKTYPE_PRESET_BANK, 199},
    {BLOCKTYPE_PRESET_BANK, 200},
    {BLOCKTYPE_PRESET_BANK, 201},
    {BLOCKTYPE_BLOCK_XY, 203},
    {BLOCKTYPE_CONTROL_SWITCH, 204},
    {BLOCKTYPE_CONTROL_SWITCH, 205},
    {-1, -1},
};
// Users of the header see an array of unknown size and cannot take its length, so this ties the
// constant they use to the real rows. The constant leaves out the terminator, hence the + 1.
static_assert(std::size(BlockTypeTable) == numBlockTypeTableRows + 1);

// Scene stands before Preset/Bank on purpose: walks in table order rely on it.
const CodeTextRow BlockTypeNames[] = {
    {0, "Empty"},
    {1, "Shunt"},
    {2, "Compressor"},
    {3, "Graphic EQ"},
    {4, "Parametric EQ"},
    {5, "Amp"},
    {6, "Cab"},
    {7, "Reverb"},
    {8, "Delay"},
    {9, "Multi-Delay"},
    {10, "Chorus"},
    {11, "Flanger"},
    {12, "Rotary"},
    {13, "Phaser"},
    {14, "Wah"},
    {15, "Formant"},
    {16, "Tremolo/Panner"},
    {17, "Pitch"},
    {18, "Filter"},
    {19, "Drive"},
    {20, "Enhancer"},
    {21, "FX Loop"},
    {22, "Mixer"},
    {23, "Feedback Send"},
    {24, "Feedback Return"},
    {25, "Synth"},
    {26, "Vocoder"},
    {27, "Megatap Delay"},
    {28, "Crossover"},
    {29, "Gate/Expander"},
    {30, "Ring Modulator"},
    {31, "Multiband Compressor"},
    {32, "Quad Chorus"},
    {33, "Resonator"},
    {34, "Volume/Pan"},
    {35, "Input Noisegate"},
    {36, "Output Mixer"},
    {37, "Controllers"},
    {38, "Looper"},
    {39, "Tone Match"},
    {40, "MIDI"},
    {41, "Relay 1"},
    {42, "Relay 2"},
    {43, "Looper Control"},
    {45, "Scene"},
    {44, "Preset/Bank"},
    {46, "Block X/Y"},
    {47, "Control Switch"},
    {-1, nullptr},
};
// Codes 0 to 47 appear once each, but the row index is not the code throughout: index 44 holds
// code 45. Search by code instead of indexing.
static_assert(std::size(BlockTypeNames) == 48 + 1);

// Output [Post] stays right after Output [Pre] on purpose: walks in table order
// keep the two outputs together.
const CodeTextRow BlockNames[] = {
    {100, "Compressor 1"},   {101, "Compressor 2"},     {102, "Graphic EQ 1"},
    {103, "Graphic EQ 2"},   {104, "Parametric EQ 1"},  {105, "Parametric EQ 2"},
    {110, "Reverb 1"},       {111, "Reverb 2"},         {112, "Delay 1"},
    {113, "Delay 2"},        {114, "Multi-Delay"},      {116, "Chorus 1"},
    {117, "Chorus 2"},       {118, "Flanger 1"},        {119, "Flanger 2"},
    {120, "Rotary"},         {122, "Phaser 1"},         {123, "Phaser 2"},
    {124, "Wahwah 1"},       {125, "Wahwah 2"},         {126, "Formant"},
    {127, "Volume/Pan"},     {128, "Tremolo/Panner"},   {130, "Pitch"},
    {131, "Filter 1"},       {132, "Filter 2"},         {133, "Drive 1"},
    {134, "Drive 2"},        {135, "Enhancer"},         {139, "Input Noise Gate"},
    {140, "Output [Pre]"},   {173, "Output [Post]"},    {141, "Controllers"},
    {144, "Synth"},          {147, "Megatap Delay"},    {150, "Gate/Expander"},
    {152, "Ring Modulator"}, {169, "Looper"},           {171, "MIDI 1"},
    {172, "MIDI 2"},         {174, "Relay 1"},          {175, "Relay 2"},
    {176, "Looper Record"},  {177, "Looper Play"},      {178, "Looper Once"},
    {179, "Looper Dub"},     {180, "Looper Undo"},      {181, "Looper Half"},
    {182, "Looper Reverse"}, {183, "Looper Control"},   {184, "Scene 1"},
    {185, "Scene 2"},        {186, "Scene 3"},          {187, "Scene 4"},
    {188, "Scene 5"},        {189, "Scene 6"},          {190, "Scene 7"},
    {191, "Scene 8"},        {192, "Preset 1"},         {193, "Preset 2"},
    {194, "Preset 3"},       {195, "Preset 4"},         {196, "Preset 5"},
    {197, "Preset 6"},       {198, "Preset 7"},         {199, "Preset 8"},
    {200, "Bank Up"},        {201, "Bank Down"},        {202, "Scene 1/2 Toggle"},
    {203, "AMP X/Y Toggle"}, {204, "Control Switch 1"}, {205, "Control Switch 2"},
    {-1, nullptr},
};
// The names cover the ids that lookupBlockType gives a type other than Empty, apart from 1 and
// 207. That includes 176 to 183 and 203, which isBlockIdValid refuses.
static_assert(std::size(BlockNames) == 72 + 1);

// Each type has one row at most, so findParamOfType has a single answer. Parameter 0 is a real id
// here, for example for reverb, so a result must be tested against -1 and not against 0.
const BlockParamRow TypeParamTable[] = {
    {BLOCKTYPE_COMPRESSOR, 12},     // COMP_TYPE
    {BLOCKTYPE_REVERB, 0},          // REVERB_TYPE
    {BLOCKTYPE_DELAY, 0},           // DELAY_MODEL
    {BLOCKTYPE_MULTI_DELAY, 35},    // MULTITAP_TYPE
    {BLOCKTYPE_CHORUS, 0},          // CHORUS_TYPE
    {BLOCKTYPE_FLANGER, 0},         // FLANGER_TYPE
    {BLOCKTYPE_PHASER, 0},          // PHASER_TYPE
    {BLOCKTYPE_TREMOLO_PANNER, 0},  // TREMOLO_TYPE
    {BLOCKTYPE_PITCH, 0},           // PITCH_TYPE
    {BLOCKTYPE_DRIVE, 0},           // FUZZ_TYPE
    {BLOCKTYPE_ENHANCER, 6},        // ENHANCER_TYPE
    {BLOCKTYPE_WAH, 0},             // WAH_TYPE
    {BLOCKTYPE_GRAPHIC_EQ, 15},     // GEQ_TYPE
    {BLOCKTYPE_INPUT_NOISEGATE, 7}, // NOISEGATE_TYPE
    {-1, -1},
};
// A row added or dropped must be matched by the number here; the + 1 is the terminator.
static_assert(std::size(TypeParamTable) == 14 + 1);

// Read by getBypassModeParamId. The enhancer has no row, so no parameter of block 135 passes as a
// bypass mode, although BypassParamTable does list that type.
const BlockParamRow BypassModeParamTable[] = {
    {BLOCKTYPE_COMPRESSOR, 14},    // COMP_BYPASSMODE
    {BLOCKTYPE_REVERB, 16},        // REVERB_BYPASSMODE
    {BLOCKTYPE_DELAY, 20},         // DELAY_BYPASSMODE
    {BLOCKTYPE_CHORUS, 13},        // CHORUS_BYPASSMODE
    {BLOCKTYPE_FLANGER, 14},       // FLANGER_BYPASSMODE
    {BLOCKTYPE_PHASER, 14},        // PHASER_BYPASSMODE
    {BLOCKTYPE_TREMOLO_PANNER, 9}, // TREMOLO_BYPASSMODE
    {BLOCKTYPE_PITCH, 26},         // PITCH_BYPASSMODE
    {BLOCKTYPE_DRIVE, 5},          // FUZZ_BYPASSMODE
    {BLOCKTYPE_WAH, 8},            // WAH_BYPASSMODE
    {BLOCKTYPE_GRAPHIC_EQ, 13},    // GEQ_BYPASSMODE
    {BLOCKTYPE_PARAMETRIC_EQ, 21}, // PEQ_BYPASSMODE
    {BLOCKTYPE_OUTPUT_MIXER, 10},  // OUTPUT_BYPASSMODE
    {BLOCKTYPE_FILTER, 6},         // FILTER_BYPASSMODE
    {BLOCKTYPE_LOOPER, 3},         // LOOPER_BYPASSMODE
    {BLOCKTYPE_MULTI_DELAY, 31},   // MULTITAP_BYPASSMODE
    {BLOCKTYPE_MEGATAP_DELAY, 14}, // MEGATAP_BYPASSMODE
    {BLOCKTYPE_FORMANT, 8},        // FORMANT_BYPASSMODE
    {BLOCKTYPE_ROTARY, 8},         // ROTARY_BYPASSMODE
    {BLOCKTYPE_SYNTH, 26},         // SYNTH_BYPASSMODE
    {BLOCKTYPE_GATE_EXPANDER, 11}, // GATE_BYPASSMODE
    {BLOCKTYPE_RING_MODULATOR, 7}, // RINGMOD_BYPASSMODE
    {BLOCKTYPE_VOLUME_PAN, 7},     // VOLUME_BYPASSMODE
    {-1, -1},
};
static_assert(std::size(BypassModeParamTable) == 23 + 1);

// Holds the types of BypassModeParamTable plus the enhancer. The two tables name different
// parameters of a type, for example 9 here and 14 there for the compressor, so they must not be
// swapped.
const BlockParamRow BypassParamTable[] = {
    {BLOCKTYPE_COMPRESSOR, 9},      // COMP_BYPASS
    {BLOCKTYPE_REVERB, 22},         // REVERB_BYPASS
    {BLOCKTYPE_DELAY, 22},          // DELAY_BYPASS
    {BLOCKTYPE_CHORUS, 15},         // CHORUS_BYPASS
    {BLOCKTYPE_FLANGER, 16},        // FLANGER_BYPASS
    {BLOCKTYPE_PHASER, 16},         // PHASER_BYPASS
    {BLOCKTYPE_TREMOLO_PANNER, 14}, // TREMOLO_BYPASS
    {BLOCKTYPE_PITCH, 29},          // PITCH_BYPASS
    {BLOCKTYPE_DRIVE, 7},           // FUZZ_BYPASS
    {BLOCKTYPE_WAH, 12},            // WAH_BYPASS
    {BLOCKTYPE_GRAPHIC_EQ, 18},     // GEQ_BYPASS
    {BLOCKTYPE_PARAMETRIC_EQ, 23},  // PEQ_BYPASS
    {BLOCKTYPE_OUTPUT_MIXER, 11},   // OUTPUT_BYPASS
    {BLOCKTYPE_FILTER, 8},          // FILTER_BYPASS
    {BLOCKTYPE_LOOPER, 4},          // LOOPER_BYPASS
    {BLOCKTYPE_MULTI_DELAY, 34},    // MULTITAP_BYPASS
    {BLOCKTYPE_MEGATAP_DELAY, 16},  // MEGATAP_BYPASS
    {BLOCKTYPE_FORMANT, 11},        // FORMANT_BYPASS
    {BLOCKTYPE_ROTARY, 11},         // ROTARY_BYPASS
    {BLOCKTYPE_SYNTH, 28},          // SYNTH_BYPASS
    {BLOCKTYPE_GATE_EXPANDER, 12},  // GATE_BYPASS
    {BLOCKTYPE_RING_MODULATOR, 9},  // RINGMOD_BYPASS
    {BLOCKTYPE_VOLUME_PAN, 3},      // VOLUME_BYPASS
    {BLOCKTYPE_ENHANCER, 5},        // ENHANCER_BYPASS
    {-1, -1},
};
static_assert(std::size(BypassParamTable) == 24 + 1);

// Types without a row, such as Volume/Pan and Filter, make getMixParamId return -1. The looper's
// mix is parameter 0, a valid result.
const BlockParamRow MixParamTable[] = {
    {BLOCKTYPE_COMPRESSOR, 11},    // COMP_MIX
    {BLOCKTYPE_REVERB, 13},        // REVERB_MIX
    {BLOCKTYPE_DELAY, 17},         // DELAY_MIX
    {BLOCKTYPE_LOOPER, 0},         // LOOPER_MIX
    {BLOCKTYPE_MULTI_DELAY, 28},   // MULTITAP_MIX
    {BLOCKTYPE_CHORUS, 10},        // CHORUS_MIX
    {BLOCKTYPE_FLANGER, 11},       // FLANGER_MIX
    {BLOCKTYPE_FORMANT, 5},        // FORMANT_MIX
    {BLOCKTYPE_GRAPHIC_EQ, 10},    // GEQ_MIX
    {BLOCKTYPE_PHASER, 11},        // PHASER_MIX
    {BLOCKTYPE_PITCH, 23},         // PITCH_MIX
    {BLOCKTYPE_ROTARY, 5},         // ROTARY_MIX
    {BLOCKTYPE_TREMOLO_PANNER, 6}, // TREMOLO_MIX
    {BLOCKTYPE_WAH, 9},            // WAH_MIX
    {BLOCKTYPE_DRIVE, 4},          // FUZZ_MIX
    {BLOCKTYPE_SYNTH, 23},         // SYNTH_MIX
    {BLOCKTYPE_MEGATAP_DELAY, 11}, // MEGATAP_MIX
    {BLOCKTYPE_GATE_EXPANDER, 8},  // GATE_MIX
    {BLOCKTYPE_RING_MODULATOR, 4}, // RINGMOD_MIX
    {-1, -1},
};
static_assert(std::size(MixParamTable) == 19 + 1);

// Each type here also has a row in MixParamTable, but not the other way round: drive and
// compressor, for example, have a mix and no global mix.
const BlockParamRow GlobalMixParamTable[] = {
    {BLOCKTYPE_DELAY, 21},         // DELAY_GLOBALMIX
    {BLOCKTYPE_CHORUS, 14},        // CHORUS_GLOBALMIX
    {BLOCKTYPE_FLANGER, 15},       // FLANGER_GLOBALMIX
    {BLOCKTYPE_FORMANT, 9},        // FORMANT_GLOBALMIX
    {BLOCKTYPE_MULTI_DELAY, 32},   // MULTITAP_GLOBALMIX
    {BLOCKTYPE_MEGATAP_DELAY, 15}, // MEGATAP_GLOBALMIX
    {BLOCKTYPE_PHASER, 15},        // PHASER_GLOBALMIX
    {BLOCKTYPE_PITCH, 27},         // PITCH_GLOBALMIX
    {BLOCKTYPE_REVERB, 17},        // REVERB_GLOBALMIX
    {BLOCKTYPE_RING_MODULATOR, 8}, // RINGMOD_GLOBALMIX
    {BLOCKTYPE_SYNTH, 27},         // SYNTH_GLOBALMIX
    {-1, -1},
};
static_assert(std::size(GlobalMixParamTable) == 11 + 1);

// A type may have several rows, so ask with hasParamRow; findParamOfType would stop at the first
// and give only 5 for the controllers. The four quantize parameters count as tempo parameters too.
const BlockParamRow TempoParamTable[] = {
    {BLOCKTYPE_CONTROLLERS, 5},    // CONTROLLERS_LFO1TEMPO
    {BLOCKTYPE_CONTROLLERS, 11},   // CONTROLLERS_LFO2TEMPO
    {BLOCKTYPE_CONTROLLERS, 90},   // CONTROLLERS_LFO1QUANTIZE
    {BLOCKTYPE_CONTROLLERS, 91},   // CONTROLLERS_LFO2QUANTIZE
    {BLOCKTYPE_DELAY, 9},          // DELAY_TEMPO
    {BLOCKTYPE_DELAY, 29},         // DELAY_TEMPOR
    {BLOCKTYPE_DELAY, 50},         // DELAY_LFO1TEMPO
    {BLOCKTYPE_DELAY, 51},         // DELAY_LFO2TEMPO
    {BLOCKTYPE_DELAY, 55},         // DELAY_LFO3TEMPO
    {BLOCKTYPE_MULTI_DELAY, 4},    // MULTITAP_TEMPO1
    {BLOCKTYPE_MULTI_DELAY, 5},    // MULTITAP_TEMPO2
    {BLOCKTYPE_MULTI_DELAY, 6},    // MULTITAP_TEMPO3
    {BLOCKTYPE_MULTI_DELAY, 7},    // MULTITAP_TEMPO4
    {BLOCKTYPE_MULTI_DELAY, 24},   // MULTITAP_LFOTEMPO1
    {BLOCKTYPE_MULTI_DELAY, 25},   // MULTITAP_LFOTEMPO2
    {BLOCKTYPE_MULTI_DELAY, 26},   // MULTITAP_LFOTEMPO3
    {BLOCKTYPE_MULTI_DELAY, 27},   // MULTITAP_LFOTEMPO4
    {BLOCKTYPE_MULTI_DELAY, 81},   // MULTITAP_QUANTIZE
    {BLOCKTYPE_MULTI_DELAY, 86},   // MULTITAP_RTEMPO
    {BLOCKTYPE_CHORUS, 3},         // CHORUS_TEMPO
    {BLOCKTYPE_FLANGER, 2},        // FLANGER_TEMPO
    {BLOCKTYPE_PHASER, 4},         // PHASER_TEMPO
    {BLOCKTYPE_PITCH, 33},         // PITCH_DTEMPO1
    {BLOCKTYPE_PITCH, 34},         // PITCH_DTEMPO2
    {BLOCKTYPE_PITCH, 35},         // PITCH_STEMPO1
    {BLOCKTYPE_PITCH, 36},         // PITCH_STEMPO2
    {BLOCKTYPE_PITCH, 58},         // PITCH_TEMPO
    {BLOCKTYPE_ROTARY, 4},         // ROTARY_TEMPO
    {BLOCKTYPE_TREMOLO_PANNER, 5}, // TREMOLO_TEMPO
    {BLOCKTYPE_LOOPER, 9},         // LOOPER_QUANTIZE
    {-1, -1},
};
static_assert(std::size(TempoParamTable) == 30 + 1);

// Rates count as time parameters here. No pair is also in TempoParamTable, so isTempoParam and
// isTimeParam are never both true for the same parameter.
const BlockParamRow TimeParamTable[] = {
    {BLOCKTYPE_DELAY, 2},          // DELAY_TIME
    {BLOCKTYPE_DELAY, 26},         // DELAY_TIMER
    {BLOCKTYPE_MULTI_DELAY, 0},    // MULTITAP_TIME1
    {BLOCKTYPE_MULTI_DELAY, 1},    // MULTITAP_TIME2
    {BLOCKTYPE_MULTI_DELAY, 2},    // MULTITAP_TIME3
    {BLOCKTYPE_MULTI_DELAY, 3},    // MULTITAP_TIME4
    {BLOCKTYPE_PHASER, 2},         // PHASER_RATE
    {BLOCKTYPE_ROTARY, 0},         // ROTARY_RATE
    {BLOCKTYPE_TREMOLO_PANNER, 2}, // TREMOLO_RATE
    {BLOCKTYPE_FLANGER, 1},        // FLANGER_RATE
    {BLOCKTYPE_CHORUS, 2},         // CHORUS_RATE
    {-1, -1},
};
static_assert(std::size(TimeParamTable) == 11 + 1);

namespace
{
// Keyed by block id and not by type, unlike the role tables.
struct BlockParamCount
{
    uint16_t blockId;
    int32_t count;
};

// This table has no terminator because getBlockParamCount walks it with a range-based for. The
// parameter ids in the role tables stay below the count of their blocks: the graphic EQ's highest
// is 18, against 19 here.
const BlockParamCount blockParamCounts[] = {
    {1, 59},   {100, 20}, {101, 20},  {102, 19}, {103, 19}, {104, 24},  {105, 24}, {110, 45}, {111, 45},
    {112, 70}, {113, 70}, {114, 118}, {116, 24}, {117, 24}, {118, 23},  {119, 23}, {120, 19}, {122, 23},
    {123, 23}, {124, 15}, {125, 15},  {126, 12}, {127, 9},  {128, 17},  {130, 86}, {131, 14}, {132, 14},
    {133, 21}, {134, 21}, {135, 11},  {139, 8},  {140, 12}, {141, 108}, {144, 40}, {147, 17}, {150, 13},
    {152, 10}, {169, 15}, {171, 11},  {172, 11}, {173, 12}, {174, 4},   {175, 4},
};

// Kept by type, so both blocks of a pair such as 112 and 113 are covered by one entry.
const int32_t xyBlockTypes[] = {
    BLOCKTYPE_COMPRESSOR, BLOCKTYPE_REVERB,  BLOCKTYPE_DELAY,  BLOCKTYPE_MULTI_DELAY,   BLOCKTYPE_CHORUS,
    BLOCKTYPE_FLANGER,    BLOCKTYPE_ROTARY,  BLOCKTYPE_PHASER, BLOCKTYPE_WAH,           BLOCKTYPE_TREMOLO_PANNER,
    BLOCKTYPE_PITCH,      BLOCKTYPE_FILTER,  BLOCKTYPE_DRIVE,  BLOCKTYPE_GATE_EXPANDER, BLOCKTYPE_MIDI,
    BLOCKTYPE_RELAY_1,    BLOCKTYPE_RELAY_2,
};

// Finds ids the unit lacks as well; lookupBlockType filters them afterwards.
const BlockTypeRow* findRowOfId(uint16_t id)
{
    // The id widens to int for the comparison, so even 65535 cannot equal the terminator's -1.
    for (auto* row = BlockTypeTable; row->blockId != -1; ++row)
        if (row->blockId == id)
            return row;
    return nullptr;
}
} // namespace

bool isBlockIdValid(uint16_t id)
{
    // Id 1 lies outside the range tested next and would be refused there.
    if (id == 1)
        return true;
    // This also refuses 207, the layout pseudo-block, which lookupBlockType nevertheless gives a
    // type.
    if (id < 100 || id > 205)
        return false;
    // Whole runs the unit lacks: amps and cabs, then the FX loop and mixers, then 153 to 168 with
    // the further EQ, filter and volume blocks. The last run, 176 to 183, is the looper controls,
    // which keep their type in lookupBlockType.
    if ((id >= 106 && id <= 109) || (id >= 136 && id <= 138) || (id >= 153 && id <= 168) || (id >= 176 && id <= 183))
        return false;
    switch (id)
    {
    // The single ids left over are of two kinds: second blocks whose first one exists (115, 121,
    // 129, 145, 151), and types with no valid block at all (142, 143, 146, 148, 149, 170, 203).
    case 115:
    case 121:
    case 129:
    case 142:
    case 143:
    case 145:
    case 146:
    case 148:
    case 149:
    case 151:
    case 170:
    case 203:
        return false;
    // Besides the audio blocks, this accepts the scene and preset ids 184 to 202 and the control
    // switches 204 and 205.
    default:
        return true;
    }
}

// Three ids show the cases: 112 is listed and valid and gives Delay (8); 108 is listed as a cab
// but not valid and gives Empty (0); 176 is not valid either but gives Looper Control (43),
// because its type is a footswitch function.
int32_t lookupBlockType(uint16_t id)
{
    auto* row = findRowOfId(id);
    // Id 0, the empty grid cell, ends here, as does 206, which has no row.
    if (row == nullptr)
        return BLOCKTYPE_EMPTY;
    const auto type = row->blockType;
    // Relies on the enum's order: everything up to BLOCKTYPE_RELAY_2 (42) is subject to the
    // validity test. A type numbered above it escapes that test.
    if (type >= 0 && type <= BLOCKTYPE_RELAY_2)
        return isBlockIdValid(id) ? type : BLOCKTYPE_EMPTY;
    // Footswitch functions and the pseudo-types exist whether or not the id
    // is one this unit accepts.
    if ((type >= BLOCKTYPE_LOOPER_CONTROL && type <= BLOCKTYPE_CONTROL_SWITCH) || type == BLOCKTYPE_LAYOUT ||
        type == BLOCKTYPE_GLOBAL_FOOTSWITCH)
        return type;
    // No row of the present table gets this far. A new type outside the groups above would read as
    // Empty until it is added to them.
    return BLOCKTYPE_EMPTY;
}

// Amp gives 106, an id isBlockIdValid refuses, while Empty and Shunt have no row and give -1.
int32_t getFirstBlockIdOfType(int32_t type)
{
    for (auto* row = BlockTypeTable; row->blockId != -1; ++row)
        if (row->blockType == type)
            return row->blockId;
    return -1;
}

// Graphic EQ appends 102 and 103 and drops 160 and 161. Looper Control appends nothing, since 176
// to 183 are not valid, even though lookupBlockType knows their type.
void collectBlockIdsOfType(int32_t type, juce::Array<uint16_t>& out)
{
    for (auto* row = BlockTypeTable; row->blockId != -1; ++row)
        if (row->blockType == type && isBlockIdValid((uint16_t) row->blockId))
            out.add((uint16_t) row->blockId);
}

bool isSameBlockType(uint16_t a, uint16_t b)
{
    // Ids that read as Empty compare equal to one another: 106 and 108 match, although the table
    // lists an amp and a cab.
    return lookupBlockType(a) == lookupBlockType(b);
}

bool isXYBlockType(int32_t type)
{
    for (auto t : xyBlockTypes)
        if (t == type)
            return true;
    return false;
}

bool getBlockTypeInfo(uint16_t id, uint8_t model)
{
    int32_t type = 0;
    // The three-argument form does the work; the type it hands back is dropped.
    return getBlockTypeInfo(id, model, type);
}

bool getBlockTypeInfo(uint16_t id, uint8_t model, int32_t& type)
{
    // Set before the model is tested, so the caller gets the type even when the result is false.
    type = lookupBlockType(id);
    // The type is Empty for an audio block the unit lacks, and Empty is not in the X/Y list, so
    // such an id gives false on either model.
    return isKr5Model(model) && isXYBlockType(type);
}

// Meant for the tables with one row per type. For delay (8) in MixParamTable it passes two rows
// and returns 17 from the third.
int32_t findParamOfType(const BlockParamRow* table, int32_t type)
{
    if (table == nullptr)
        return -1;
    // The walk stops on the block type, where BlockTypeTable's walks stop on the block id. A type
    // of -1 is never compared with the terminator and so finds nothing.
    for (auto* row = table; row->blockType != -1; ++row)
        if (row->blockType == type)
            return row->paramId;
    return -1;
}

// Goes on past rows of the right type with another parameter: for the controllers and 91 in
// TempoParamTable, three such rows are skipped before the fourth matches.
bool hasParamRow(const BlockParamRow* table, int32_t type, int32_t paramId)
{
    if (table == nullptr)
        return false;
    for (auto* row = table; row->blockType != -1; ++row)
        if (row->blockType == type && row->paramId == paramId)
            return true;
    return false;
}

// Takes a block type, not a block id; callers holding an id convert it with lookupBlockType first.
bool isTempoParam(int32_t type, int32_t paramId)
{
    return hasParamRow(TempoParamTable, type, paramId);
}

bool isTimeParam(int32_t type, int32_t paramId)
{
    return hasParamRow(TimeParamTable, type, paramId);
}

// Despite its name it returns a yes or no, not a parameter id. For block 100 the type is
// Compressor, whose row holds 14, so only 14 gives true.
bool getBypassModeParamId(uint16_t id, int16_t paramId)
{
    if (id == 0)
        return false;
    const auto param = findParamOfType(BypassModeParamTable, lookupBlockType(id));
    // The test against -1 must come first: cast to 16 bits, a missing row and a paramId of -1
    // would both be 65535 and match.
    return param != -1 && (uint16_t) param == (uint16_t) paramId;
}

int32_t getMixParamId(uint16_t id)
{
    // Block 112 gives 17 by way of type Delay. Block 139 has a type but no row and gives -1, as
    // does an audio id the unit lacks, which reads as Empty.
    return id == 0 ? -1 : findParamOfType(MixParamTable, lookupBlockType(id));
}

int32_t getGlobalMixParamId(uint16_t id)
{
    // Works as getMixParamId does on the other table: 112 gives 21, while 100, which has a mix
    // parameter, gives -1.
    return id == 0 ? -1 : findParamOfType(GlobalMixParamTable, lookupBlockType(id));
}

// Searches by id without asking isBlockIdValid. Valid ids may still give 0: the scenes, presets
// and control switches from 184 up have no row.
int32_t getBlockParamCount(uint16_t id)
{
    for (auto& c : blockParamCounts)
        if (c.blockId == id)
            return c.count;
    return 0;
}
