#pragma once

#include <cstdint>

// The unit's description of one parameter. The three range words are the bit
// patterns of 32-bit floats; they travel and are stored uninterpreted until
// the effect model reads them as numbers.
struct ParamInfo
{
    int16_t blockId = 0;
    int16_t paramId = 0;
    uint32_t flags = 0;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    uint32_t displayScale = 0;
    uint32_t fifthWord = 0;
};
