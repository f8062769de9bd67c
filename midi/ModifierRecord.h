#pragma once

#include <cstdint>

// One modifier of a preset: the block it belongs to and its attribute values,
// MOD_CTRLID first. Kept as 17 plain little-endian words because block library
// files store exactly these 68 bytes.
struct ModifierRecord
{
    static constexpr int maxValues = 15;

    int32_t blockId = 0; // only the low 16 bits are meaningful
    int32_t valueCount = 0;
    int32_t values[maxValues] = {};
};

static_assert(sizeof(ModifierRecord) == 68, "block library files store the record as 68 bytes");
