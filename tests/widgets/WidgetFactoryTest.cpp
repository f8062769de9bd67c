/*
 * Checks the step from a control description in a page layout to a finished widget: its class,
 * place, binding to a unit parameter, and look. A test describes a control, changes the rig's
 * models or settings where needed, and has the factory build the widget, which it then examines
 * through its base class or a cast. Models and settings must be in place before the build, since
 * their effect is read from the finished widget. Most tests use the built-in skin; one leaves it
 * out to show which widgets can do without styles. The last test builds every control of a real
 * layout.
 */
#include "ControlGallery.h"
#include "FactoryRig.h"
#include "TestSupport.h"
#include "model/EditorControl.h"
#include "model/EffectLayout.h"
#include "model/EffectVariantLayout.h"
#include "model/LayoutPage.h"
#include "model/LayoutTestSupport.h"
#include "model/PageLayout.h"
#include "skin/SkinManager.h"
#include "widgets/FxConfigGraphic.h"
#include "widgets/FxLoopGraphic.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSBorderedImageComponent.h"
#include "widgets/QVSMeterComponent.h"
#include "widgets/QVSRotaryKnob.h"
#include "widgets/QVSSliderComponent.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/SliderSwitchLabel.h"

#include <functional>

namespace
{
// The factory over the built-in skin's control styles.
struct SkinnedRig : FactoryRig
{
    // The styles must be read before the first control is made, otherwise most types build
    // nothing. A failed load is reported with its message but does not stop the test.
    SkinnedRig()
    {
        const auto loaded = ControlGallery::loadBuiltInSkin(skin);
        EXPECT_TRUE(loaded.wasOk()) << loaded.getErrorMessage();
        controls.loadFromSkin(&skin);
    }

    // The block is that of the page. A control that names an effect of its own is bound to that
    // one instead.
    std::unique_ptr<QVSEffectParam> make(const EditorControl& c, uint16_t pageBlock = blocks::delay,
                                         const PageLayout* layout = nullptr, bool mixer = false)
    {
        return createControl((int16_t) pageBlock, &c, layout, mixer);
    }

    SkinManager skin;
};

// The smallest control that can be built: a given parameter at row 0, column 0, with no offsets,
// exact position or block of its own. Tests add just the fields they are about.
EditorControl controlOf(int type, int16_t param = 5, const char* name = "Ctl")
{
    EditorControl c;
    c.name = name;
    c.controlType = type;
    c.parameter = {true, param};
    c.row = 0;
    c.column = 0;
    return c;
}

// A cast from null gives null, so this also answers false when nothing was built.
template <typename T> bool is(QVSEffectParam* w)
{
    return dynamic_cast<T*>(w) != nullptr;
}
} // namespace

