// The curves of the EQ and filter pages, drawn from what the simulated unit
// sends for the block's own parameters. Expected points are worked out here
// from the graph's formula: the filters' level in dB at 20 Hz * 1000^(i/127),
// a quarter of the display per 6 dB (24 dB reach the edge).

#include "editor/EffectPagesRig.h"
#include "widgets/QVSGraphComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
constexpr uint16_t reverb1 = 110;
constexpr uint16_t delay1 = 112;
constexpr uint16_t filter1 = 131;
constexpr int freeCell = 4;

double frequencyOf(int point)
{
    return 20.0 * std::pow(1000.0, point / 127.0);
}

// The analogue peaking section: gain A^2 at its centre frequency, 1 far away.
double peakingDb(double f, double centre, double q, double gainDb)
{
    const std::complex<double> s(0.0, f / centre);
    const double a = std::pow(10.0, gainDb / 40.0);
    const auto h = (s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0);
    return 20.0 * std::log10(std::abs(h));
}

double displayed(double db)
{
    return juce::jlimit(-1.0, 1.0, db / 24.0);
}

struct GraphPage : EffectPagesRig
{
    ~GraphPage() override { manager->removeRequestEventListener(page.get()); }

    // Connected; from then on the page hears the request engine, as in the
    // program.
    void connectAndListen()
    {
        connectUnit();
        takeIdentity();
        manager->addRequestEventListener(page.get());
    }

    void open(uint16_t block, const juce::String& tab)
    {
        learnDefinitions(block);
        select(block);
        juce::Button* found = nullptr;
        for (auto* t : page->getView().getTabs())
            if (t->getButtonText() == tab)
                found = t;
        ASSERT_NE(found, nullptr) << tab;
        page->selectPage(found);
        ASSERT_NE(page->getView().getGraph(), nullptr) << "the " << tab << " page has a graph";
        redraw();
    }

    int16_t param(uint16_t block, const char* symbol) const
    {
        return (int16_t) layouts->getParameterIndex(lookupBlockType(block), symbol);
    }

    // The raw value that shows as the number asked for on a continuous
    // parameter, from the range the unit described.
    void set(uint16_t block, const char* symbol, double shown)
    {
        const auto id = param(block, symbol);
        const auto* def = effects.getParameterDefinition(block, id);
        ASSERT_NE(def, nullptr) << symbol;
        const auto raw = juce::roundToInt((shown - def->minimum) / (def->maximum - def->minimum) * 65534.0);
        setRaw(block, symbol, (uint16_t) raw);
    }

    void setRaw(uint16_t block, const char* symbol, uint16_t raw)
    {
        ASSERT_TRUE(page->startSetParam(block, param(block, symbol), raw, 1));
        ASSERT_TRUE(runUntilEnded(requestSetParam));
    }

    // The number the unit shows for the parameter now.
    double shown(uint16_t block, const char* symbol) const
    {
        ParamReply r;
        EXPECT_TRUE(effects.getParameterValue(block, param(block, symbol), 0, r)) << symbol;
        return r.text.getDoubleValue();
    }

    void redraw()
    {
        page->startGraphQuery();
        ASSERT_TRUE(runUntilEnded(requestQueryEffectGraphIndex));
    }

    float point(int i) const
    {
        auto* curve = page->getView().getGraph()->getDisplay().getCurves()[0];
        return curve != nullptr && curve->points != nullptr ? curve->points[i] : -99.0f;
    }

    void expectFlat(const juce::String& what) const
    {
        for (int i = 0; i < 128; ++i)
            ASSERT_NEAR(point(i), 0.0f, 1.5f / 8191.0f) << what << " at point " << i;
    }

