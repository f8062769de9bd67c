/*
 * Checks how an effect manager turns block and parameter ids into display text: a block's type, a
 * parameter's label and the description of a modifier slot. The tests store parameter replies in
 * one of the manager's sets, pass in a layout tree (the built-in one, a small XML literal or null)
 * and compare the text written to an out argument. That argument starts with a marker, so text
 * left alone can be told from text written. Type values are stored before names are asked for,
 * because the stored type picks the layout variant to search.
 */
#include "LayoutTestSupport.h"
#include "model/Kr5EffectManager.h"

#include <gtest/gtest.h>

namespace
{
void setValue(EffectManager& m, int set, int blockId, int paramId, const juce::String& text)
{
    ParamReply r;
    r.blockId = (uint16_t) blockId;
    r.paramId = (uint16_t) paramId;
    r.text = text;
    m.setParameterValue(set, r);
}

// The name tables are added before load runs. The parsed tree is released on return, so the
// layouts handed out have to stand without it.
std::unique_ptr<Kr5EffectLayoutManager> builtInLayouts()
{
    auto m = std::make_unique<Kr5EffectLayoutManager>();
    appendLayoutNameTables(*m);
    auto root = parseBuiltInLayoutFile();
    m->load(root.get());
    return m;
}

// Gives "(none)" when getParameterName leaves its out string untouched; that is how the cases
// below expect a missing name to show.
juce::String nameOf(const EffectManager& m, int blockId, int paramId, EffectLayoutManager* layouts)
{
    juce::String out = "(none)";
    m.getParameterName(blockId, paramId, layouts, out);
    return out;
}
} // namespace

TEST(EffectNames, TypeTextReadsTheTypeSelectorOfTheSet)
{
    Kr5EffectManager m;
    setValue(m, 0, 112, 0, "Digital"); // DELAY_MODEL, which the catalogue names
    setValue(m, 0, 112, 1, "Stereo");  // DELAY_TYPE, which names the variant
    setValue(m, 1, 112, 1, "Mono");
    setValue(m, 0, 110, 0, "Hall");
    setValue(m, 0, 141, 0, "Sine");
    setValue(m, 0, 139, 7, "Modern"); // the noise gate's type is parameter 7
    struct Case
    {
        int blockId, set;
        const char* text;
    };
    const Case cases[] = {
        {112, 0, "Stereo"}, {112, 1, "Mono"}, {112, 2, ""},       {112, 4, ""},
        {112, -1, ""},      {110, 0, "Hall"}, {139, 0, "Modern"}, {141, 0, ""}, // Controllers: no type selector
        {113, 0, ""},                                                           // no value store
        {0, 0, ""},         {106, 0, ""},                                       // an Amp id this unit lacks
    };
    for (auto& c : cases)
    {
        // The marker proves that an empty result is written and not merely left: block 112 in set
        // 2, where nothing was stored, has to turn "stale" into "".
        juce::String out = "stale";
        m.getEffectTypeText(c.blockId, c.set, out);
        EXPECT_EQ(out, c.text) << c.blockId << " set " << c.set;
    }
}

TEST(EffectNames, ParameterNamesComeFromTheVariantOfTheXType)
{
    Kr5EffectManager m;
    auto layouts = builtInLayouts();
    struct Case
    {
        const char* xType; // null: no type value stored
        int paramId;
        const char* name;
    };
    const Case cases[] = {
        {"Stereo", 26, "Right Time"}, // only the stereo variant has it
        {"STEREO", 26, "Right Time"}, // variant names compare without case
        {"Mono", 26, "(none)"},        {"Mono", 2, "Time"},
        {"Mono", 23, "Input Gain"},    // the line feed of the label becomes a space
        {"Mono", 20, "Bypass Mode"},   // mixer controls count
        {"Unknown", 23, "Input Gain"}, // no variant of that name: the first
        {nullptr, 23, "Input Gain"},   {"Mono", 32, "(none)"},
        {"Mono", 0x10000 + 2, "Time"}, // parameter ids compare as 16 bits
    };
    for (auto& c : cases)
    {
        // A new manager for each row, so the null row really has no stored type and no earlier
        // row's type can decide the variant.
        Kr5EffectManager fresh;
        if (c.xType != nullptr)
        {
            setValue(fresh, 0, 112, 1, c.xType);
            setValue(fresh, 1, 112, 1, "Mono"); // Y never decides
        }
        EXPECT_EQ(nameOf(fresh, 112, c.paramId, layouts.get()), c.name) << (c.xType ? c.xType : "-") << c.paramId;
    }
    EXPECT_EQ(nameOf(m, 112, 2, nullptr), "(none)");
    EXPECT_EQ(nameOf(m, 106, 2, layouts.get()), "(none)"); // no layout for a block this unit lacks
}