TEST(WidgetFactory, EachControlTypeMakesItsWidgetOrNothing)
{
    using Check = std::function<bool(QVSEffectParam*)>;
    auto none = [](QVSEffectParam* w) { return w == nullptr; };
    // The inverted option is compared as well as the class, because the reverse toggle differs
    // from the plain one in that option alone.
    auto toggleOf = [](bool inverted)
    {
        return [inverted](QVSEffectParam* w)
        {
            auto* t = dynamic_cast<QVSToggleButton*>(w);
            return t != nullptr && t->getOptions().inverted == inverted;
        };
    };
    // The four drop-down types share one class and differ in the field size, from 0 for small to 3
    // for huge, so the class alone would not tell them apart.
    auto dropDownOf = [](int size)
    {
        return [size](QVSEffectParam* w)
        {
            auto* d = dynamic_cast<DropDownLargeList*>(w);
            return d != nullptr && d->getLook().fieldSize == size;
        };
    };
    // The values 0, -1 and 22 belong to no control type and must give null, as the spacer does.
    const std::pair<int, Check> cases[] = {
        {0, none},
        {ParamControlUtilities::spacer, none},
        {ParamControlUtilities::knob, is<QVSRotaryKnob>},
        {ParamControlUtilities::toggle, toggleOf(false)},
        {ParamControlUtilities::toggleSingleLine, toggleOf(false)},
        {ParamControlUtilities::reverseToggle, toggleOf(true)},
        {ParamControlUtilities::pushButton, is<QVSToggleButton>},
        {ParamControlUtilities::slider, is<QVSSliderComponent>},
        {ParamControlUtilities::dropDown, dropDownOf(1)},
        {ParamControlUtilities::dropDownSmall, dropDownOf(0)},
        {ParamControlUtilities::dropDownLarge, dropDownOf(2)},
        {ParamControlUtilities::dropDownHuge, dropDownOf(3)},
        {ParamControlUtilities::meter, is<QVSMeterComponent>},
        {ParamControlUtilities::labelReadOnly, is<QVSLabelComponent>},
        {ParamControlUtilities::sequencerSlider, is<QVSSliderComponent>},
        // The readout has no binding of its own yet.
        {ParamControlUtilities::sequencerReadout, is<MorvikFxReadout>},
        {ParamControlUtilities::verticalDivider, is<QVSBorderedImageComponent>},
        {ParamControlUtilities::relaySwitch, toggleOf(false)},
        {ParamControlUtilities::configSwitch, toggleOf(false)},
        {ParamControlUtilities::configLabel, is<SliderSwitchLabel>},
        {ParamControlUtilities::fxLoopGraphic, is<FxLoopGraphic>},
        {ParamControlUtilities::fxConfigGraphic, is<FxConfigGraphic>},
        {22, none},
        {-1, none},
    };
    SkinnedRig f;
    for (const auto& [type, check] : cases)
    {
        const auto c = controlOf(type, 5, "Named");
        auto w = f.make(c);
        EXPECT_TRUE(check(w.get())) << "type " << type;
        // Null also arrives here for the types that build nothing, so componentOf has to accept
        // it. The name and size checks are then skipped.
        if (auto* component = ParamControlUtilities::componentOf(w.get()))
        {
            EXPECT_EQ(component->getName(), "Named") << "type " << type;
            // The page builder sizes the loop graphic.
            if (type != ParamControlUtilities::fxLoopGraphic)
            {
                EXPECT_FALSE(component->getBounds().isEmpty()) << "type " << type;
            }
        }
    }
}

TEST(WidgetFactory, WithoutStylesOnlyTheSelfConfiguredGraphicsAreBuilt)
{
    FactoryRig f; // a control manager that never read a skin
    // With a skin loaded, type 22 already builds nothing, so 21 is the last one worth trying.
    for (int type = 1; type <= 21; ++type)
    {
        const auto c = controlOf(type);
        const auto w = f.createControl(blocks::delay, &c, nullptr, false);
        // These three bring their own defaults and need no record from a skin.
        const bool expected = type == ParamControlUtilities::configLabel ||
                              type == ParamControlUtilities::fxLoopGraphic ||
                              type == ParamControlUtilities::fxConfigGraphic;
        EXPECT_EQ(w != nullptr, expected) << "type " << type;
    }
    // Defaults without a skin element.
    const auto c = controlOf(ParamControlUtilities::configLabel);
    auto w = f.createControl(blocks::delay, &c, nullptr, false);
    EXPECT_EQ(ParamControlUtilities::componentOf(w.get())->getBounds(), juce::Rectangle<int>(0, 0, 122, 18));
}

TEST(WidgetFactory, NothingIsBuiltWithoutAControlOrAModel)
{
    SkinnedRig f;
    EXPECT_EQ(f.createControl(blocks::delay, nullptr, nullptr, false), nullptr);
    // This rig still has its styles and differs only in the missing effects model, so a null
    // result can have no other cause.
    struct NoEffects : SkinnedRig
    {
        EditorServices getServices() override
        {
            auto s = SkinnedRig::getServices();
            s.effects = nullptr;
            return s;
        }
    } g;
    const auto c = controlOf(ParamControlUtilities::knob);
    EXPECT_EQ(g.make(c), nullptr);
}

