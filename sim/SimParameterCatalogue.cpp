#include "sim/SimParameterCatalogue.h"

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

constexpr int controllersBlock = 141;
constexpr int outputPreBlock = 140;
constexpr int outputPostBlock = 173;
} // namespace

SimParamDef getSimParamDef(int blockId, int paramId)
{
    if (paramId == kSimEngageParam)
        return makeList({"ENGAGED", "BYPASSED"});
    if (blockId == controllersBlock && paramId == 32)
        return makeInteger(30, 250, " BPM", 120);
    if (blockId == controllersBlock && paramId == 33)
        return makeList({"PRESET", "GLOBAL"});
    if ((blockId == outputPreBlock || blockId == outputPostBlock) && paramId < 8)
        return makeContinuous(-80.0f, 20.0f, " dB", 0.0f);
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
        const float v = def.minimum + (def.maximum - def.minimum) * (float) value / (float) kSimFullScale;
        return juce::String(v, 2) + def.unit;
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
