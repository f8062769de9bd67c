#include "sim/SimParameterCatalogue.h"

#include "midi/BlockTypeTable.h"

#include <cmath>
#include <cstring>

namespace
{
SimParamDef makeList(std::initializer_list<const char*> labels, uint16_t def = 0)
{
    SimParamDef d;
    d.kind = SimParamDef::list;
    for (auto* l : labels)
        d.labels.add(l);
    d.minimum = 0.0f;
    d.maximum = (float) (d.labels.size() - 1);
    d.defaultValue = def;
    return d;
}

SimParamDef makeInteger(int minimum, int maximum, const char* unit, int def)
{
    SimParamDef d;
    d.kind = SimParamDef::integer;
    d.minimum = (float) minimum;
    d.maximum = (float) maximum;
    d.unit = unit;
    d.defaultValue = (uint16_t) def;
    return d;
}

SimParamDef makeContinuous(float minimum, float maximum, const char* unit, float def)
{
    SimParamDef d;
    d.kind = SimParamDef::continuous;
    d.minimum = minimum;
    d.maximum = maximum;
    d.unit = unit;
    d.defaultValue = (uint16_t) juce::roundToInt((def - minimum) / (maximum - minimum) * kSimFullScale);
    return d;
}

// Named models of the blocks whose type parameter selects one.
struct TypeNames
{
    int32_t blockType;
    std::initializer_list<const char*> names;
};

const TypeNames typeNames[] = {
    {BLOCKTYPE_COMPRESSOR, {"STUDIO COMP", "PEDAL COMP 1", "PEDAL COMP 2", "OPTICAL", "TUBE COMP"}},
    {BLOCKTYPE_REVERB, {"SMALL ROOM", "MEDIUM ROOM", "LARGE HALL", "PLATE", "SPRING", "CATHEDRAL"}},
    {BLOCKTYPE_DELAY, {"DIGITAL MONO", "DIGITAL STEREO", "ANALOG MONO", "TAPE", "PING-PONG", "REVERSE"}},
    {BLOCKTYPE_MULTI_DELAY, {"QUAD TAP", "PLEX", "BAND", "RHYTHM TAP"}},
    {BLOCKTYPE_CHORUS, {"DIGITAL MONO", "DIGITAL STEREO", "ANALOG MONO", "DIMENSION", "TRIANGLE"}},
    {BLOCKTYPE_FLANGER, {"DIGITAL MONO", "DIGITAL STEREO", "ANALOG", "THRU-ZERO", "JET"}},
    {BLOCKTYPE_PHASER, {"DIGITAL MONO", "DIGITAL STEREO", "CLASSIC VIBE", "BLOCK 90", "BARBERPOLE"}},
    {BLOCKTYPE_TREMOLO_PANNER, {"TREMOLO", "PANNER"}},
    {BLOCKTYPE_PITCH, {"DETUNE", "FIXED HARMONY", "INTELLIGENT HARMONY", "OCTAVE DIVIDER", "WHAMMY"}},
    {BLOCKTYPE_DRIVE, {"RAT DIST", "TUBE DRV", "FUZZ FACE", "OD 250", "TREBLE BOOST", "BIT CRUSHER"}},
    {BLOCKTYPE_ENHANCER, {"MODERN", "CLASSIC"}},
    {BLOCKTYPE_WAH, {"CLASSIC", "FAS STANDARD", "CLYDE", "VX846"}},
    {BLOCKTYPE_GRAPHIC_EQ, {"10 BAND", "8 BAND", "7 BAND", "5 BAND"}},
    {BLOCKTYPE_INPUT_NOISEGATE, {"CLASSIC", "INTELLIGENT"}},
};

SimParamDef makeTypeList(int32_t type)
{
    for (auto& t : typeNames)
        if (t.blockType == type)
        {
            SimParamDef d;
            d.kind = SimParamDef::list;
            for (auto* n : t.names)
                d.labels.add(n);
            d.maximum = (float) (d.labels.size() - 1);
            return d;
        }
    return makeList({"TYPE 1", "TYPE 2"});
}

const std::initializer_list<const char*> modifierSources = {
    "NONE",      "LFO 1A",   "LFO 1B",   "LFO 2A",           "LFO 2B",          "ADSR 1",    "ADSR 2",
    "SEQUENCER", "ENVELOPE", "PITCH",    "EXTERN 1",         "EXTERN 2",        "EXTERN 3",  "EXTERN 4",
    "EXTERN 5",  "EXTERN 6", "EXTERN 7", "EXTERN 8",         "EXTERN 9",        "EXTERN 10", "EXTERN 11",
    "EXTERN 12", "SCENE 1",  "SCENE 2",  "CONTROL SWITCH 1", "CONTROL SWITCH 2"};

constexpr int controllersTempo = 32;
constexpr int controllersTempoToUse = 33;
constexpr int outputMainLevels = 8;
} // namespace