TEST(WidgetFactory, PositionIsColumnTimesSpacingPlusOriginAndOffsets)
{
    // The spacings differ between the axes and between the two areas, so a mixed-up field would
    // show in the result.
    PageLayout layout;
    layout.parametersX = 20;
    layout.parametersY = 30;
    layout.parametersSpacingX = 80;
    layout.parametersSpacingY = 110;
    layout.mixerX = 500;
    layout.mixerY = 40;
    layout.mixerSpacingX = 70;
    layout.mixerSpacingY = 9;
    struct Case
    {
        const char* what;
        int row, column;
        bool offsets, exact, mixer, withLayout;
        juce::Point<int> expected;
    };
    // Row 1, column 2 gives x = 20 + 2 * 80 = 180 and y = 30 + 1 * 110 = 140; the offsets 5 and -7
    // move that to 185, 133. In the mixer, column 3 gives 500 + 3 * 70 = 710 and 40 + 1 * 9 = 49.
    const Case cases[] = {
        {"parameters area", 1, 2, false, false, false, true, {180, 140}},
        {"with offsets", 1, 2, true, false, false, true, {185, 133}},
        {"mixer area", 1, 3, false, false, true, true, {710, 49}},
        {"exact position ignores the offsets", 1, 2, true, true, false, true, {7, 8}},
        {"without a layout only the offsets", 1, 2, true, false, false, false, {5, -7}},
    };
    SkinnedRig f;
    for (const auto& c : cases)
    {
        auto control = controlOf(ParamControlUtilities::knob);
        control.row = c.row;
        control.column = c.column;
        if (c.offsets)
        {
            control.offsetX = {true, 5};
            control.offsetY = {true, -7};
        }
        // The offsets are set in this case too, so the result 7, 8 proves that the exact position
        // replaces the sum instead of joining it.
        if (c.exact)
            control.exactPosition = {true, 7, 8};
        auto w = f.make(control, blocks::delay, c.withLayout ? &layout : nullptr, c.mixer);
        ASSERT_NE(w, nullptr) << c.what;
        EXPECT_EQ(ParamControlUtilities::componentOf(w.get())->getPosition(), c.expected) << c.what;
    }
}

TEST(WidgetFactory, TheBindingCarriesBlockParameterRangeAndLayoutFields)
{
    SkinnedRig f;
    // The two definitions differ in the kind, given last. With scale 10, kind 11 turns 0.5 to 2
    // into 5 to 20, while kind 1 leaves 1 to 4 as it is.
    f.define(blocks::reverb, 5, 0.5f, 2.0f, 10.0f, {}, 11);
    f.define(blocks::reverb, 6, 1.0f, 4.0f, 10.0f, {}, 1);
    // The list goes by block type and parameter, so reverb parameter 5 can take a modifier and
    // parameter 6 cannot.
    f.layouts.modifierAssignable.add({BLOCKTYPE_REVERB, 5, 1});

    auto c = controlOf(ParamControlUtilities::knob, 5);
    c.effectId = blocks::reverb; // another block than the page's
    c.modifierParameter = {true, 9};
    c.looperControl = {true, 28};
    c.scene = {true, 3};
    // The repeated 4 is dropped when the widget is bound, which leaves 4 and 7 in their first
    // order.
    c.lockParameters = {4, 7, 4};
    auto w = f.make(c, blocks::delay);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getBlockId(), (int16_t) blocks::reverb);
    EXPECT_EQ(w->getParameterId(), 5);
    EXPECT_EQ(w->getAlternateParameterId(), 9);
    EXPECT_EQ(w->getValueKind(), 11);
    EXPECT_FLOAT_EQ(w->getMinimum(), 5.0f) << "scaled for a kind other than 1";
    EXPECT_FLOAT_EQ(w->getMaximum(), 20.0f);
    EXPECT_FALSE(w->isClampedToRange());
    EXPECT_EQ(w->getStepMode(), 1) << "kind 11 steps finely";
    EXPECT_TRUE(w->isCcBound());
    EXPECT_EQ(w->getCcNumber(), 28);
    EXPECT_TRUE(w->hasSceneNumber());
    EXPECT_EQ(w->getSceneNumber(), 3);
    EXPECT_EQ(w->getLockedParameterIds(), (juce::Array<int16_t>{4, 7}));
    EXPECT_TRUE(w->isModifierAssignable());

    // This control has neither a block nor a modifier parameter of its own, so it takes the page's
    // block, and its alternate parameter is the parameter itself.
    auto discrete = controlOf(ParamControlUtilities::knob, 6);
    w = f.make(discrete, blocks::reverb);
    EXPECT_FLOAT_EQ(w->getMinimum(), 1.0f) << "kind 1 keeps the unit's numbers";
    EXPECT_FLOAT_EQ(w->getMaximum(), 4.0f);
    EXPECT_EQ(w->getStepMode(), 1);
    EXPECT_FALSE(w->isModifierAssignable());
    EXPECT_EQ(w->getAlternateParameterId(), 6);
    EXPECT_FALSE(w->isCcBound());

    // Parameter 40 has no definition. The widget is built all the same, with kind 0 and an empty
    // range of 0 to 0.
    auto undefined = controlOf(ParamControlUtilities::slider, 40);
    w = f.make(undefined, blocks::reverb);
    EXPECT_EQ(w->getValueKind(), 0) << "a missing definition is no error";
    EXPECT_FLOAT_EQ(w->getMinimum(), 0.0f);
    EXPECT_FLOAT_EQ(w->getMaximum(), 0.0f);
    EXPECT_EQ(w->getStepMode(), 2) << "kind 0 steps coarsely";
}

