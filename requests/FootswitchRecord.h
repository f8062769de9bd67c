#pragma once

#include <cstdint>

// One footswitch of the footswitch grid. On the wire it is three 16-bit words;
// the two mode bytes travel together as the third, global mode in the low byte.
struct FootswitchRecord
{
    uint16_t presetFunction = 0;
    uint16_t globalFunction = 0;
    uint8_t globalMode = 0;       // 0 not global, 1 global latching, 2 global momentary
    uint8_t presetSwitchMode = 0; // 1 momentary, 0 latching

    uint16_t getModeWord() const { return (uint16_t) (globalMode | (presetSwitchMode << 8)); }
    void setModeWord(uint16_t word)
    {
        globalMode = (uint8_t) (word & 0xFF);
        presetSwitchMode = (uint8_t) (word >> 8);
    }
};

static_assert(sizeof(FootswitchRecord) == 6, "three 16-bit words");
