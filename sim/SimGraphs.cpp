/*
 * Turns a block's filter settings into the curve the simulated unit draws. simGraphBands picks the
 * bands for a block type and graph, reading each setting by its symbol through the caller's shown
 * function. simGraphWords then adds up the levels simBandLevelDb gives for those bands at each
 * point and packs the sum into a word. No state is kept between calls.
 */
#include "sim/SimGraphs.h"

#include "midi/BlockTypeTable.h"

#include <cmath>

// Dividing by simGraphPoints - 1 puts the last point on the top edge: point 0 gives 20 Hz, point
// 127 gives 20 * 1000 = 20,000 Hz, and neighbours differ by a factor of about 1.056.
double simGraphFrequency(int point)
{
    return 20.0 * std::pow(1000.0, (double) point / (double) (simGraphPoints - 1));
}

// The analogue prototypes of the usual biquads (s normalised to the band's
// frequency), so a peak lands exactly on its frequency with exactly its gain.
double simBandLevelDb(const SimFilterBand& band, double frequency)
{
    // Both values are divisors below. A band that fails the test adds 0 dB, so it leaves the sum
    // in simGraphWords unchanged.
    if (band.shape == SimFilterBand::flat || band.frequency <= 0.0 || band.q <= 0.0)
        return 0.0;
    const double w = frequency / band.frequency;
    const double w2 = w * w;
    const double q = band.q;
    // Dividing by 40 makes a the fourth root of the power gain. At a peak's centre w is 1 and the
    // ratio is a^4, so 12 dB of gain comes out as 12 dB.
    const double a = std::pow(10.0, band.gainDb / 40.0);
    const double sa = std::sqrt(a);
    const auto sq = [](double x) { return x * x; };
    const double poles = sq(1.0 - w2) + sq(w / q);
    double power = 1.0;
    switch (band.shape)
    {
    case SimFilterBand::peaking:
        power = (sq(1.0 - w2) + sq(w * a / q)) / (sq(1.0 - w2) + sq(w / (a * q)));
        break;
    case SimFilterBand::lowShelf:
        // Far below the frequency this tends to a^4, the full gain, and far above it to 1, or 0
        // dB. At the frequency it is a * a, half the gain in dB.
        power = a * a * (sq(a - w2) + sq(sa * w / q)) / (sq(1.0 - a * w2) + sq(sa * w / q));
        break;
    case SimFilterBand::highShelf:
        power = a * a * (sq(1.0 - a * w2) + sq(sa * w / q)) / (sq(a - w2) + sq(sa * w / q));
        break;
    case SimFilterBand::lowPass:
        power = 1.0 / poles;
        break;
    case SimFilterBand::highPass:
        power = sq(w2) / poles;
        break;
    case SimFilterBand::bandPass:
        power = sq(w / q) / poles;
        break;
    case SimFilterBand::notch:
        power = sq(1.0 - w2) / poles;
        break;
    case SimFilterBand::flat:
    default:
        break;
    }
    // A notch is silent at its centre; the curve bottoms out instead.
    const double db = 10.0 * std::log10(juce::jmax(power, 1.0e-12));
    // Two equal sections double the dB: a low pass with q 0.7 is about 3.1 dB down at its
    // frequency, and 6.2 dB down with order 4. Peaks and shelves ignore the order.
    const bool cascaded = band.order == 4 && band.shape != SimFilterBand::peaking &&
                          band.shape != SimFilterBand::lowShelf && band.shape != SimFilterBand::highShelf;
    return cascaded ? 2.0 * db : db;
}

