#pragma once

#include "midi/CodeTextTable.h"

#include <juce_core/juce_core.h>

#include <cstdint>

// The unit's fixed catalogue of block ids: the type of every id, which ids
// this unit really has, display names, the parameters that play a fixed role
// in each type, parameter counts and X/Y support. Static data and pure
// functions only, so any thread may call them.

enum BlockType : int32_t
{
    BLOCKTYPE_EMPTY = 0,
    BLOCKTYPE_SHUNT = 1,
    BLOCKTYPE_COMPRESSOR = 2,
    BLOCKTYPE_GRAPHIC_EQ = 3,
    BLOCKTYPE_PARAMETRIC_EQ = 4,
    BLOCKTYPE_AMP = 5,
    BLOCKTYPE_CAB = 6,
    BLOCKTYPE_REVERB = 7,
    BLOCKTYPE_DELAY = 8,
    BLOCKTYPE_MULTI_DELAY = 9,
    BLOCKTYPE_CHORUS = 10,
    BLOCKTYPE_FLANGER = 11,
    BLOCKTYPE_ROTARY = 12,
    BLOCKTYPE_PHASER = 13,
    BLOCKTYPE_WAH = 14,
    BLOCKTYPE_FORMANT = 15,
    BLOCKTYPE_TREMOLO_PANNER = 16,
    BLOCKTYPE_PITCH = 17,
    BLOCKTYPE_FILTER = 18,
    BLOCKTYPE_DRIVE = 19,
    BLOCKTYPE_ENHANCER = 20,
    BLOCKTYPE_FX_LOOP = 21,
    BLOCKTYPE_MIXER = 22,
    BLOCKTYPE_FEEDBACK_SEND = 23,
    BLOCKTYPE_FEEDBACK_RETURN = 24,
    BLOCKTYPE_SYNTH = 25,
    BLOCKTYPE_VOCODER = 26,
    BLOCKTYPE_MEGATAP_DELAY = 27,
    BLOCKTYPE_CROSSOVER = 28,
    BLOCKTYPE_GATE_EXPANDER = 29,
    BLOCKTYPE_RING_MODULATOR = 30,
    BLOCKTYPE_MULTIBAND_COMPRESSOR = 31,
    BLOCKTYPE_QUAD_CHORUS = 32,
    BLOCKTYPE_RESONATOR = 33,
    BLOCKTYPE_VOLUME_PAN = 34,
    BLOCKTYPE_INPUT_NOISEGATE = 35,
    BLOCKTYPE_OUTPUT_MIXER = 36,
    BLOCKTYPE_CONTROLLERS = 37,
    BLOCKTYPE_LOOPER = 38,
    BLOCKTYPE_TONE_MATCH = 39,
    BLOCKTYPE_MIDI = 40,
    BLOCKTYPE_RELAY_1 = 41,
    BLOCKTYPE_RELAY_2 = 42,
    // 43 to 47 are footswitch functions rather than audio blocks.
    BLOCKTYPE_LOOPER_CONTROL = 43,
    BLOCKTYPE_PRESET_BANK = 44,
    BLOCKTYPE_SCENE = 45,
    BLOCKTYPE_BLOCK_XY = 46,
    BLOCKTYPE_CONTROL_SWITCH = 47,
    // Pseudo-types without a display name.
    BLOCKTYPE_LAYOUT = 0xFFFD,
    BLOCKTYPE_GLOBAL_FOOTSWITCH = 0xFFFE,
};

struct BlockTypeRow
{
    int32_t blockType;
    int32_t blockId;
};

// A block type and one of its parameters.
struct BlockParamRow
{
    int32_t blockType;
    int32_t paramId;
};

// The blocks every preset has outside the grid.
constexpr uint16_t inputBlockId = 139;
constexpr uint16_t firstOutputBlockId = 140;
constexpr uint16_t secondOutputBlockId = 173;
constexpr uint16_t controllersBlockId = 141;
// The pseudo-block of the unit's layout and configuration settings (the
// footswitch cells and scenes), edited as a page of a block.
constexpr uint16_t layoutBlockId = 207;

// Model ids of the two units this editor supports.
constexpr int kr5ModelId = 5;
constexpr int kr5MkIIModelId = 10;
inline bool isKr5Model(int model)
{
    return model == kr5ModelId || model == kr5MkIIModelId;
}

// 108 rows grouped by type, ended by {-1, -1}. Some ids are listed although
// this unit lacks them; isBlockIdValid tells which.
extern const BlockTypeRow BlockTypeTable[];
constexpr int numBlockTypeTableRows = 108;

// Type names by block type, ended by code -1.
extern const CodeTextRow BlockTypeNames[];
// Block display names by block id, ended by code -1.
extern const CodeTextRow BlockNames[];

// Role tables, each ended by {-1, -1}; the first row of a type counts.
extern const BlockParamRow TypeParamTable[];
extern const BlockParamRow BypassModeParamTable[];
extern const BlockParamRow BypassParamTable[];
extern const BlockParamRow MixParamTable[];
extern const BlockParamRow GlobalMixParamTable[];
// Membership sets: several rows per type.
extern const BlockParamRow TempoParamTable[];
extern const BlockParamRow TimeParamTable[];

bool isBlockIdValid(uint16_t id);

// The type of an id; 0 ("Empty") for an id the unit lacks, except that the
// footswitch types and the pseudo-types count whether or not the id is valid.
int32_t lookupBlockType(uint16_t id);

// The block id of the first table row with the type, -1 when there is none.
// The id may still fail isBlockIdValid.
int32_t getFirstBlockIdOfType(int32_t type);

// Appends in table order the valid ids of the type; out is not cleared.
void collectBlockIdsOfType(int32_t type, juce::Array<uint16_t>& out);

bool isSameBlockType(uint16_t a, uint16_t b);

// Whether the type has X and Y states on models 5 and 10.
bool isXYBlockType(int32_t type);

// Whether the block has X/Y states on the given model; the second form also
// hands back the block's type.
bool getBlockTypeInfo(uint16_t id, uint8_t model);
bool getBlockTypeInfo(uint16_t id, uint8_t model, int32_t& type);

// The parameter of the first row of the table with the type, -1 when none.
int32_t findParamOfType(const BlockParamRow* table, int32_t type);

// Whether (type, param) is a row of the table.
bool hasParamRow(const BlockParamRow* table, int32_t type, int32_t paramId);

bool isTempoParam(int32_t type, int32_t paramId);
bool isTimeParam(int32_t type, int32_t paramId);

// Whether paramId is the bypass-mode parameter of the block's type.
bool getBypassModeParamId(uint16_t id, int16_t paramId);

// -1 when the block's type has no such parameter (and for id 0).
int32_t getMixParamId(uint16_t id);
int32_t getGlobalMixParamId(uint16_t id);

// How many parameters the block has on this unit; 0 for ids without any.
int32_t getBlockParamCount(uint16_t id);
