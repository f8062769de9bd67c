#include "UnitProbe.h"

#include "midi/BlockTypeTable.h"
#include "midi/SysExCodecs.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace simtest;

namespace
{
// The text the unit shows for a parameter of the edit buffer.
juce::String shownText(UnitProbe& p, uint16_t block, uint16_t param)
{
    juce::MidiMessage request;
    const ParamSetRequest q{block, param, 0, 0};
    buildParamSetMessage(request, &q);
    p.out.clear();
    p.unit.receive(request);
    ParamReply reply;
    if (p.out.size() != 1 || ! decodeParamReply(messageOf(p.out[0]), reply))
        return {};
    return reply.text;
}

bool isRound(const juce::String& number)
{
    const double v = number.getDoubleValue();
    return std::abs(v - std::round(v)) < 1e-9;
}
} // namespace

// What a newcomer sees first: the factory presets hold values a person would
// have set, not the nearest step of the control to one.
TEST(SimPresetValues, FrequenciesAndTimesOfTheFactoryPresetsReadAsRoundValues)
{
    struct Known
    {
        uint16_t block;
        const char* symbolWord;
        uint16_t param;
        const char* text;
    };
    // Delay 1 (112): time 2, low cut 10, high cut 11; Reverb 1 (110): pre-delay 9.
    const Known known[] = {
        {112, "DELAY_TIME", 2, "500.0 ms"},
        {112, "DELAY_LOCUT", 10, "1000 Hz"},
        {112, "DELAY_HICUT", 11, "1000 Hz"},
        {110, "REVERB_PREDELAY", 9, "100.0 ms"},
    };
    const ScopedModelId model(kr5MkIIModelId);
    for (int location : {0, 1, 6, 127})
    {
        UnitProbe p;
        p.ask(SYSEX_RECALL_PATCH, {(uint8_t) (location >> 7), (uint8_t) (location & 0x7F)});
        for (const auto& k : known)
            EXPECT_EQ(shownText(p, k.block, k.param), k.text) << k.symbolWord << " in preset " << location;

        int seen = 0;
        for (auto block : p.unit.getGrid())
        {
            if (block == 0)
                continue;
            for (int param = 0; param < getBlockParamCount(block); ++param)
            {
                const auto text = shownText(p, block, (uint16_t) param);
                if (! text.endsWith(" Hz") && ! text.endsWith(" ms"))
                    continue;
                ++seen;
                EXPECT_TRUE(isRound(text.upToFirstOccurrenceOf(" ", false, false)))
                    << "block " << block << " parameter " << param << " of preset " << location << ": " << text;
            }
        }
        EXPECT_GT(seen, 10) << location;
    }
}
