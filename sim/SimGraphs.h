#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <vector>

// The curves the simulated unit draws on its graph pages: the level of the
// block's filters in dB over 20 Hz to 20 kHz on a logarithmic axis, one
// point per 128th of it. A point's value is its level / simGraphRangeDb,
// limited to -1..1 and sent as fourteen bits, sign-extended.
constexpr int simGraphPoints = 128;
constexpr double simGraphRangeDb = 24.0;

// The frequency point i of a curve stands for.
double simGraphFrequency(int point);

// One filter of a block, as its parameters set it.
struct SimFilterBand
{
    enum Shape
    {
        flat,
        peaking,
        lowShelf,
        highShelf,
        lowPass,
        highPass,
        bandPass,
        notch
    };

    Shape shape = flat;
    double frequency = 1000.0;
    double q = 0.7;
    double gainDb = 0.0;
    int order = 2; // 4: two sections in a row
};

// The level of a second-order analogue section at a frequency, in dB.
double simBandLevelDb(const SimFilterBand& band, double frequency);

// The bands a block's curve graphIndex is made of. shown(parameter symbol)
// gives the number the unit shows for that parameter of the block (its
// label's index for a list). Blocks and graphs without filters give none:
// a flat line.
std::vector<SimFilterBand> simGraphBands(int32_t blockType, int graphIndex,
                                         const std::function<double(const char*)>& shown);

// The 128 words of the curve of these bands.
std::vector<uint16_t> simGraphWords(const std::vector<SimFilterBand>& bands);
