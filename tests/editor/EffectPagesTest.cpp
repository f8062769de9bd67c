// The effect page follows the selected block: the request for its values,
// then the tabs of its variant and the widgets of the page with the unit's
// values; gates on firmware and controlling parameters; the tab numbering.

#include "EffectPagesRig.h"
#include "model/EffectVariantLayout.h"
#include "model/LayoutPage.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSDropDownEx.h"
#include "widgets/QVSRotaryKnob.h"

#include <gtest/gtest.h>

namespace
{
// The block most tests here select. The page shows it as "Delay 1", and its parameters are looked
// up under BLOCKTYPE_DELAY. Tests that need to move the selection to another block use 113.
constexpr uint16_t delay1 = 112;

// A Delay family of the test's own: gated controls, pages numbered 0, 1, 1, 2
// with the two number-1 pages for different delay types, and a second variant.
const juce::String delayPages = R"(
<EditorControls name="Delay"><EffectVariants>
  <EffectVariant name="Mono" value="0">
    <Page name="Main" layout="GENERIC_EFFECT_LAYOUT"><Parameters><Row>
      <EditorControl name="Time" type="knob" parameterName="DELAY_TIME"
                     controllingParamName="DELAY_TEMPO" controllingParamValue="0,2"/>
      <EditorControl name="Feedback" type="knob" parameterName="DELAY_FEED"
                     controllingParamName="DELAY_MODEL" controllingParamStrValue="xx, ANALOG"/>
      <EditorControl name="Drive" type="knob" parameterName="DELAY_DRIVE" version_gtet="5,3"/>
      <EditorControl name="Level" type="knob" parameterName="DELAY_LEVEL" version_lt="5,3"/>
      <EditorControl name="Pan" type="knob" parameterName="DELAY_PAN"
                     controllingParamName="DELAY_MODEL" controllingParamStrValue="TAPE,"/>
    </Row></Parameters></Page>
    <Page name="Tape" typeContains="TAPE" pageNum="1" layout="GENERIC_EFFECT_LAYOUT"/>
    <Page name="Lo-Fi" typeContains="LO-FI" pageNum="1" layout="GENERIC_EFFECT_LAYOUT"/>
    <Page name="Last" pageNum="2" layout="GENERIC_EFFECT_LAYOUT"/>
    <Page name="New" pageNum="3" layout="GENERIC_EFFECT_LAYOUT" version_gtet="5,3"/>
  </EffectVariant>
  <EffectVariant name="Stereo" value="1">
    <Page name="Wide" layout="GENERIC_EFFECT_LAYOUT"/>
  </EffectVariant>
</EffectVariants></EditorControls>)";
} // namespace