TEST(WidgetFactory, AModifierSlotOfTheParameterMarksItAttached)
{
    struct Case
    {
        const char* what;
        int16_t slotParam;
        uint16_t source;
        int16_t controlParam;
        uint8_t expected;
    };
    // A slot counts when it belongs to the control's parameter and has a source other than 0.
    // Bypass mode is the exception in numbering: the control uses parameter 20, while its slot is
    // stored under 255.
    const Case cases[] = {
        {"slot with a source", 5, 3, 5, 1},
        {"slot without a source", 5, 0, 5, 0},
        {"slot of another parameter", 6, 3, 5, 0},
        {"bypass mode is slot parameter 255", 255, 3, 20, 1},
    };
    for (const auto& c : cases)
    {
        SkinnedRig f;
        // The array takes over the new slot and hands back a pointer, so it can be filled in place
        // before the widget is built.
        auto* slot = f.effects.modifierSlots.add(new ModifierSlot());
        slot->blockId = (int16_t) blocks::delay;
        slot->paramId = c.slotParam;
        slot->entries[0].value = c.source;
        auto w = f.make(controlOf(ParamControlUtilities::knob, c.controlParam));
        EXPECT_EQ(w->isModifierAttached(), c.expected) << c.what;
    }
}

TEST(WidgetFactory, MouseScrollingSettingSetsTheWheelFlags)
{
    struct Case
    {
        int setting;
        uint8_t enabled, reversed;
    };
    // Each widget starts with the wheel on and not reversed; a reversed start
    // shows that 3 leaves the direction alone.
    const Case cases[] = {{1, 1, 0}, {2, 1, 1}, {3, 0, 0}, {7, 1, 0}};
    // Setting 1 leaves the wheel on, 2 also reverses it, and 3 turns it off. The unknown 7 gives
    // the same result as 1.
    for (const auto& c : cases)
    {
        SkinnedRig f;
        TempFolder home;
        f.config = std::make_unique<Kr5GlobalConfiguration>(home.get());
        // The setting under test.
        f.config->mouseScrolling = c.setting;
        auto w = f.make(controlOf(ParamControlUtilities::knob));
        EXPECT_EQ(w->isWheelEnabled(), c.enabled) << c.setting;
        EXPECT_EQ(w->isWheelReversed(), c.reversed) << c.setting;
        // The folder was declared after the rig and is destroyed before it, so the configuration
        // is released here while its folder still exists.
        f.config.reset();
    }
}

