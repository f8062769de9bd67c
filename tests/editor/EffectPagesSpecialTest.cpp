// The pages that are more than rows of controls: the footswitch grids, the
// help texts, the modifier list, the sequencer overlay and the layout
// configuration's FX-loop graphic; and the lookups the other parts use.

#include "EffectPagesRig.h"
#include "midi/BlockTypeTable.h"
#include "dialogs/SequencerContent.h"
#include "editor/Kr5ContentComponent.h"
#include "editor/Kr5FootswitchGrid.h"
#include "model/EffectVariantLayout.h"
#include "widgets/FxLoopGraphic.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSToggleButton.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint16_t footswitchBlock = 1;
constexpr uint16_t layoutBlock = layoutBlockId;
constexpr uint16_t delay1 = 112;

// Shows the block first, because its tabs must be there before one can be found by name. A
// negative index means no such tab, and the assertion then returns before the array is indexed; it
// leaves this helper only, and the calling test goes on.
void showPage(PageBench& bench, uint16_t blockId, const juce::String& name)
{
    bench.show(blockId);
    const int tab = bench.page->findPageTab(name);
    ASSERT_GE(tab, 0) << name;
    bench.page->selectPage(bench.page->getView().getTabs()[tab]);
}
} // namespace

TEST(EffectPagesSpecial, FootswitchPagesShowTheirGridAndAskTheUnitForIt)
{
    PageBench bench(builtInLayouts());
    for (const bool global : {false, true})
    {
        SCOPED_TRACE(global ? "Global" : "Preset");
        // The first pass leaves the request active, so the flag is cleared to prove that the page
        // shown in this pass asked for the grid itself.
        bench.presets->getRequest(requestGetFootswitchGrid).active = false;
        showPage(bench, footswitchBlock, global ? "Global" : "Preset");
        auto* grid = dynamic_cast<Kr5FootswitchGrid*>(bench.page->getView().getFootswitchGrid());
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(grid->isVisible());
        EXPECT_EQ(grid->getParentComponent(), bench.page.get());
        EXPECT_EQ(grid->isGlobal(), global);
        ASSERT_NE(grid->getTitleLabel(), nullptr);
        EXPECT_EQ(grid->getTitleLabel()->getText(), global ? "GLOBAL FOOTSWITCHES" : "PRESET FOOTSWITCHES");
        EXPECT_TRUE(bench.presets->getRequest(requestGetFootswitchGrid).active);
        EXPECT_TRUE(bench.page->getView().getWidgets().isEmpty()) << "nothing else on the page";
    }
    // Another page of the same block is enough to drop the grid; the block need not change.
    showPage(bench, footswitchBlock, "Function");
    EXPECT_EQ(bench.page->getView().getFootswitchGrid(), nullptr) << "gone with the page";
}

TEST(EffectPagesSpecial, HelpTextsByBlockTypeAndPageName)
{
    // The row without help comes last on purpose: by then four pages have shown a text, so it also
    // proves that the old text is emptied and hidden when a page has none.
    const struct
    {
        uint16_t block;
        const char* page;
        const char* title; // nullptr: no help
    } rows[] = {{footswitchBlock, "Function", "FUNCTION FOOTSWITCHES"},
                {171, "MIDI", "MIDI FOOTSWITCHES"},
                {174, "Relay", "RELAY FOOTSWITCHES"},
                {175, "Relay", "RELAY FOOTSWITCHES"},
                {delay1, "Basic", nullptr}};
    PageBench bench(builtInLayouts());
    // The two labels are fetched once and used for every row, so they must stay the same objects
    // while pages are built and cleared around them.
    auto* title = bench.page->getView().getFootswitchTitle();
    auto* info = bench.page->getView().getFootswitchInfo();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(info, nullptr);
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.page);
        showPage(bench, r.block, r.page);
        EXPECT_EQ(title->isVisible(), r.title != nullptr);
        EXPECT_EQ(info->isVisible(), r.title != nullptr);
        EXPECT_EQ(title->getText(), r.title != nullptr ? r.title : "");
        EXPECT_EQ(info->getText().isNotEmpty(), r.title != nullptr);
        EXPECT_FALSE(bench.page->getView().getWidgets().isEmpty()) << "the page's controls beside it";
        if (r.title != nullptr)
        {
            // The help text shares the page with the controls, and an overlap would hide some of
            // them.
            for (auto* w : bench.page->getView().getWidgets())
                EXPECT_FALSE(w->getBounds().intersects(info->getBounds())) << w->getName() << " under the help";
        }
    }
}