// Runs the whole path: the selection starts a request, the rig is driven until that request ends,
// and the page is checked against the received values. The PageBench tests further down put values
// into the model by hand instead and need no unit.
TEST(EffectPagesSim, SelectingDelayOneShowsTheMonoVariantWithTheUnitsValues)
{
    // Each step builds on the one before: connection, identity, parameter definitions, and only
    // then the selection whose values those definitions describe.
    EffectPagesRig rig;
    rig.connectUnit();
    rig.takeIdentity();
    rig.learnDefinitions(delay1);

    // Selecting the block only starts the request. The rig must run until it ends, and
    // showBlockData then brings the values to the page, so the checks on tabs and widgets have to
    // come after all three.
    rig.page->gridBlockSelected(delay1, false);
    EXPECT_TRUE(rig.manager->getRequest(requestQueryEffectAllParams).active);
    ASSERT_TRUE(rig.runUntilEnded(requestQueryEffectAllParams));
    rig.showBlockData();

    EXPECT_EQ(rig.visibleTabs(), juce::StringArray({"Basic", "Modulation", "Ducking", "EQ", "Advanced"}))
        << "the type is DIGITAL: neither the Tape nor the Lo-Fi page";
    ASSERT_NE(rig.page->getView().getVariant(), nullptr);
    EXPECT_EQ(rig.page->getView().getVariant()->name, "Mono") << "matched by the unit's type text";
    EXPECT_TRUE(rig.page->getView().getTabs()[0]->getToggleState());
    EXPECT_EQ(rig.page->getView().getEffectName()->getText(), "Delay 1");

    // Parameters on the 80 by 112 grid from (184, 44), the mixer from (672, 44).
    const struct
    {
        const char* name;
        juce::Point<int> at;
    } placed[] = {{"Type", {184, 44}},     {"Time", {264, 44}},    {"Feedback", {424, 44}},
                  {"Low Cut", {184, 156}}, {"Drive", {344, 156}},  {"Input Gain", {424, 156}},
                  {"Mix", {672, 44}},      {"Balance", {832, 44}}, {"Bypass Mode", {672, 200}}};
    // Worked positions: Feedback is column 3 of the first row, so x = 184 + 3 * 80 = 424. Low Cut
    // opens the second row, so y = 44 + 112 = 156. Balance lies two columns into the mixer, 672 +
    // 2 * 80 = 832. Bypass Mode at y = 200 is not on the 112 row step.
    for (const auto& p : placed)
    {
        auto* w = ParamControlUtilities::componentOf(rig.widgetNamed(p.name));
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->getPosition(), p.at) << p.name;
        // The position alone would not notice a widget whose far edge hangs outside the page, so
        // the full bounds are checked as well.
        EXPECT_TRUE(rig.page->getLocalBounds().contains(w->getBounds())) << p.name;
    }

    // Knobs point at the unit's position with its text and unit; drop-downs
    // select its value.
    auto* store = rig.effects.findValueStore(delay1);
    ASSERT_NE(store, nullptr);
    // The loop below skips widgets and could pass without comparing a single one. The two
    // counters, checked after it, rule that out.
    int knobs = 0, dropDowns = 0;
    for (auto* c : rig.page->getView().getWidgets())
    {
        // The page's list also holds components that are not bound to a parameter, and the store
        // may lack a value for a bound one. Neither has anything to compare with, so both are
        // passed over.
        auto* w = dynamic_cast<QVSEffectParam*>(c);
        ParamReply reply;
        if (w == nullptr || ! store->getValue(w->getParameterId(), 0, reply))
            continue;
        if (auto* knob = dynamic_cast<QVSRotaryKnob*>(c))
        {
            // The expected angle lies on a straight line between the two end angles: a fraction of
            // 0 gives the minimum angle, 0.5 the middle and 1 the maximum. The tolerance absorbs
            // float rounding.
            const float fraction = QVSEffectParam::positionToFraction(reply.position);
            EXPECT_NEAR(knob->getAngle(), knob->getMinAngle() + fraction * (knob->getMaxAngle() - knob->getMinAngle()),
                        1e-4f)
                << c->getName();
            ASSERT_NE(knob->getReadout(), nullptr);
            EXPECT_EQ(knob->getReadout()->getText(), reply.text) << c->getName();
            ++knobs;
        }
        else if (dynamic_cast<QVSDropDownEx*>(c) != nullptr)
        {
            // A drop-down is compared by the reply's value, while a knob is compared by its
            // position and text.
            EXPECT_EQ(w->getValue(), reply.value) << c->getName();
            ++dropDowns;
        }
    }
    EXPECT_EQ(knobs, 6);
    EXPECT_EQ(dropDowns, 3);
    EXPECT_EQ(rig.widgetNamed("Time")->getUnitText(), "ms");
    EXPECT_EQ(rig.widgetNamed("Feedback")->getUnitText(), "%");
    EXPECT_EQ(rig.widgetNamed("Low Cut")->getUnitText(), "Hz");
    EXPECT_EQ(rig.widgetNamed("Drive")->getUnitText(), "");
}

// The variant is looked up by comparing the text of DELAY_TYPE with the variant names, so "STEREO"
// finds "Stereo".
TEST(EffectPages, TheVariantFollowsTheTypeTextIgnoringCaseAndDefaultsToTheFirst)
{
    PageBench bench(delayPages);
    const auto type = bench.param(BLOCKTYPE_DELAY, "DELAY_TYPE");
    bench.setValue(delay1, type, 1, "STEREO");
    bench.show(delay1);
    ASSERT_NE(bench.page->getView().getVariant(), nullptr);
    EXPECT_EQ(bench.page->getView().getVariant()->name, "Stereo");
    EXPECT_EQ(bench.visibleTabs(), juce::StringArray({"Wide"}));

    // Neither the value 7 nor its text fits a variant, so the first one in the layout, Mono, is
    // taken. updatePageTabs chooses again from the stored values without a new selection of the
    // block.
    bench.setValue(delay1, type, 7, "NO SUCH TYPE");
    bench.page->updatePageTabs();
    EXPECT_EQ(bench.page->getView().getVariant()->name, "Mono");
}