TEST(WidgetFactory, OnlyTheMixKnobOfATypeWithAGlobalMixGetsTheGlobalMixButton)
{
    struct Case
    {
        const char* what;
        uint16_t block;
        int16_t param;
        int16_t expected;
    };
    // Being a delay knob is not enough, and neither is being a mix knob: the block type must have
    // a global mix and the parameter must be its mix. -1 means no slot.
    const Case cases[] = {
        {"delay mix", blocks::delay, 17, 21},
        {"delay, another knob", blocks::delay, 16, -1},
        {"compressor mix: no global mix", blocks::compressor, 11, -1},
    };
    for (const auto& c : cases)
    {
        SkinnedRig f;
        auto w = f.make(controlOf(ParamControlUtilities::knob, c.param), c.block);
        ASSERT_NE(w, nullptr) << c.what;
        EXPECT_EQ(w->getGlobalMixSlot(), c.expected) << c.what;
        // Slot and button go together: a widget without a slot must not get the button either.
        EXPECT_EQ(w->getSecondaryButton() != nullptr, c.expected != -1) << c.what << ": the Global Mix button";
    }
}

TEST(WidgetFactory, ModifierAssignableFollowsTheListExceptForSequencerAndSwitches)
{
    SkinnedRig f;
    for (int16_t p : {5, 37})
        f.layouts.modifierAssignable.add({BLOCKTYPE_DELAY, p, 1});
    f.layouts.modifierAssignable.add({BLOCKTYPE_CONTROLLERS, 37, 1});
    // All these controls use parameter 5, which is on the list for the delay. A 0 therefore comes
    // from the control type and not from a missing entry.
    const std::pair<int, uint8_t> cases[] = {
        {ParamControlUtilities::knob, 1},
        {ParamControlUtilities::slider, 1},
        {ParamControlUtilities::toggle, 1},
        {ParamControlUtilities::pushButton, 1},
        {ParamControlUtilities::sequencerSlider, 0},
        {ParamControlUtilities::relaySwitch, 0},
        {ParamControlUtilities::configSwitch, 0},
    };
    for (const auto& [type, expected] : cases)
    {
        auto w = f.make(controlOf(type, 5));
        ASSERT_NE(w, nullptr) << type;
        EXPECT_EQ(w->isModifierAssignable(), expected) << type;
    }
    // Parameter 37 is on the list for both block types added above, yet the sequencer slider still
    // takes no modifier.
    auto sequencer = f.make(controlOf(ParamControlUtilities::sequencerSlider, 37), 141);
    EXPECT_FALSE(sequencer->isModifierAssignable());
    auto dropDown = f.make(controlOf(ParamControlUtilities::dropDown, 5));
    // A drop-down also carries the answer into its look, as button mode 1.
    EXPECT_EQ(dynamic_cast<DropDownLargeList*>(dropDown.get())->getLook().buttonMode, 1);
}