    // Peaking bands (prefix_FREQn, _Qn, _GAINn) summed, checked at several x.
    void expectBands(uint16_t block, const juce::String& prefix, juce::StringArray numbers) const
    {
        for (int i : {0, 17, 40, 63, 64, 85, 100, 127})
        {
            double db = 0.0;
            for (auto& n : numbers)
                db += peakingDb(frequencyOf(i), shown(block, (prefix + "_FREQ" + n).toRawUTF8()),
                                shown(block, (prefix + "_Q" + n).toRawUTF8()),
                                shown(block, (prefix + "_GAIN" + n).toRawUTF8()));
            EXPECT_NEAR(point(i), displayed(db), 1.5 / 8191.0) << prefix << " at point " << i;
        }
    }
};
} // namespace

TEST(GraphCurves, DelayAndReverbEqAreFlatAtZeroDecibelsAndPeakWhereTheirBandsAre)
{
    const struct
    {
        uint16_t block;
        const char* prefix;
    } blocks[] = {{delay1, "DELAY"}, {reverb1, "REVERB"}};
    for (const auto& b : blocks)
    {
        GraphPage rig;
        rig.connectAndListen();
        rig.open(b.block, "EQ");
        const juce::String prefix(b.prefix);
        EXPECT_NEAR(rig.shown(b.block, (prefix + "_GAIN1").toRawUTF8()), 0.0, 0.005);
        EXPECT_NEAR(rig.shown(b.block, (prefix + "_GAIN2").toRawUTF8()), 0.0, 0.005);
        rig.expectFlat(prefix + " EQ at 0 dB");

        // Band 1 up 12 dB at the frequency of point 64, band 2 down 6 dB at
        // that of point 100.
        rig.set(b.block, (prefix + "_FREQ1").toRawUTF8(), frequencyOf(64));
        rig.set(b.block, (prefix + "_Q1").toRawUTF8(), 2.0);
        rig.set(b.block, (prefix + "_GAIN1").toRawUTF8(), 12.0);
        rig.set(b.block, (prefix + "_FREQ2").toRawUTF8(), frequencyOf(100));
        rig.set(b.block, (prefix + "_Q2").toRawUTF8(), 4.0);
        rig.set(b.block, (prefix + "_GAIN2").toRawUTF8(), -6.0);
        rig.redraw();
        rig.expectBands(b.block, prefix, {"1", "2"});
        EXPECT_NEAR(rig.point(64), 12.0 / 24.0, 0.01) << "the peak is at its frequency with its gain";
        EXPECT_NEAR(rig.point(100), -6.0 / 24.0, 0.01);
        EXPECT_NEAR(rig.point(0), 0.0, 0.01) << "far from both bands";
    }
}

TEST(GraphCurves, TheFilterOfTypeNullIsFlatAndAPeakingFilterPeaksAtItsFrequency)
{
    GraphPage rig;
    rig.connectAndListen();
    rig.manager->start(InsertBlockArgs{{filter1 << 16 | freeCell}});
    ASSERT_TRUE(rig.runUntilEnded(requestInsertBlock));
    rig.open(filter1, "Filter");
    rig.setRaw(filter1, "FILTER_TYPE", 0);
    rig.redraw();
    ParamReply type;
    ASSERT_TRUE(rig.effects.getParameterValue(filter1, rig.param(filter1, "FILTER_TYPE"), 0, type));
    EXPECT_EQ(type.text, "NULL");
    rig.expectFlat("the Null filter");

    rig.setRaw(filter1, "FILTER_TYPE", 6);
    rig.set(filter1, "FILTER_FREQ", frequencyOf(40));
    rig.set(filter1, "FILTER_Q", 1.0);
    rig.set(filter1, "FILTER_GAIN", 9.0);
    rig.redraw();
    for (int i : {0, 20, 40, 60, 90, 127})
        EXPECT_NEAR(rig.point(i),
                    displayed(peakingDb(frequencyOf(i), rig.shown(filter1, "FILTER_FREQ"),
                                        rig.shown(filter1, "FILTER_Q"), rig.shown(filter1, "FILTER_GAIN"))),
                    1.5 / 8191.0)
            << "at point " << i;
    EXPECT_NEAR(rig.point(40), 9.0 / 24.0, 0.01);
}
