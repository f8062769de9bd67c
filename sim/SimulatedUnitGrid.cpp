// The grid of the simulated unit: placing, moving, wiring and resetting
// blocks, the block selected for editing, its curves, and X/Y.
#include "sim/SimulatedUnit.h"

#include "midi/BlockTypeTable.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "model/ParameterSymbols.h"
#include "sim/SimGraphs.h"
#include "sim/SimParameterCatalogue.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int columns = 4;
constexpr int rows = 2;
// Routing bits 2 and 3: fed from outside the grid.
constexpr uint16_t routingFromInput = 4;

// Directions of a move as the grid sends them.
enum MoveDirection
{
    moveLeft = 0,
    moveRight = 1,
    moveUp = 2,
    moveDown = 3
};
} // namespace

bool SimulatedUnit::isPlaceable(int blockId)
{
    if (blockId < 100 || blockId > 205 || ! isBlockIdValid((uint16_t) blockId))
        return false;
    const auto type = lookupBlockType((uint16_t) blockId);
    // The input, outputs and controllers are always there; relays and
    // footswitch functions are not audio blocks.
    return type > BLOCKTYPE_EMPTY && type <= BLOCKTYPE_MIDI && type != BLOCKTYPE_INPUT_NOISEGATE &&
           type != BLOCKTYPE_OUTPUT_MIXER && type != BLOCKTYPE_CONTROLLERS;
}

// A block new to the edit buffer starts engaged and on X in every scene; one
// that stood on the grid before comes back as it was.
void SimulatedUnit::placeBlock(Preset& p, int cell, int blockId)
{
    p.grid[(size_t) cell] = (uint16_t) blockId;
    if (p.blockStates.find(blockId) == p.blockStates.end())
        p.blockStates[blockId] = {};
    p.edited = true;
}

// A cell without a block has no links.
void SimulatedUnit::clearCell(Preset& p, int cell)
{
    p.grid[(size_t) cell] = 0;
    p.routing[(size_t) cell] = 0;
    const int column = cell % columns;
    if (column + 1 < columns)
        for (int r = 0; r < rows; ++r)
            p.routing[(size_t) (r * columns + column + 1)] &= (uint16_t) ~(1u << (cell / columns));
    p.edited = true;
}

// A block taken off the grid loses the modifiers driving it; its values and
// states stay in the edit buffer until the preset is stored (prune), so a
// block swapped with another keeps them.
void SimulatedUnit::dropBlock(Preset& p, int blockId)
{
    for (auto& m : p.modifiers)
        if (m.blockId() == blockId)
            m = {};
    if (editBlock == blockId)
        editBlock = 0;
    p.edited = true;
}

// What a stored preset holds: the blocks of its grid and the fixed ones.
void SimulatedUnit::prune(Preset& p) const
{
    for (auto it = p.blockStates.begin(); it != p.blockStates.end();)
        it = hasBlock(p, it->first) ? std::next(it) : p.blockStates.erase(it);
    for (auto it = p.values.begin(); it != p.values.end();)
        it = hasBlock(p, it->first.first) ? std::next(it) : p.values.erase(it);
}

// Block 0 empties the cell. A block placed in a cell replaces the one there,
// which leaves the grid while the cell keeps its links; a block that stands
// in another cell moves from there, leaving that cell empty.
void SimulatedUnit::answerPlaceEffect(const ByteReader& q, Answers& out)
{
    const int blockId = (int) q.septet14(6);
    const int cell = q.u8(8);
    auto& p = current();
    auto result = resultOk;
    if (cell >= gridCells)
        result = resultBadCell;
    else if (blockId != 0 && ! isPlaceable(blockId))
        result = resultNoSuchBlock;
    else if (p.grid[(size_t) cell] != blockId)
    {
        const int replaced = p.grid[(size_t) cell];
        for (int c = 0; c < gridCells; ++c)
            if (c != cell && blockId != 0 && p.grid[(size_t) c] == blockId)
                clearCell(p, c);
        if (replaced != 0)
            dropBlock(p, replaced);
        if (blockId == 0)
            clearCell(p, cell);
        else
            placeBlock(p, cell, blockId);
    }
    answer(out, SYSEX_PLACE_EFFECT, status(SYSEX_PLACE_EFFECT, result));
}

// Only neighbouring columns connect, and only cells that hold a block; source
// 0x7F is the input outside the grid (the editor's 255), which feeds any cell.
void SimulatedUnit::answerConnectEffect(const ByteReader& q, Answers& out)
{
    const int source = q.u8(6);
    const int destination = q.u8(7);
    const bool connect = q.u8(8) != 0;
    auto& p = current();
    const bool fromInput = source == 0x7F;
    const bool wired = destination < gridCells && p.grid[(size_t) destination] != 0 &&
                       (fromInput || (source < gridCells && destination % columns == source % columns + 1 &&
                                      p.grid[(size_t) source] != 0));
    if (wired)
    {
        const auto set = fromInput ? routingFromInput : (uint16_t) (1u << (source / columns));
        const auto cleared = fromInput ? (uint16_t) (routingFromInput | routingFromInput << 1) : set;
        auto& routing = p.routing[(size_t) destination];
        routing = connect ? (uint16_t) (routing | set) : (uint16_t) (routing & ~cleared);
        p.edited = true;
    }
    answer(out, SYSEX_CONNECT_EFFECT, status(SYSEX_CONNECT_EFFECT, wired ? resultOk : resultBadCell));
}

