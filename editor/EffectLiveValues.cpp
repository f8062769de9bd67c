/*
 * Converts the unit's own reports into usable numbers: knob positions into switch or list values,
 * looper flags into model parameters, and curve words into points kept in graphCurve until the
 * next decode.
 */
#include "editor/EffectLiveValues.h"

#include "model/EffectManager.h"

namespace
{
constexpr uint16_t looperBlockId = 169;
constexpr int16_t looperPositionParam = (int16_t) 0xF000;

// The looper's transport bits and the parameters they stand for.
constexpr struct
{
    int16_t paramId;
    uint8_t mask;
} looperBits[] = {{16, 0x01}, {17, 0x02}, {18, 0x04}, {19, 0x08}, {21, 0x10}, {22, 0x20}, {20, 0x40}};
} // namespace

uint16_t EffectLiveValues::toggleValueAt(uint8_t position)
{
    return position >= 63 ? 1 : 0;
}

uint16_t EffectLiveValues::dropDownValueAt(int itemCount, uint8_t position)
{
    if (itemCount <= 0)
        return 0;
    // The step is rounded, so the last index needs a limit: five entries give 25, and 127 / 25 = 5
    // is held to 4.
    auto step = (uint16_t) (int) (127.0 / itemCount + 0.5);
    if (step == 0)
        step = 1;
    return (uint16_t) juce::jmin(position / step, itemCount - 1);
}

bool EffectLiveValues::storeLooperState(EffectManager& model, int set, const LooperState& state)
{
    // Asked before the writes, so it describes the state before this report.
    const bool existed = model.findValueStore(looperBlockId) != nullptr;
    auto write = [&](int16_t paramId, uint16_t value)
    {
        ParamReply reply;
        reply.blockId = looperBlockId;
        reply.paramId = (uint16_t) paramId;
        reply.value = value;
        model.setParameterValue(set, reply);
    };
    for (const auto& b : looperBits)
        write(b.paramId, (uint16_t) (state.flags & b.mask));
    write(looperPositionParam, state.position);
    return ! existed;
}

const float* EffectLiveValues::decodeGraph(const int32_t* words)
{
    // words must hold 128 entries. 0x1FFF gives 1, 0x3FFF becomes -1 before the division, and
    // 0x2000 falls just below -1.
    for (size_t i = 0; i < graphCurve.size(); ++i)
    {
        int32_t v = words[i] & 0x3FFF;
        if ((v & 0x2000) != 0)
            v -= 0x4000;
        graphCurve[i] = (float) v / 8191.0f;
    }
    return graphCurve.data();
}