TEST(EffectPages, PagesNumberedZeroOneOneTwoShowThreeTabsWithThePassingAlternative)
{
    PageBench bench(delayPages);
    // The pages' typeContains is tested against the text of DELAY_MODEL, while the variant depends
    // on DELAY_TYPE. The latter is left unset here, so the first variant, Mono, supplies the
    // pages.
    bench.setValue(delay1, bench.param(BLOCKTYPE_DELAY, "DELAY_MODEL"), 5, "LO-FI");
    bench.show(delay1);
    EXPECT_EQ(bench.visibleTabs(), juce::StringArray({"Main", "Lo-Fi", "Last"})) << "page 3 needs firmware 5.3";
    // getTabPageIndex returns the place in the variant's list of pages, not the pageNum. The list
    // is Main 0, Tape 1, Lo-Fi 2, Last 3, New 4. With Tape filtered out, tab 1 leads to 2 and tab
    // 2 to 3.
    EXPECT_EQ(EffectEditorContent::getTabPageIndex(*bench.page->getView().getTabs()[1], 1), 2);
    EXPECT_EQ(EffectEditorContent::getTabPageIndex(*bench.page->getView().getTabs()[2], 2), 3);
    // A fourth tab component exists even though no page claims it; it is disabled rather than
    // removed.
    EXPECT_FALSE(bench.page->getView().getTabs()[3]->isEnabled());

    bench.setValue(delay1, bench.param(BLOCKTYPE_DELAY, "DELAY_MODEL"), 2, "TAPE");
    bench.page->updatePageTabs();
    EXPECT_EQ(bench.visibleTabs(), juce::StringArray({"Main", "Tape", "Last"}));
    EXPECT_EQ(EffectEditorContent::getTabPageIndex(*bench.page->getView().getTabs()[1], 1), 1);

    // DIGITAL fits neither of the two pages numbered 1. Last has no condition of its own, yet it
    // is left out too, because tabs are filled number by number from 0 and end at the first number
    // without a passing page.
    bench.setValue(delay1, bench.param(BLOCKTYPE_DELAY, "DELAY_MODEL"), 0, "DIGITAL");
    bench.page->updatePageTabs();
    EXPECT_EQ(bench.visibleTabs(), juce::StringArray({"Main"})) << "no page 1: the count stops there";
}

TEST(EffectPages, FirmwareGatesPagesAndControls)
{
    const struct
    {
        // 5.10 proves that the minor number is compared as a whole number, since as a decimal
        // fraction it would fall below 5.3. 4.99 proves that the major number decides first,
        // however large the minor one is.
        int major, minor;
        bool newer; // at least 5.3
    } rows[] = {{5, 2, false}, {5, 3, true}, {5, 10, true}, {6, 0, true}, {4, 99, false}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(juce::String(r.major) + "." + juce::String(r.minor));
        PageBench bench(delayPages);
        // The firmware is set before the block is shown, so that it is in place when the tabs and
        // widgets are built. A new bench for each row keeps one version from affecting the next.
        setFirmware(*bench.page, r.major, r.minor);
        // TAPE provides a page numbered 1. Without one the tabs would end after Main, and New,
        // numbered 3, would be missing on any firmware.
        bench.setValue(delay1, bench.param(BLOCKTYPE_DELAY, "DELAY_MODEL"), 2, "TAPE");
        bench.show(delay1);
        EXPECT_EQ(bench.visibleTabs().contains("New"), r.newer) << "version_gtet 5.3";
        EXPECT_EQ(bench.widgetNames().contains("Drive"), r.newer) << "version_gtet 5.3";
        // Drive and Level share the boundary 5.3 from opposite sides, so exactly one of them is on
        // the page for each version.
        EXPECT_EQ(bench.widgetNames().contains("Level"), ! r.newer) << "version_lt 5.3";
    }
}