namespace
{
SimFilterBand band(SimFilterBand::Shape shape, double frequency, double q, double gainDb)
{
    SimFilterBand b;
    b.shape = shape;
    b.frequency = frequency;
    b.q = q;
    b.gainDb = gainDb;
    return b;
}

// The two peaking bands behind the wet signal of the delay and the reverb.
std::vector<SimFilterBand> wetEq(const juce::String& prefix, const std::function<double(const char*)>& shown)
{
    std::vector<SimFilterBand> bands;
    for (const auto* n : {"1", "2"})
        bands.push_back(band(SimFilterBand::peaking, shown((prefix + "_FREQ" + n).toRawUTF8()),
                             shown((prefix + "_Q" + n).toRawUTF8()), shown((prefix + "_GAIN" + n).toRawUTF8())));
    return bands;
}

// FILTER_TYPE: NULL, LOWPASS, BANDPASS, HIGHPASS, LOW SHELF, HIGH SHELF,
// PEAKING, NOTCH.
const SimFilterBand::Shape filterShapes[] = {SimFilterBand::flat,     SimFilterBand::lowPass,  SimFilterBand::bandPass,
                                             SimFilterBand::highPass, SimFilterBand::lowShelf, SimFilterBand::highShelf,
                                             SimFilterBand::peaking,  SimFilterBand::notch};

// The parametric EQ's outer bands shelve, peak or block (cut everything
// beyond them); its inner bands peak or shelve.
std::vector<SimFilterBand> parametric(const std::function<double(const char*)>& shown)
{
    using S = SimFilterBand;
    const int lowType = (int) shown("PEQ_LFTYPE"), highType = (int) shown("PEQ_HFTYPE");
    const int lowMidType = (int) shown("PEQ_LMTYPE"), highMidType = (int) shown("PEQ_HMTYPE");
    // An outer type that is neither 0 nor 1 blocks, which means a high pass for the low band and a
    // low pass for the high band.
    const S::Shape shapes[] = {
        lowType == 0   ? S::lowShelf
        : lowType == 1 ? S::peaking
                       : S::highPass,
        lowMidType == 1 ? S::lowShelf : S::peaking,
        S::peaking,
        highMidType == 1 ? S::highShelf : S::peaking,
        highType == 0   ? S::highShelf
        : highType == 1 ? S::peaking
                        : S::lowPass,
    };
    std::vector<SimFilterBand> bands;
    for (int i = 0; i < 5; ++i)
    {
        const juce::String n(i + 1);
        bands.push_back(band(shapes[i], shown(("PEQ_FREQ" + n).toRawUTF8()), shown(("PEQ_Q" + n).toRawUTF8()),
                             shown(("PEQ_GAIN" + n).toRawUTF8())));
    }
    return bands;
}
} // namespace

std::vector<SimFilterBand> simGraphBands(int32_t blockType, int graphIndex,
                                         const std::function<double(const char*)>& shown)
{
    if (blockType == BLOCKTYPE_DELAY && graphIndex == 1)
        return wetEq("DELAY", shown);
    if (blockType == BLOCKTYPE_REVERB && graphIndex == 1)
        return wetEq("REVERB", shown);
    if (blockType == BLOCKTYPE_PARAMETRIC_EQ && graphIndex == 0)
        return parametric(shown);
    if (blockType == BLOCKTYPE_FILTER && graphIndex == 0)
    {
        // The number indexes filterShapes, so that table must keep the order of the FILTER_TYPE
        // labels. A number outside it gives a flat band.
        const int type = (int) shown("FILTER_TYPE");
        auto b = band(juce::isPositiveAndBelow(type, (int) std::size(filterShapes)) ? filterShapes[type]
                                                                                    : SimFilterBand::flat,
                      shown("FILTER_FREQ"), shown("FILTER_Q"), shown("FILTER_GAIN"));
        b.order = (int) shown("FILTER_ORDER") == 1 ? 4 : 2;
        return {b};
    }
    return {};
}

std::vector<uint16_t> simGraphWords(const std::vector<SimFilterBand>& bands)
{
    std::vector<uint16_t> words;
    for (int i = 0; i < simGraphPoints; ++i)
    {
        double db = 0.0;
        for (const auto& b : bands)
            db += simBandLevelDb(b, simGraphFrequency(i));
        const double v = juce::jlimit(-1.0, 1.0, db / simGraphRangeDb);
        // 6 dB gives 0.25 and the word 2048; -6 dB gives -2048, which the mask turns into 14336,
        // its fourteen-bit two's complement.
        words.push_back((uint16_t) (juce::roundToInt(v * 8191.0) & 0x3FFF));
    }
    return words;
}