TEST(WidgetFactory, DropDownsGetTheirListOrAKnobWhenTheListIsTooLong)
{
    SkinnedRig f;
    // Three situations follow: a short fixed list, a wide range whose list comes from labels it
    // does not have, and a wide range that is itself turned into entries.
    f.define(blocks::reverb, 43, 0, 1);
    f.define(blocks::reverb, 30, 0, 65535);
    f.define(blocks::controllers, 36, 0, 65535);

    auto filled = f.make(controlOf(ParamControlUtilities::dropDown, 43), blocks::reverb);
    auto* d = dynamic_cast<DropDownLargeList*>(filled.get());
    ASSERT_NE(d, nullptr);
    // The size has to be certain before the entries are indexed, so a wrong count ends the test
    // here.
    ASSERT_EQ(d->getItems().size(), 2);
    EXPECT_EQ(d->getItems()[1]->text, "High");
    EXPECT_EQ(d->getItems()[1]->value, 1);
    EXPECT_EQ(d->getItems()[1]->shortText, "2  ");

    auto empty = f.make(controlOf(ParamControlUtilities::dropDown, 44), blocks::reverb);
    ASSERT_TRUE(is<DropDownLargeList>(empty.get())) << "no definition: an empty drop-down";
    EXPECT_TRUE(dynamic_cast<DropDownLargeList*>(empty.get())->getItems().isEmpty());

    auto labelless = f.make(controlOf(ParamControlUtilities::dropDown, 30), blocks::reverb);
    // Parameter 30 spans 0 to 65535 as well, but its rule lists labels and there are none. The
    // list is empty and not too long, so the drop-down stays.
    ASSERT_TRUE(is<DropDownLargeList>(labelless.get())) << "a wide range without labels lists nothing";

    auto refused = f.make(controlOf(ParamControlUtilities::dropDownHuge, 36, "Huge"), blocks::controllers);
    // Here the range would become 65536 entries, which is over the limit. The knob that takes over
    // keeps the parameter, range and name of the control.
    ASSERT_TRUE(is<QVSRotaryKnob>(refused.get())) << "0..65535 builds a knob in the drop-down's place";
    EXPECT_EQ(refused->getParameterId(), 36);
    EXPECT_FLOAT_EQ(refused->getMaximum(), 65535.0f);
    EXPECT_EQ(refused->getDisplayName(), "Huge");
}

TEST(WidgetFactory, DropDownTakesLabelStyleAndWidthFromTheControl)
{
    SkinnedRig f;
    auto c = controlOf(ParamControlUtilities::dropDown, 43);
    c.labelStyle = 4;
    c.labelWidth = 50;
    auto w = f.make(c, blocks::reverb);
    auto* d = dynamic_cast<DropDownLargeList*>(w.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getLook().labelPosition, 4);
    EXPECT_EQ(d->getLook().labelWidth, 50);
    EXPECT_EQ(d->getLabelRect().getWidth(), 50);
    // The field starts where the label ends, so a label width of 50 puts it at x 50.
    EXPECT_EQ(d->getFieldRect().getX(), 50);

    auto split = f.make(controlOf(ParamControlUtilities::dropDown, 0), blocks::layout);
    d = dynamic_cast<DropDownLargeList*>(split.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getLook().labelLines, 2) << "the layout page's split gets a two-line caption";
    // The split runs from "0 Pre / 8 Post" to "8 Pre / 0 Post", which makes nine entries.
    EXPECT_EQ(d->getItems().size(), 9);
}

TEST(WidgetFactory, EveryControlOfTheDelayFamilyBuilds)
{
    SkinnedRig f;
    auto root = parseBuiltInLayoutFile();
    ASSERT_NE(root, nullptr);
    appendLayoutNameTables(f.layouts);
    f.layouts.load(root.get());
    const auto* layout = f.layouts.findLayout(BLOCKTYPE_DELAY);
    ASSERT_NE(layout, nullptr);
    int built = 0;
    for (auto* variant : layout->variants)
        for (auto* page : variant->pages)
            for (auto* list : {&page->pageControls, &page->parameterControls, &page->mixerControls})
                for (auto* control : *list)
                {
                    auto w = f.make(*control, blocks::delay);
                    // A spacer only takes up room in the layout, so it is the one type for which
                    // null is right.
                    const bool expected = control->controlType != ParamControlUtilities::spacer;
                    EXPECT_EQ(w != nullptr, expected) << control->name << " of " << page->name;
                    // A failed expectation does not stop the loop, so this also protects the
                    // checks below when a control that should exist was not built.
                    if (w == nullptr)
                        continue;
                    ++built;
                    EXPECT_EQ(w->getParameterId(), control->parameter.value) << control->name;
                    EXPECT_EQ(ParamControlUtilities::componentOf(w.get())->getName(), control->name);
                }
    // Empty lists would pass the loops without a single check. The count makes sure that a real
    // number of controls was built.
    EXPECT_GT(built, 20);
}