TEST(EffectPages, ControllingParametersByValueByTextAndUncached)
{
    const struct
    {
        // Time lists the values 0 and 2, so 3 drops it. Feedback needs its model text to contain
        // "xx" or "ANALOG": "ANALOG 2" passes, "DIGITAL" and "TAPE" do not. The list of Pan,
        // "TAPE,", ends in an empty entry, which is why "DIGITAL" passes there too.
        int tempo;         // -1: not cached
        const char* model; // nullptr: not cached
        bool time, feedback, pan;
    } rows[] = {
        {-1, nullptr, true, true, true}, // nothing known yet: built
        {0, "DIGITAL", true, false, true},
        {2, "ANALOG 2", true, true, true},
        {3, "TAPE", false, false, true},
    };
    for (const auto& r : rows)
    {
        // juce::String turns a null pointer into an empty string, so the row without a model can
        // be traced as well.
        SCOPED_TRACE(juce::String(r.tempo) + " " + juce::String(r.model));
        PageBench bench(delayPages);
        // A row marked as not cached skips setValue altogether. Storing a 0 or an empty text would
        // be a known value and would test something else.
        if (r.tempo >= 0)
            bench.setValue(delay1, bench.param(BLOCKTYPE_DELAY, "DELAY_TEMPO"), (uint16_t) r.tempo, "1/4");
        // The value is 1 in each row that stores a model, so only the text can make the difference
        // for Feedback and Pan.
        if (r.model != nullptr)
            bench.setValue(delay1, bench.param(BLOCKTYPE_DELAY, "DELAY_MODEL"), 1, r.model);
        bench.show(delay1);
        const auto names = bench.widgetNames();
        EXPECT_EQ(names.contains("Time"), r.time) << "values 0 and 2";
        EXPECT_EQ(names.contains("Feedback"), r.feedback) << "texts xx and ANALOG (trimmed)";
        EXPECT_EQ(names.contains("Pan"), r.pan) << "an empty text admits any value";
    }
}

TEST(EffectPages, SelectingTheSameBlockAgainKeepsThePage)
{
    PageBench bench(delayPages);
    bench.show(delay1);
    const int widgets = bench.page->getView().getWidgets().size();
    ASSERT_GT(widgets, 0);
    // Cleared by hand, so that finding the request active below can only be the work of the second
    // selection.
    bench.presets->getRequest(requestQueryEffectAllParams).active = false;
    bench.page->gridBlockSelected(delay1, false);
    EXPECT_EQ(bench.page->getView().getWidgets().size(), widgets);
    EXPECT_TRUE(bench.page->getView().getTabs()[0]->isVisible());
    EXPECT_TRUE(bench.presets->getRequest(requestQueryEffectAllParams).active) << "asked for again";

    // A different block takes the old page down within the same call: widgets, tabs and the shown
    // state all go.
    bench.page->gridBlockSelected(113, false);
    EXPECT_TRUE(bench.page->getView().getWidgets().isEmpty());
    EXPECT_FALSE(bench.page->getView().getTabs()[0]->isVisible());
    EXPECT_FALSE(bench.page->getView().isPageShown());
}

TEST(EffectPages, NothingSelectedShowsTheRoutingOverviewOnlyAfterAPresetLoad)
{
    PageBench bench(delayPages);
    ASSERT_NE(bench.page->getView().getConfigurationBorder(), nullptr);
    bench.page->gridBlockSelected(0, false);
    EXPECT_FALSE(bench.page->getView().getConfigurationBorder()->isVisible());
    // The selection of 0, which stands for no block, is repeated once the flag is set. The same
    // call must now show the border that it left hidden before.
    bench.page->getView().setPresetLoaded(true);
    bench.page->gridBlockSelected(0, false);
    EXPECT_TRUE(bench.page->getView().getConfigurationBorder()->isVisible());
    bench.page->gridBlockSelected(delay1, false);
    EXPECT_FALSE(bench.page->getView().getConfigurationBorder()->isVisible());
}

