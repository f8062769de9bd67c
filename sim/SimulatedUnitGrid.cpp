// The grid of the simulated unit: placing, moving, wiring and resetting
// blocks, the block selected for editing, its curves, and X/Y.
#include "sim/SimulatedUnit.h"

#include "midi/BlockTypeTable.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "sim/SimParameterCatalogue.h"

#include <cmath>

namespace
{
constexpr int columns = 4;
constexpr int rows = 2;

// Directions of a move as the grid sends them.
enum MoveDirection
{
    moveLeft = 0,
    moveRight = 1,
    moveUp = 2,
    moveDown = 3
};

constexpr int graphPoints = 128;
constexpr int graphMid = 8192;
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

void SimulatedUnit::placeBlock(Preset& p, int cell, int blockId)
{
    p.grid[(size_t) cell] = (uint16_t) blockId;
    auto& scenes = p.blockStates[blockId];
    for (auto& s : scenes)
        s = {};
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

// A block leaves the preset with everything it had: its states, its values
// and the modifiers driving it.
void SimulatedUnit::removeBlock(Preset& p, int cell)
{
    const int id = p.grid[(size_t) cell];
    clearCell(p, cell);
    if (id == 0)
        return;
    p.blockStates.erase(id);
    for (auto it = p.values.begin(); it != p.values.end();)
        it = it->first.first == id ? p.values.erase(it) : std::next(it);
    for (auto& m : p.modifiers)
        if (m.blockId() == id)
            m = {};
    if (editBlock == id)
        editBlock = 0;
}

void SimulatedUnit::answerPlaceEffect(const ByteReader& q, Answers& out)
{
    const int blockId = (int) q.septet14(6);
    const int cell = q.u8(8);
    auto& p = current();
    auto result = resultOk;
    if (cell >= gridCells)
        result = resultBadCell;
    else if (blockId == 0)
        removeBlock(p, cell);
    else if (! isPlaceable(blockId))
        result = resultNoSuchBlock;
    else if (p.grid[(size_t) cell] != blockId)
    {
        // A block stands in one cell at most; the one in the cell makes way.
        for (auto id : p.grid)
            if (id == blockId)
                result = resultBlockInUse;
        if (result == resultOk)
        {
            removeBlock(p, cell);
            placeBlock(p, cell, blockId);
        }
    }
    answer(out, SYSEX_PLACE_EFFECT, status(SYSEX_PLACE_EFFECT, result));
}

void SimulatedUnit::answerConnectEffect(const ByteReader& q, Answers& out)
{
    const int source = q.u8(6);
    const int destination = q.u8(7);
    const bool connect = q.u8(8) != 0;
    auto& p = current();
    // Only neighbouring columns connect, and only cells that hold a block.
    const bool wired = source < gridCells && destination < gridCells && destination % columns == source % columns + 1 &&
                       p.grid[(size_t) source] != 0 && p.grid[(size_t) destination] != 0;
    if (wired)
    {
        const auto bit = (uint16_t) (1u << (source / columns));
        auto& routing = p.routing[(size_t) destination];
        routing = connect ? (uint16_t) (routing | bit) : (uint16_t) (routing & ~bit);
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

// The curve of the block selected for editing: a wave whose depth follows the
// block's mix (or first parameter) and whose count follows the curve asked
// for, so a changed value shows. Flat without a block.
void SimulatedUnit::answerGraph(const ByteReader& q, int function, Answers& out)
{
    const int index = function == SYSEX_GET_GRAPHN ? q.u8(6) : 0;
    const auto& p = current();
    const bool shown = editBlock != 0 && hasBlock(p, editBlock);
    const int driving = juce::jmax(0, getMixParamId((uint16_t) editBlock));
    const double depth = shown ? 0.9 * valueOf(p, editBlock, driving) / (double) kSimFullScale + 0.1 : 0.0;
    std::vector<uint8_t> payload;
    for (int i = 0; i < graphPoints; ++i)
    {
        const double wave = std::sin(juce::MathConstants<double>::twoPi * (index + 1) * i / graphPoints);
        appendSeptet14(payload, (uint32_t) juce::jlimit(0, 16383, graphMid + juce::roundToInt(8000.0 * depth * wave)));
    }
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
