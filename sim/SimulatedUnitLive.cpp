#include "sim/SimulatedUnit.h"

#include "midi/SysExFrame.h"
#include "sim/SimParameterCatalogue.h"

// The editor lists the knobs it wants to hear about: a count, then two
// septets per id. The answer gives each listed knob's position at once; an
// empty list stops the reports and is acknowledged.
void SimulatedUnit::answerKnobBroadcastList(const ByteReader& q, Answers& out)
{
    constexpr int maxIds = 16;
    const int count = juce::jmin((int) (q.u8(6) & 0x7F), maxIds);
    knobBroadcastIds.clear();
    for (int k = 0; k < count && 8 + 2 * k < (int) q.size(); ++k)
        knobBroadcastIds.push_back((int) q.septet14(7 + 2 * k));
    if (knobBroadcastIds.empty())
    {
        answer(out, SYSEX_BROADCAST_KNOB, status(SYSEX_BROADCAST_KNOB, resultOk));
        return;
    }
    answer(out, SYSEX_BROADCAST_KNOB, frame(SYSEX_BROADCAST_KNOB, knobPositionsPayload(-1)));
}

// position < 0: where each knob of the edited block stands now.
std::vector<uint8_t> SimulatedUnit::knobPositionsPayload(int position) const
{
    const auto& p = current();
    const bool shown = editBlock != 0 && hasBlock(p, editBlock);
    std::vector<uint8_t> payload;
    for (const int id : knobBroadcastIds)
    {
        appendSeptet14(payload, (uint32_t) id);
        int at = position;
        if (at < 0)
            at = shown ? simParamPosition(getSimParamDef(editBlock, id), valueOf(p, editBlock, id)) : 0;
        payload.push_back((uint8_t) (at & 0x7F));
    }
    return payload;
}

// 1 asks for looper reports, 0 ends them. Turning them on answers with the
// looper's state; turning them off is acknowledged.
void SimulatedUnit::answerLooperReporting(const ByteReader& q, Answers& out)
{
    looperReporting = q.u8(6) != 0;
    if (looperReporting)
        answer(out, SYSEX_LOOPER_STATE,
               frame(SYSEX_LOOPER_STATE, {(uint8_t) (looperFlags & 0x7F), (uint8_t) (looperPosition & 0x7F)}));
    else
        answer(out, SYSEX_LOOPER_STATE, status(SYSEX_LOOPER_STATE, resultOk));
}

bool SimulatedUnit::sendListedKnobPositions(int position)
{
    std::vector<uint8_t> payload;
    {
        const juce::ScopedLock sl(lock);
        if (knobBroadcastIds.empty())
            return false;
        payload = knobPositionsPayload(juce::jlimit(0, 127, position));
    }
    sendUnsolicited(frame(SYSEX_BROADCAST_KNOB, payload));
    return true;
}

bool SimulatedUnit::setLooperTransport(int flags, int position)
{
    {
        const juce::ScopedLock sl(lock);
        looperFlags = flags & 0x7F;
        looperPosition = position & 0x7F;
        if (! looperReporting)
            return false;
    }
    sendUnsolicited(frame(SYSEX_LOOPER_STATE, {(uint8_t) (flags & 0x7F), (uint8_t) (position & 0x7F)}));
    return true;
}

std::vector<int> SimulatedUnit::getKnobBroadcastList() const
{
    const juce::ScopedLock sl(lock);
    return knobBroadcastIds;
}

bool SimulatedUnit::isLooperReporting() const
{
    const juce::ScopedLock sl(lock);
    return looperReporting;
}