// Tabs and pages are numbered apart: with the Tape page filtered out, the
// second tab shows the third page and the third tab the fourth.
TEST(EffectPages, TheShownPageIsFoundByItsTabAndARebuildStaysOnIt)
{
    PageBench bench(delayPages);
    bench.setValue(delay1, bench.param(BLOCKTYPE_DELAY, "DELAY_MODEL"), 5, "LO-FI");
    bench.show(delay1);
    auto& page = *bench.page;

    // The pages offered are Main, Lo-Fi and Last, so tab 2 stands for page 3. Both numbers are
    // checked below because mixing them up would show the wrong page.
    page.selectPage(page.getView().getTabs()[2]);
    EXPECT_EQ(page.getView().getPageIndex(), 3);
    ASSERT_NE(page.getCurrentPage(), nullptr);
    EXPECT_EQ(page.getCurrentPage()->name, "Last");
    EXPECT_EQ(page.findCurrentTab(), 2);

    page.updatePageTabs(); // a rebuild after new values
    EXPECT_EQ(page.getView().getPageIndex(), 3) << "still the page shown, not the first";
    EXPECT_TRUE(page.getView().getTabs()[2]->getToggleState());
    EXPECT_FALSE(page.getView().getTabs()[0]->getToggleState());

    page.selectPageRelative(false);
    EXPECT_EQ(page.findCurrentTab(), 1) << "one tab back, to the Lo-Fi page";
    EXPECT_EQ(page.getCurrentPage()->name, "Lo-Fi");
    // From tab 1 the first step reaches Last on tab 2, and the second runs past the end and wraps
    // to tab 0.
    page.selectPageRelative(true);
    page.selectPageRelative(true);
    EXPECT_EQ(page.findCurrentTab(), 0) << "from the last tab round to the first";
    EXPECT_EQ(page.getCurrentPage()->name, "Main");
    // The previous page is remembered as a page index, 3 for Last, and not as its tab number, 2.
    EXPECT_EQ(page.getView().getPreviousPageIndex(), 3);

    // A page no longer offered gives way to the first tab's.
    page.selectPage(page.getView().getTabs()[1]);
    // Lo-Fi, page 2, is on display when the model changes to TAPE. Tab 1 still exists but now
    // stands for Tape, so the page falls back to Main instead of keeping the tab position.
    bench.setValue(delay1, bench.param(BLOCKTYPE_DELAY, "DELAY_MODEL"), 2, "TAPE");
    page.updatePageTabs();
    EXPECT_EQ(page.getView().getPageIndex(), 0);
    EXPECT_TRUE(page.getView().getTabs()[0]->getToggleState());
}

TEST(EffectPages, FindPageTabFindsHiddenTabsToo)
{
    PageBench bench(delayPages);
    bench.setValue(delay1, bench.param(BLOCKTYPE_DELAY, "DELAY_MODEL"), 5, "LO-FI");
    bench.show(delay1);
    // The result is a tab number: Last is page 3 of the variant but sits on tab 2.
    EXPECT_EQ(bench.page->findPageTab("Last"), 2);
    bench.page->gridBlockSelected(113, false); // hides every tab
    EXPECT_EQ(bench.page->findPageTab("Last"), 2);
    // The name must match in case, unlike the variant's type text. A result of -1 means not found,
    // so callers must check it before using it as an index.
    EXPECT_EQ(bench.page->findPageTab("last"), -1);
}

TEST(EffectPages, ADoubleClickWaitsForTheModifiersValuesBeforeTheBypass)
{
    PageBench bench(delayPages);
    // A slot marked stale on the selected block is what makes the double click wait: the values
    // are queried first and the bypass toggle is held back meanwhile.
    auto* slot = bench.effects.modifierSlots.add(new ModifierSlot());
    slot->modifierId = 100;
    slot->blockId = delay1;
    slot->paramId = 4;
    slot->stale = 1;
    bench.page->gridBlockSelected(delay1, true);
    const auto& query = bench.presets->getRequest(requestModifierIdQueryValues);
    EXPECT_TRUE(query.active);
    EXPECT_EQ(query.blockId, (int16_t) delay1);
    // The query lists the slot's paramId, 4, and not its modifierId, 100.
    EXPECT_EQ(query.modifierIds, juce::Array<int16_t>({4}));
    EXPECT_TRUE(bench.page->isBypassTogglePending());
    bench.page->updateModifierStates(); // as the query's end will
    EXPECT_FALSE(bench.page->isBypassTogglePending());

    // A fresh bench without modifier slots, so no query starts and the toggle is not held back.
    PageBench plain(delayPages);
    plain.page->gridBlockSelected(delay1, true);
    EXPECT_FALSE(plain.presets->getRequest(requestModifierIdQueryValues).active);
    EXPECT_FALSE(plain.page->isBypassTogglePending()) << "nothing to wait for: the command runs at once";
}

TEST(EffectPages, TheLooperReportsOnlyWhileItIsSelected)
{
    PageBench bench(delayPages);
    bench.page->gridBlockSelected(169, false);
    EXPECT_TRUE(bench.page->getLiveValues().isLooperReporting());
    // Selecting the looper a second time must leave reporting on; code that merely flipped the
    // state at each selection would switch it off here.
    bench.page->gridBlockSelected(169, false);
    EXPECT_TRUE(bench.page->getLiveValues().isLooperReporting());
    bench.page->gridBlockSelected(delay1, false);
    EXPECT_FALSE(bench.page->getLiveValues().isLooperReporting());
}
