#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// What the simulated unit knows about one parameter: how its 16-bit value
// reads and how it is shown. Ranges, units and labels are invented but
// plausible for the kind of parameter.
struct SimParamDef
{
    enum Kind
    {
        continuous, // value = position of the control, 0..65534
        integer,    // value = the number itself, limited to minimum..maximum
        list        // value = index into labels
    };

    Kind kind = continuous;
    float minimum = 0.0f;
    float maximum = 10.0f;
    juce::String unit;
    juce::StringArray labels;
    uint16_t defaultValue = 0;
};

constexpr uint16_t kSimFullScale = 65534;
// Parameter id of a block's engage state.
constexpr int kSimEngageParam = 255;

SimParamDef getSimParamDef(int blockId, int paramId);
// A value the unit would accept, from what was asked for.
uint16_t limitSimParamValue(const SimParamDef& def, uint32_t value);
// The display text the unit sends back with a value.
juce::String formatSimParamValue(const SimParamDef& def, uint16_t value);
// Position of the control, 0..127.
uint8_t simParamPosition(const SimParamDef& def, uint16_t value);