SimParamDef getSimParamDef(int blockId, int paramId)
{
    if (paramId == kSimEngageParam)
        return makeList({"ENGAGED", "BYPASSED"});
    const auto type = lookupBlockType((uint16_t) blockId);
    if (type == BLOCKTYPE_CONTROLLERS && paramId == controllersTempo)
        return makeInteger(30, 250, " BPM", 120);
    if (type == BLOCKTYPE_CONTROLLERS && paramId == controllersTempoToUse)
        return makeList({"PRESET", "GLOBAL"});
    if (type == BLOCKTYPE_OUTPUT_MIXER && paramId < outputMainLevels)
        return makeContinuous(-80.0f, 20.0f, " dB", 0.0f);
    if (paramId == findParamOfType(TypeParamTable, type))
        return makeTypeList(type);
    if (paramId == findParamOfType(MixParamTable, type))
        return makeContinuous(0.0f, 100.0f, " %", 50.0f);
    if (paramId == findParamOfType(BypassParamTable, type))
        return makeList({"OFF", "ON"});
    if (paramId == findParamOfType(BypassModeParamTable, type))
        return makeList({"THRU", "MUTE FX OUT", "MUTE OUT", "MUTE FX IN", "MUTE IN"});
    if (paramId == findParamOfType(GlobalMixParamTable, type))
        return makeList({"OFF", "ON"});
    if (isTempoParam(type, paramId))
        return makeList({"NONE", "1/64", "1/32", "1/16", "1/8 T", "1/8", "1/4 T", "1/4", "1/2", "1", "2"});
    if (isTimeParam(type, paramId))
    {
        if (type == BLOCKTYPE_DELAY || type == BLOCKTYPE_MULTI_DELAY)
            return makeContinuous(1.0f, 2000.0f, " ms", 500.0f);
        return makeContinuous(0.1f, 10.0f, " Hz", 1.0f);
    }
    return makeContinuous(0.0f, 10.0f, "", 5.0f);
}

uint16_t limitSimParamValue(const SimParamDef& def, uint32_t value)
{
    switch (def.kind)
    {
    case SimParamDef::list:
        return (uint16_t) juce::jmin<uint32_t>(value, (uint32_t) juce::jmax(0, def.labels.size() - 1));
    case SimParamDef::integer:
        return (uint16_t) juce::jlimit<uint32_t>((uint32_t) def.minimum, (uint32_t) def.maximum, value);
    case SimParamDef::continuous:
    default:
        return (uint16_t) juce::jmin<uint32_t>(value, kSimFullScale);
    }
}

juce::String formatSimParamValue(const SimParamDef& def, uint16_t value)
{
    switch (def.kind)
    {
    case SimParamDef::list:
        return def.labels[value];
    case SimParamDef::integer:
        return juce::String(value) + def.unit;
    case SimParamDef::continuous:
    default:
    {
        const double v = def.minimum + (def.maximum - def.minimum) * (double) value / (double) kSimFullScale;
        // Rounded first, so a value a hair below zero does not show as -0.00.
        const double shown = std::round(v * 100.0) / 100.0 + 0.0;
        return juce::String(shown == 0.0 ? 0.0 : shown, 2) + def.unit;
    }
    }
}

uint8_t simParamPosition(const SimParamDef& def, uint16_t value)
{
    switch (def.kind)
    {
    case SimParamDef::list:
    case SimParamDef::integer:
    {
        const float span = def.maximum - def.minimum;
        const float index = def.kind == SimParamDef::list ? (float) value : (float) value - def.minimum;
        return span > 0.0f ? (uint8_t) juce::jlimit(0, 127, juce::roundToInt(index / span * 127.0f)) : 0;
    }
    case SimParamDef::continuous:
    default:
        return (uint8_t) juce::jlimit(0, 127, (int) ((uint32_t) value * 127 / kSimFullScale));
    }
}

uint16_t stepSimParamValue(const SimParamDef& def, uint16_t value, bool up, bool coarse)
{
    int step = coarse ? 10 : 1;
    if (def.kind == SimParamDef::continuous)
        step = coarse ? kSimFullScale / 10 : kSimFullScale / 100;
    const int next = (int) value + (up ? step : -step);
    return limitSimParamValue(def, (uint32_t) juce::jmax(0, next));
}

void getSimParamInfoWords(const SimParamDef& def, uint32_t words[5])
{
    auto bitsOf = [](float f)
    {
        uint32_t bits = 0;
        static_assert(sizeof(bits) == sizeof(f));
        std::memcpy(&bits, &f, sizeof(bits));
        return bits;
    };
    const uint32_t kind = def.kind == SimParamDef::continuous ? 0 : 1;
    words[0] = kind << 4;
    words[1] = bitsOf(def.minimum);
    words[2] = bitsOf(def.maximum);
    words[3] = bitsOf(1.0f);
    words[4] = def.defaultValue;
}

SimParamDef getSimModifierAttributeDef(int attribute)
{
    switch (attribute)
    {
    case 0:
        return makeList(modifierSources);
    case 1:
    case 3:
    case 12:
        return makeContinuous(0.0f, 100.0f, " %", 0.0f);
    case 2:
    case 5:
    case 13:
        return makeContinuous(0.0f, 100.0f, " %", 100.0f);
    case 4:
        return makeContinuous(0.0f, 100.0f, " %", 50.0f);
    case 6:
        return makeList({"LINEAR", "LOG", "EXP", "S-CURVE"});
    case 7:
        return makeContinuous(0.0f, 1000.0f, " ms", 0.0f);
    case 8:
    case 9:
        return makeInteger(0, 16383, "", 0);
    case 10:
        return makeList({"OFF", "FAST", "MEDIUM", "SLOW"});
    case 11:
        return makeList({"OFF", "ON"});
    case 14:
    default:
        return makeContinuous(-100.0f, 100.0f, " %", 0.0f);
    }
}