// A moved block takes its inputs along and loses its outputs; it moves only
// onto an empty cell.
void SimulatedUnit::answerMoveEffect(const ByteReader& q, Answers& out)
{
    const int direction = q.u8(6);
    const int distance = q.u8(7);
    const int cell = q.u8(8);
    auto& p = current();
    int row = cell / columns;
    int column = cell % columns;
    switch (direction)
    {
    case moveLeft:
        column -= distance;
        break;
    case moveRight:
        column += distance;
        break;
    case moveUp:
        row -= distance;
        break;
    case moveDown:
        row += distance;
        break;
    default:
        row = -1;
        break;
    }
    const int target = row * columns + column;
    const bool movable = cell < gridCells && distance > 0 && p.grid[(size_t) cell] != 0 &&
                         juce::isPositiveAndBelow(row, rows) && juce::isPositiveAndBelow(column, columns) &&
                         p.grid[(size_t) target] == 0;
    if (movable)
    {
        const auto id = p.grid[(size_t) cell];
        const auto inputs = p.routing[(size_t) cell];
        clearCell(p, cell);
        p.grid[(size_t) target] = id;
        p.routing[(size_t) target] = inputs;
    }
    answer(out, SYSEX_MOVE_EFFECT, status(SYSEX_MOVE_EFFECT, movable ? resultOk : resultBadCell));
}

void SimulatedUnit::answerSetDefaults(const ByteReader& q, Answers& out)
{
    const int blockId = (int) q.septet14(6);
    auto& p = current();
    const bool known = hasBlock(p, blockId);
    if (known)
    {
        for (auto it = p.values.begin(); it != p.values.end();)
            it = it->first.first == blockId ? p.values.erase(it) : std::next(it);
        p.edited = true;
    }
    answer(out, SYSEX_SET_DEFAULTS, status(SYSEX_SET_DEFAULTS, known ? resultOk : resultNoSuchBlock));
}

void SimulatedUnit::answerEditEffect(const ByteReader& q, Answers& out)
{
    const int blockId = (int) q.septet14(6);
    const bool known = hasBlock(current(), blockId);
    if (known)
        editBlock = blockId;
    answer(out, SYSEX_EDIT_EFFECT, status(SYSEX_EDIT_EFFECT, known ? resultOk : resultNoSuchBlock));
}

// The curve of the block selected for editing: the response of its filters
// as its parameters read on the display. Flat without a block or a filter.
void SimulatedUnit::answerGraph(const ByteReader& q, int function, Answers& out)
{
    const int index = function == SYSEX_GET_GRAPHN ? q.u8(6) : 0;
    const auto& p = current();
    std::vector<SimFilterBand> bands;
    if (editBlock != 0 && hasBlock(p, editBlock))
    {
        const auto type = lookupBlockType((uint16_t) editBlock);
        const auto* symbols = findParameterSymbolTable(type);
        bands = simGraphBands(type, index,
                              [&](const char* symbol)
                              {
                                  for (auto* row = symbols; row != nullptr && row->symbol != nullptr; ++row)
                                      if (std::strcmp(row->symbol, symbol) == 0)
                                      {
                                          const auto def = getSimParamDef(editBlock, row->id);
                                          const auto value = valueOf(p, editBlock, row->id);
                                          if (def.kind == SimParamDef::list)
                                              return (double) value;
                                          return formatSimParamValue(def, value).getDoubleValue();
                                      }
                                  return 0.0;
                              });
    }
    std::vector<uint8_t> payload;
    for (auto word : simGraphWords(bands))
        appendSeptet14(payload, word);
    answer(out, function, frame(function, payload));
}

// Flag 1 switches the block to the state asked for in the current scene; the
// answer is the state the block plays then. Blocks without X/Y stay on X.
void SimulatedUnit::answerXY(const ByteReader& q, Answers& out)
{
    const int blockId = (int) q.septet14(6);
    const bool toY = q.u8(8) != 0;
    const bool change = q.u8(9) != 0;
    auto& p = current();
    auto it = p.blockStates.find(blockId);
    if (it == p.blockStates.end())
    {
        answer(out, SYSEX_XY, status(SYSEX_XY, resultNoSuchBlock));
        return;
    }
    if (change && isXYBlockType(lookupBlockType((uint16_t) blockId)))
    {
        it->second[(size_t) currentScene].onX = ! toY;
        p.edited = true;
    }
    std::vector<uint8_t> payload;
    appendSeptet14(payload, (uint32_t) blockId);
    payload.push_back(it->second[(size_t) currentScene].onX ? 0 : 1);
    payload.push_back(0);
    answer(out, SYSEX_XY, frame(SYSEX_XY, payload));
}