TEST(EffectPagesSpecial, TheModifiersPageListsSixteenModifiersInTwoColumns)
{
    PageBench bench(builtInLayouts());
    bench.effects.loadModifierSourceNames();
    // The slot goes into the model before the page is built, since building is what reads it.
    // Modifier ids on this page start at 100, so 109 belongs to the label at index 9, the second
    // one in the right column.
    auto* used = bench.effects.modifierSlots.add(new ModifierSlot());
    used->modifierId = 109;
    used->blockId = delay1;
    used->paramId = 4;
    used->entries[0].value = 3;
    showPage(bench, controllersBlockId, "Modifiers");

    ASSERT_EQ(bench.page->getView().getWidgets().size(), 16);
    const auto* layout = bench.layouts->findPageLayout(31);
    ASSERT_NE(layout, nullptr);
    for (int k = 0; k < 16; ++k)
    {
        auto* label = dynamic_cast<QVSLabelComponent*>(bench.page->getView().getWidgets()[k]);
        ASSERT_NE(label, nullptr) << k;
        EXPECT_EQ(label->getParameterId(), 100 + k);
        // The labels fill the left column from top to bottom and then the right one. Index 9 gives
        // one step of parametersSpacingX to the right and, as 9 % 8 is 1, one step of
        // parametersSpacingY down.
        EXPECT_EQ(label->getPosition(), juce::Point<int>(layout->parametersX + (k < 8 ? 0 : layout->parametersSpacingX),
                                                         layout->parametersY + (k % 8) * layout->parametersSpacingY))
            << k;
        // The width is 12 less than the distance between the columns, which leaves a gap of 12
        // pixels before the next one.
        EXPECT_EQ(label->getWidth(), layout->parametersSpacingX - 12) << "the whole column";
        EXPECT_EQ(label->getNotifyOnClick(), k == 9) << "only an assigned modifier answers a click";
        EXPECT_EQ(label->getLook().useStateColours, k == 9);
    }
    juce::String described;
    // The expected name comes from the same model the page uses, so the check that it isn't empty
    // is needed: two empty strings would be equal too.
    bench.effects.describeModifier(109, bench.layouts.get(), described);
    EXPECT_EQ(bench.page->getView().getWidgets()[9]->getName(), described);
    EXPECT_TRUE(described.isNotEmpty());

    bench.page->getView().setPageShown(true);
    const auto shot = bench.page->createComponentSnapshot(bench.page->getLocalBounds());
    const auto folder = juce::File(KR5_SOURCE_DIR).getChildFile("build/screenshots");
    folder.createDirectory();
    juce::FileOutputStream out(folder.getChildFile("effect-page-modifiers.png"));
    // An output stream opens an existing file at its end. Without going back to the start and
    // cutting the file off, a picture from an earlier run would stay in front of the new one.
    out.setPosition(0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream(shot, out);
}

TEST(EffectPagesSpecial, TheSequencerPageOpensTheOverlay)
{
    PageBench bench(builtInLayouts());
    Kr5ContentComponent content(nullptr, 1024, 647);
    // The content brings its own effect page, and adopt points that page at the bench's models.
    // The bench is declared first so that those models outlive the content. Its show() can't be
    // used here because it works on the bench's own page, so the steps are done one by one.
    auto* page = &bench.adopt(content);
    page->gridBlockSelected(controllersBlockId, false);
    page->updatePageTabs();
    ASSERT_NE(page->getView().getVariant(), nullptr);
    // Only the page index is set, without selecting the tab, so that the overlay is still closed
    // before buildPage and its opening can be put down to that call.
    for (int i = 0; i < page->getView().getVariant()->pages.size(); ++i)
        if (page->getView().getVariant()->pages[i]->name == "Sequencer")
            page->getView().setPageIndex(i);
    ASSERT_FALSE(content.getOverlays().get<SequencerContent>(OverlayId::sequencer)->isVisible());
    page->buildPage();
    EXPECT_TRUE(content.getOverlays().get<SequencerContent>(OverlayId::sequencer)->isVisible());
    EXPECT_TRUE(page->getView().getWidgets().isEmpty());
}

TEST(EffectPagesSpecial, TheFxLoopGraphicSpansTheLayoutsSlots)
{
    PageBench bench(builtInLayouts());
    bench.show(layoutBlock);
    auto* loop = bench.findFirst<FxLoopGraphic>();
    ASSERT_NE(loop, nullptr);
    // Slot 1 at (192, 72), slot 8 at (432, 160), both 72 by 40; the count
    // drop-down at x 592.
    EXPECT_EQ(loop->getBounds(), juce::Rectangle<int>(264, 52, 328, 168));
    // Both points count from the graphic's own corner at (264, 52). The start is (264, 72) on the
    // page, the top right corner of slot 1; the end is (592, 180), the drop-down's left edge at
    // half the height of slot 8. The width is 592 - 264 = 328, and the height of 168 reaches from
    // 20 above slot 1 to 20 below slot 8.
    EXPECT_EQ(loop->getStartPoint(), juce::Point<int>(0, 20));
    EXPECT_EQ(loop->getEndPoint(), juce::Point<int>(328, 128));
    // There is one position more than there are slots: before the first, between neighbours and
    // after the last.
    EXPECT_EQ(loop->getPositionCount(), 9);

    for (auto* w : bench.page->getView().getWidgets())
        if (auto* toggle = dynamic_cast<QVSToggleButton*>(w))
        {
            EXPECT_EQ(toggle->getLook().fillBackground, false) << toggle->getParameterId();
        }
}

TEST(EffectPagesSpecial, WithoutAReferenceSlotTheFxLoopGraphicIsNotPlaced)
{
    // With slot 1 alone, one of the two slots that the graphic is measured from is absent. The
    // graphic is still made as a widget and still counts its positions, 1 + 1 = 2, but its end
    // point stays at the origin.
    PageBench bench(R"(
<EditorControls name="ConfigTab"><EffectVariants><EffectVariant name="Layout" value="0">
  <Page name="Layout" layout="LARGE_TAB_LAYOUT">
    <EditorControl name="Pre / Post" type="dropdown" parameterName="LAYOUT_NUMPREFX" positionExact="552,64"/>
    <EditorControl name="Slot 1" type="configSwitch" parameterName="LAYOUT_EFFECT1" positionExact="184,72"/>
    <EditorControl name="" type="fxLoopGraphic" parameterName="LAYOUT_NUMPREFX"/>
  </Page>
</EffectVariant></EffectVariants></EditorControls>)");
    bench.show(layoutBlock);
    auto* loop = bench.findFirst<FxLoopGraphic>();
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->getPositionCount(), 2) << "slot 8 is missing";
    EXPECT_EQ(loop->getEndPoint(), juce::Point<int>());
}

