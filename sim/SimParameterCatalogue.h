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
// The value a number as shown stands for (a direct set carries the shown
// number as a float): a position for a continuous control, limited as any.
uint16_t simParamValueOfShown(const SimParamDef& def, float shown);
// The display text the unit sends back with a value.
juce::String formatSimParamValue(const SimParamDef& def, uint16_t value);
// Position of the control, 0..127.
uint8_t simParamPosition(const SimParamDef& def, uint16_t value);
// One step of a knob at the unit: a hundredth (fine) or a tenth (coarse) of a
// continuous range, one or ten steps of a discrete one; limited to the range.
uint16_t stepSimParamValue(const SimParamDef& def, uint16_t value, bool up, bool coarse);
// The five words the unit describes a parameter with: flags (bits 4 to 7 the
// value kind, 1 discrete), minimum, maximum and display scale as the bit
// patterns of floats, and the default value.
void getSimParamInfoWords(const SimParamDef& def, uint32_t words[5]);

// The 15 attributes of a modifier, source (0) to offset (14).
SimParamDef getSimModifierAttributeDef(int attribute);