TEST(EffectNames, SequencerStagesAreNamedWithoutLayouts)
{
    Kr5EffectManager m;
    // The layout has a label of its own for CONTROLLERS_SEQ1, "Stage", which no case expects: the
    // numbered stage names come before the layout's labels.
    auto layouts =
        loadLayouts("<EditorControls name=\"Controllers\"><EffectVariants><EffectVariant>"
                    "<Page layout=\"CONTROLLERS_GENERIC_LAYOUT\"><Parameters><Row>"
                    "<EditorControl type=\"knob\" name=\"Auto Delay\" parameterName=\"CONTROLLERS_AUTODELAY\"/>"
                    "<EditorControl type=\"knob\" name=\"Stage\" parameterName=\"CONTROLLERS_SEQ1\"/>"
                    "</Row></Parameters></Page></EffectVariant></EffectVariants></EditorControls>");
    // Stages lie in two runs with a gap between: 37 to 52 give id minus 36, and 55 to 70 give id
    // minus 38, so 70 is stage 32. Id 53 falls in the gap and takes its name from the layout.
    const std::pair<int, const char*> cases[] = {
        {37, "Sequencer 1"},  {52, "Sequencer 16"}, {55, "Sequencer 17"},
        {70, "Sequencer 32"}, {53, "Auto Delay"},   {36, "(none)"},
    };
    for (auto& [param, name] : cases)
        EXPECT_EQ(nameOf(m, 141, param, layouts.get()), name) << param;
    EXPECT_EQ(nameOf(m, 141, 40, nullptr), "Sequencer 4");
    EXPECT_EQ(nameOf(m, 141, 53, nullptr), "(none)");
}

TEST(EffectNames, PagesOutsideTheFirmwareAreSkippedAndListsSearchedInOrder)
{
    // Five controls share DELAY_TIME under different labels, so the name returned tells which page
    // and list was reached first. On the third page the XML order is the reverse of the expected
    // search order, so reading in document order would fail.
    auto layouts = loadLayouts(
        "<EditorControls name=\"Delay\"><EffectVariants><EffectVariant name=\"Mono\">"
        "<Page layout=\"GENERIC_EFFECT_LAYOUT\" version_gtet=\"5,2\"><Parameters><Row>"
        "<EditorControl type=\"knob\" name=\"New Time\" parameterName=\"DELAY_TIME\"/></Row></Parameters></Page>"
        "<Page layout=\"GENERIC_EFFECT_LAYOUT\" version_lt=\"5,4\"><Parameters><Row>"
        "<EditorControl type=\"knob\" name=\"Old Time\" parameterName=\"DELAY_TIME\"/></Row></Parameters></Page>"
        "<Page layout=\"GENERIC_EFFECT_LAYOUT\"><Mixer><Row>"
        "<EditorControl type=\"knob\" name=\"Mixer Time\" parameterName=\"DELAY_TIME\"/></Row></Mixer>"
        "<Parameters><Row><EditorControl type=\"knob\" name=\"Row Time\" parameterName=\"DELAY_TIME\"/></Row>"
        "</Parameters><EditorControl type=\"knob\" name=\"Page Time\" parameterName=\"DELAY_TIME\"/></Page>"
        "</EffectVariant></EffectVariants></EditorControls>");
    struct Case
    {
        int32_t major, minor;
        const char* name;
    };
    // At 5.2 both gated pages apply, from 5.2 on and below 5.4, and the earlier page wins. At 5.1
    // only the second applies, at 6.0 only the first of the two.
    const Case cases[] = {
        {0, 0, "Old Time"}, // before the version is known
        {5, 1, "Old Time"},
        {5, 2, "New Time"},
        {6, 0, "New Time"},
    };
    for (auto& c : cases)
    {
        Kr5EffectManager m;
        m.firmwareMajor = c.major;
        m.firmwareMinor = c.minor;
        EXPECT_EQ(nameOf(m, 112, 2, layouts.get()), c.name) << c.major << "." << c.minor;
    }
    // With the first two pages gated out: page controls before rows before mixer.
    layouts->layouts[0]->variants[0]->pages[0]->firmwareGate.lowerMajor = 99;
    Kr5EffectManager m;
    // Version 5.4 closes the page meant for versions below 5.4, and the raised lower bound closes
    // the first, which leaves the ungated page.
    m.firmwareMajor = 5;
    m.firmwareMinor = 4;
    EXPECT_EQ(nameOf(m, 112, 2, layouts.get()), "Page Time");
}

TEST(EffectNames, ModifierSlotsAreDescribed)
{
    Kr5EffectManager m;
    // Loaded before any slot is described, so that source value 1 can read as "LFO 1A". Value 99
    // has no name and leaves an empty place between the colons.
    m.loadModifierSourceNames();
    auto layouts = builtInLayouts();
    setValue(m, 0, 112, 1, "Mono");

    auto* first = m.modifierSlots[0];
    first->blockId = 112;
    first->paramId = 2;
    first->entries[0].value = 1;
    auto* second = m.modifierSlots[1];
    second->blockId = 112;
    second->paramId = 2;
    second->entries[0].value = 99; // a source without a name

    struct Case
    {
        int modifierId;
        bool found;
        const char* text;
    };
    // The slot index is the id minus 100 and the number shown is one higher: 115 is slot 15,
    // printed as 16. Ids 99 and 116 lie just outside, so they return false and leave the text
    // alone.
    const Case cases[] = {
        {100, true, "01 : LFO 1A : Delay 1 (Time)"},
        {101, true, "02 :  : Delay 1 (Time)"},
        {102, true, "03 : Not Used"},
        {115, true, "16 : Not Used"},
        {99, false, "unchanged"},
        {116, false, "unchanged"},
    };
    for (auto& c : cases)
    {
        juce::String out = "unchanged";
        EXPECT_EQ(m.describeModifier(c.modifierId, layouts.get(), out), c.found) << c.modifierId;
        EXPECT_EQ(out, c.text) << c.modifierId;
    }
}
