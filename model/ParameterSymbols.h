#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The symbols the block-layout file uses for the parameters of one block type,
// with the unit's parameter id of each. A table ends with id -1.
struct ParameterSymbolRow
{
    int32_t id;
    const char* symbol;
};

struct ParameterSymbolTable
{
    int32_t blockType;
    const ParameterSymbolRow* rows;
};

// One entry per block type or pseudo-type that has symbols (0xFFFD layout
// configuration, 0xFFFE global footswitch block, 0xFFFF modifier dialog);
// both relay types share one table. Ended by rows == nullptr.
extern const ParameterSymbolTable parameterSymbolTables[];

// The table of the block type, or null when the type has none.
const ParameterSymbolRow* findParameterSymbolTable(int32_t blockType);

// The id of the first row whose symbol equals the text exactly, or -1.
int32_t findParameterSymbol(const ParameterSymbolRow* table, const juce::String& symbol);