TEST(EffectPagesSpecial, DependentWidgetsByLockByDelayRuleAndNotUnderAModifier)
{
    // Time locks on two parameters, written with a space after the comma. In the checks below Time
    // has id 2 and Feedback id 4.
    PageBench bench(R"(
<EditorControls name="Delay"><EffectVariants><EffectVariant name="Mono" value="0">
  <Page name="Main" layout="GENERIC_EFFECT_LAYOUT"><Parameters><Row>
    <EditorControl name="Ratio" type="knob" parameterName="DELAY_RATIO"/>
    <EditorControl name="Feedback" type="knob" parameterName="DELAY_FEED"/>
    <EditorControl name="Time" type="knob" parameterName="DELAY_TIME" lock="DELAY_FEED, DELAY_PAN"/>
    <EditorControl name="Pan" type="knob" parameterName="DELAY_PAN"/>
  </Row></Parameters></Page>
</EffectVariant></EffectVariants></EditorControls>)");
    bench.show(delay1);
    auto& page = *bench.page;

    juce::Array<int16_t> ids;
    EXPECT_TRUE(page.collectDependentWidgets(0, 4, ids));
    // The order matters in this comparison: the widget found through its lock comes before the one
    // found through the delay rule.
    EXPECT_EQ(ids, juce::Array<int16_t>({2, 3})) << "Time locks on Feedback; 3 with Feedback, 6 has no widget";

    ids.clear();
    EXPECT_FALSE(page.collectDependentWidgets(0, 2, ids)) << "nothing depends on Time";
    // The result says whether the list holds anything at the end, not whether this call added to
    // it. With 9 already in the list the same question answers true, so the list must be cleared
    // between calls.
    ids.add(9);
    EXPECT_TRUE(page.collectDependentWidgets(0, 2, ids)) << "entries already there count";

    // The slot is added after the page was built, so modifiers must be looked up at the time of
    // the call and not remembered from building.
    auto* slot = bench.effects.modifierSlots.add(new ModifierSlot());
    slot->blockId = delay1;
    slot->paramId = 4;
    slot->entries[0].value = 2;
    ids.clear();
    EXPECT_FALSE(page.collectDependentWidgets(delay1, 4, ids)) << "a modifier moves Feedback: nothing follows";
    EXPECT_TRUE(ids.isEmpty());

    EXPECT_NE(page.findWidget(0, 3), nullptr);
    // Block 0 stands for the block being shown, so both calls find the same widget. Block 113
    // finds nothing, although the parameter id is the same.
    EXPECT_EQ(page.findWidget(0, 3), page.findWidget(delay1, 3));
    EXPECT_EQ(page.findWidget(113, 3), nullptr) << "another block";
    EXPECT_EQ(page.findWidget(0, 6), nullptr);
}

TEST(EffectPagesSpecial, BuildingHighlightsTheFirstControlAndOrdersTheFocus)
{
    PageBench bench(builtInLayouts());
    bench.show(delay1);
    auto& page = *bench.page;
    ASSERT_GT(page.getView().getWidgets().size(), 2);
    EXPECT_EQ(page.getHighlightedWidget(), page.getView().getWidgets()[0]);
    // The order starts at 1 because JUCE takes 0 to mean that no order was set.
    EXPECT_EQ(page.getView().getWidgets()[0]->getExplicitFocusOrder(), 1);
    EXPECT_EQ(page.getView().getWidgets()[1]->getExplicitFocusOrder(), 2);
    // The tabs are numbered after all the widgets, so the focus passes through the controls before
    // it reaches the tabs.
    EXPECT_GT(page.getView().getTabs()[0]->getExplicitFocusOrder(), page.getView().getWidgets().size());

    page.setControlsEnabled(false);
    EXPECT_FALSE(page.getView().getWidgets()[0]->isEnabled());
    EXPECT_FALSE(page.getView().getTabs()[0]->isEnabled());
    page.setControlsEnabled(true);
    EXPECT_TRUE(page.getView().getWidgets()[0]->isEnabled());
}
