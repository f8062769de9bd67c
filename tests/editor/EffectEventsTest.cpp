// What the effect page does with what its widgets, its header and its
// overlays report: requests and their modes, typed values, the X/Y menu and
// the block-library name prompt.

#include "GridRig.h"
#include "PaneSkin.h"
#include "TestSupport.h"
#include "app/RecordingDialogs.h"
#include "RecordingMenus.h"
#include "dialogs/BlockLibNameDialog.h"
#include "dialogs/ModifierDlgContent.h"
#include "dialogs/PreferencesDialogContent.h"
#include "dialogs/SequencerContent.h"
#include "editor/EffectEditorContent.h"
#include "editor/Kr5ContentComponent.h"
#include "midi/BlockTypeTable.h"
#include "model/EditorControl.h"
#include "model/Kr5BlockLibraryManager.h"
#include "widgets/FactoryRig.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSDropDownEx.h"
#include "widgets/QVSToggleButton.h"
#include "midi/SysExFunctions.h"
#include "widgets/QVSRotaryKnob.h"
#include "widgets/XYToggleComponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace
{
// Gives the page a layout manager and leaves the other services at their defaults.
EditorServices withLayouts(Kr5EffectLayoutManager* layouts)
{
    EditorServices s;
    s.layouts = layouts;
    return s;
}

// Looked up from the block type, so the cases below do not depend on a fixed block number. The
// first test checks that the id is valid before using it.
const uint16_t synthBlock = (uint16_t) getFirstBlockIdOfType(25);

// Records the commands the page invokes.
struct RecordingTarget : juce::ApplicationCommandTarget
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>&) override {}
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) override {}
    // Keeps the whole command id, including a block or entry number packed into its upper 16 bits.
    // Returning true tells JUCE that the command was handled.
    bool perform(const InvocationInfo& info) override
    {
        performed.push_back((uint32_t) info.commandID);
        return true;
    }
    std::vector<uint32_t> performed;
};

// The page over models of the test's own, with widgets the factory builds
// from the built-in skin's styles.
struct EventRig : FactoryRig
{
    // Works on the page passed in or, without one, builds its own in ownPage. That member has to
    // be declared before the reference, since the reference is bound to its content.
    explicit EventRig(EffectEditorContent* shownPage = nullptr)
        : page(shownPage != nullptr ? *shownPage : ownPage.emplace(nullptr, nullptr, withLayouts(&layouts)))
    {
        // The styles must be loaded before add() is called, because the factory builds the widgets
        // from them.
        controls.loadFromSkin(&builtInSkin());
        presets->config = &settings;
        page.setPresetManager(presets.get());
        page.setCommandTarget(&commands);
    }

    // A page passed in belongs to a content component declared before the rig and outlives it. Its
    // widgets and its pointer to the rig's manager therefore have to go here.
    ~EventRig() override
    {
        page.clearControls();
        page.setPresetManager(nullptr);
    }

    template <typename Widget = QVSEffectParam>
    Widget* add(uint16_t block, int16_t parameter, int type = ParamControlUtilities::knob)
    {
        EditorControl c;
        c.name = "Ctl" + juce::String(parameter);
        c.controlType = type;
        c.parameter = {true, parameter};
        // A block of 0 makes a widget without a block of its own; a parameter of -1 makes one that
        // is bound to nothing. Tests use both to reach the edge cases of the page.
        auto widget = createControl((int16_t) block, &c, nullptr, false);
        EXPECT_NE(widget, nullptr);
        if (widget == nullptr)
            return nullptr;
        auto* component = ParamControlUtilities::componentOf(widget.get());
        // Connects the widget to the page. Without this, fire() would notify nobody and the tests
        // that expect no request would pass for the wrong reason.
        page.listenTo(*widget);
        page.addAndMakeVisible(component);
        page.getView().getWidgets().add(component);
        // The component is in the page's widget list by now, so the smart pointer gives it up. The
        // cast returns null when the factory built another kind of widget than the caller named,
        // which is why callers check it.
        return dynamic_cast<Widget*>(widget.release());
    }

    // Every request idle again.
    void idle()
    {
        for (int id = 0; id < requestCount; ++id)
        {
            auto& r = presets->getRequest((RequestId) id);
            r.reset();
            // Cleared after the reset as well, so a request counts as idle whatever state the
            // reset leaves it in.
            r.active = false;
        }
    }

    PresetStateMachine& request(RequestId id) { return presets->getRequest(id); }

    TempFolder folder;
    Kr5GlobalConfiguration settings{folder.get()};
    RecordingTarget commands;
    std::optional<EffectEditorContent> ownPage;
    EffectEditorContent& page;
};

// Sends an event as if the widget had raised it, without mouse or keyboard. Plain numbers are
// accepted so that tests can run through a range of codes. The assertion leaves this helper only,
// not the test that called it.
void fire(QVSEffectParam* widget, int code)
{
    ASSERT_NE(widget, nullptr);
    widget->notify(static_cast<QVSEffectParam::Event>(code), true, 0);
}
} // namespace

TEST(EffectEvents, EachStepAndCaptionEventStartsItsRequestWithItsMode)
{
    ASSERT_TRUE(isBlockIdValid(synthBlock));
    ASSERT_TRUE(isBlockIdValid(blocks::reverb));
    struct Case
    {
        int code;
        uint16_t block;
        int16_t parameter;
        int mode;
    };
    // Steps up carry mode 3 for fine and 5 for coarse, steps down 4 and 6, and the caption carries
    // 2. On the synth a coarse step falls back to the fine mode for some parameters: 14 gives 3
    // but 15 gives 5, and 32 gives 4 but 31 gives 6. These neighbours mark the edges of the rule.
    const Case cases[] = {
        {QVSEffectParam::eventStepUpFine, blocks::reverb, 5, 3},
        {QVSEffectParam::eventStepUpCoarse, blocks::reverb, 5, 5},
        {QVSEffectParam::eventStepDownFine, blocks::reverb, 5, 4},
        {QVSEffectParam::eventStepDownCoarse, blocks::reverb, 5, 6},
        {QVSEffectParam::eventCaptionAction, blocks::reverb, 5, 2},
        // The synth's shift parameters take whole steps only.
        {QVSEffectParam::eventStepUpCoarse, synthBlock, 3, 3},
        {QVSEffectParam::eventStepUpCoarse, synthBlock, 14, 3},
        {QVSEffectParam::eventStepUpCoarse, synthBlock, 15, 5},
        {QVSEffectParam::eventStepDownCoarse, synthBlock, 32, 4},
        {QVSEffectParam::eventStepDownCoarse, synthBlock, 31, 6},
        {QVSEffectParam::eventStepUpFine, synthBlock, 14, 3},
    };
    EventRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.code) + " on " + juce::String(c.block) + "/" + juce::String(c.parameter));
        // Without this the request from the case before would still be active, and the page drops
        // an event for a busy request.
        rig.idle();
        fire(rig.add(c.block, c.parameter), c.code);
        const auto& r = rig.request(requestSetParam);
        EXPECT_TRUE(r.active);
        const auto* set = r.argsAs<SetParamArgs>();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->blockId, c.block);
        EXPECT_EQ(set->paramId, c.parameter);
        EXPECT_EQ(set->mode, c.mode);
        // Steps and captions go through the ordinary request; the direct one is for typed values.
        EXPECT_FALSE(rig.request(requestSetParamDirect).active);
    }
}

TEST(EffectEvents, AWidgetOfBlockZeroSpeaksForThePagesBlock)
{
    EventRig rig;
    // The widget reports block 0, so the block in the request can only come from the page's view.
    rig.page.getView().setBlockId(blocks::reverb);
    fire(rig.add(0, 7), QVSEffectParam::eventStepDownFine);
    EXPECT_TRUE(rig.request(requestSetParam).active);
    const auto* set = rig.request(requestSetParam).argsAs<SetParamArgs>();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->blockId, (uint16_t) blocks::reverb);
    EXPECT_EQ(set->mode, 4);
}

TEST(EffectEvents, BusyRequestsUnknownBlocksAndUnboundWidgetsDropTheEvent)
{
    EventRig rig;
    auto* knob = rig.add(blocks::reverb, 5);
    // Both requests are made busy with values that no event here produces, mode 99 and value -1,
    // so any overwriting would show.
    ASSERT_NE(rig.presets->start(SetParamArgs{0, 0, 0, 99}), 0u);
    ASSERT_NE(rig.presets->start(SetParamDirectArgs{0, 0, -1.0f}), 0u);
    // Code 4, a changed value, is left out: for a busy request the page parks that one instead of
    // dropping it, as a later test shows.
    for (int code : {5, 6, 7, 8, 9, 11})
        fire(knob, code);
    fire(knob, QVSEffectParam::eventTextCommitted);
    EXPECT_EQ(rig.request(requestSetParam).argsAs<SetParamArgs>()->mode, 99) << "a busy request keeps its arguments";
    EXPECT_EQ(rig.request(requestSetParamDirect).argsAs<SetParamDirectArgs>()->value, -1.0f);

    rig.idle();
    // Two ways to have no target: a parameter of -1 on a real block, and a real parameter while
    // neither the widget nor the page has a block.
    auto* unbound = rig.add(blocks::reverb, -1);
    auto* nowhere = rig.add(0, 5); // the page shows no block
    for (int code = 1; code <= 11; ++code)
    {
        fire(unbound, code);
        fire(nowhere, code);
    }
    for (int id = 0; id < requestCount; ++id)
        EXPECT_FALSE(rig.request((RequestId) id).active) << "request " << id;
}

TEST(EffectEvents, ACaptionActionOnTheLayoutPageSetsTheLayoutOfItsSceneOrTheCurrentOne)
{
    struct Case
    {
        int16_t parameter;
        int scene; // -1: the widget has none
        int layoutIndex;
        uint16_t value;
    };
    // No preset is known here, so the current scene reads as 0.
    const Case cases[] = {{12, -1, 0, 1}, {17, 3, 3, 1}, {4, 5, 5, 0}, {9, -1, 0, 0}};
    EventRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.parameter);
        rig.idle();
        auto* widget = rig.add(blocks::layout, c.parameter);
        if (c.scene >= 0)
            widget->setSceneNumber((int16_t) c.scene);
        else
            widget->clearSceneNumber();
        fire(widget, QVSEffectParam::eventCaptionAction);
        const auto& r = rig.request(requestKr5SetLayout);
        EXPECT_TRUE(r.active);
        EXPECT_EQ(r.scene, c.layoutIndex);
        const auto* layout = r.argsAs<SetLayoutArgs>();
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->paramId, c.parameter);
        EXPECT_EQ(layout->value, c.value);
        // On other blocks a caption action starts this request with mode 2; on the layout block it
        // must stay idle.
        EXPECT_FALSE(rig.request(requestSetParam).active);
    }
}

TEST(EffectEvents, TheGlobalMixButtonSetsItsSlotToTheButtonsState)
{
    EventRig rig;
    // The lookup answers -1 for a block without a mix parameter, so that is ruled out before a
    // knob is built on it.
    const auto mix = (int16_t) getMixParamId(blocks::reverb);
    ASSERT_NE(mix, -1);
    auto* knob = rig.add<QVSRotaryKnob>(blocks::reverb, mix);
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(knob->getGlobalMixButton(), nullptr) << "the mix knob has its button";
    for (bool on : {true, false})
    {
        rig.idle();
        // Sets the state silently, so the one event the page sees is the one fired below.
        knob->getGlobalMixButton()->setToggleState(on, juce::dontSendNotification);
        fire(knob, QVSEffectParam::eventSecondaryAction);
        const auto& r = rig.request(requestSetParam);
        EXPECT_TRUE(r.active);
        const auto* set = r.argsAs<SetParamArgs>();
        ASSERT_NE(set, nullptr);
        // The target is the slot that belongs to the button, not the mix parameter the knob shows.
        // The value is 1 or 0 and goes out with mode 1, as a plain value does.
        EXPECT_EQ(set->paramId, knob->getGlobalMixSlot());
        EXPECT_EQ(set->value, on ? 1 : 0);
        EXPECT_EQ(set->mode, 1);
    }
    // The request is still active from the loop, so it is cleared before checking that a knob
    // without the button starts nothing.
    rig.idle();
    fire(rig.add(blocks::reverb, 9), QVSEffectParam::eventSecondaryAction);
    EXPECT_FALSE(rig.request(requestSetParam).active) << "a knob without the button";
}

TEST(EffectEvents, TypedValuesPickTheLargestNumericLabelNotAboveThem)
{
    struct Case
    {
        juce::StringArray labels;
        const char* typed;
        float sent;
    };
    // What is sent is the index of a label, not its number: 5 among 1, 2, 4, 8 matches "4" and
    // sends 2. Below all labels, as with 0.5, the typed number itself goes out. Equal labels give
    // the later index, so "2", "2" with 3 sends 1. Labels that are not plain numbers are skipped:
    // if "3-" counted as 3, the answer for 4 would be index 3 instead of 1.
    const Case cases[] = {
        {{"1", "2", "4", "8"}, "5", 2.0f},
        {{"1", "2", "4", "8"}, "0.5", 0.5f},
        {{"1", "2", "4", "8"}, "8", 3.0f},
        {{"1/4", "x2", "1/2"}, "5", 5.0f},
        {{"-1", "+3", "1.5.2", "3-"}, "4", 1.0f},
        {{"2", "2"}, "3", 1.0f},
        {{"Off", "On"}, "1", 1.0f},
        {{}, "12.5", 12.5f},
    };
    EventRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.labels.joinIntoString(",") + " typed " + c.typed);
        rig.idle();
        // Defined before the knob is built, with the range 0 to 10 and this row's labels.
        rig.define(blocks::reverb, 20, 0, 10, 1.0f, c.labels);
        auto* knob = rig.add<QVSRotaryKnob>(blocks::reverb, 20);
        ASSERT_NE(knob, nullptr);
        // Leaves the text in the readout as a finished entry; the page fetches it when the event
        // arrives, so the order of these two calls matters.
        knob->getReadout()->setCommittedText(c.typed);
        fire(knob, QVSEffectParam::eventTextCommitted);
        const auto& r = rig.request(requestSetParamDirect);
        EXPECT_TRUE(r.active);
        const auto* direct = r.argsAs<SetParamDirectArgs>();
        ASSERT_NE(direct, nullptr);
        EXPECT_EQ(direct->blockId, (uint16_t) blocks::reverb);
        EXPECT_EQ(direct->paramId, 20);
        EXPECT_FLOAT_EQ(direct->value, c.sent);
    }
}

TEST(EffectEvents, ACustomScaleOfThePitchBlockIsSentOneLower)
{
    EventRig rig;
    rig.page.getView().setBlockId(blocks::pitch);
    // A typed 3 is sent as 2, but 0 stays 0 and does not become -1. Both scale parameters, 53 and
    // 54, follow the same rule.
    for (auto [typed, sent] : {std::pair{"0", 0.0f}, {"3", 2.0f}})
        for (int16_t parameter : {53, 54})
        {
            rig.idle();
            auto* knob = rig.add<QVSRotaryKnob>(blocks::pitch, parameter);
            knob->getReadout()->setCommittedText(typed);
            fire(knob, QVSEffectParam::eventTextCommitted);
            const auto* direct = rig.request(requestSetParamDirect).argsAs<SetParamDirectArgs>();
            ASSERT_NE(direct, nullptr) << typed;
            EXPECT_FLOAT_EQ(direct->value, sent) << typed;
        }
}

TEST(EffectEvents, ThePitchTonicStaysOnThePageAndInTheModel)
{
    EventRig rig;
    // The id 0xF000 is -4096 as a signed number. The widget uses the signed form, while the lookup
    // in the model below passes the same bits unsigned.
    rig.define(blocks::pitch, (int16_t) 0xF000, 0, 11);
    auto* tonic = rig.add(blocks::pitch, (int16_t) 0xF000);
    tonic->setValue(5, 0, "F");
    const auto value = tonic->getValue();
    // A changed value, a step, a caption action and one more code. On an ordinary parameter a
    // changed value or a step would start a request.
    for (int code : {4, 5, 9, 10})
        fire(tonic, code);
    for (int id = 0; id < requestCount; ++id)
        EXPECT_FALSE(rig.request((RequestId) id).active) << "nothing goes to the unit: request " << id;
    ParamReply stored;
    // The value is read from the model and not from the widget, which shows that the page stored
    // it there although nothing was sent.
    ASSERT_TRUE(rig.effects.getParameterValue(blocks::pitch, 0xF000, 0, stored));
    EXPECT_EQ(stored.value, value);
}

TEST(EffectEvents, TheXYMenuHeaderSaysWhoseListTheClipboardHolds)
{
    const uint16_t block = blocks::multiDelay;
    const auto count = getBlockParamCount(block);
    // The rows with count - 1 values need at least one value left, so that an incomplete list is
    // not simply an empty one.
    ASSERT_GT(count, 1);
    const auto name = lookupCodeText(BlockNames, block);
    ASSERT_TRUE(name.isNotEmpty());
    struct Case
    {
        int16_t source;
        int16_t record;
        int xValues, yValues;
        juce::String header;
    };
    // The header names a list only if both ids, the clipboard's source and its record, are this
    // block and the list has a value for every parameter. X is looked at first, so two full lists
    // read as X. With X one value short and Y full the header says Y, and with both one short the
    // clipboard counts as empty.
    const Case cases[] = {
        {0, 0, 0, 0, "[Clipboard empty]"},
        {(int16_t) block, 0, count, count, "[Clipboard empty]"},
        {0, (int16_t) block, count, count, "[Clipboard empty]"},
        {(int16_t) block, (int16_t) block, count, 0, "[Clipboard: " + name + "-X]"},
        {(int16_t) block, (int16_t) block, count, count, "[Clipboard: " + name + "-X]"},
        {(int16_t) block, (int16_t) block, count - 1, count, "[Clipboard: " + name + "-Y]"},
        {(int16_t) block, (int16_t) block, count - 1, count - 1, "[Clipboard empty]"},
    };
    EventRig rig;
    rig.page.getView().setXYToggle(std::make_unique<XYToggleComponent>(nullptr));
    rig.page.addAndMakeVisible(*rig.page.getView().getXYToggle());
    rig.page.getView().getXYToggle()->setEventCallback([&rig](XYToggleComponent::Event event)
                                                       { rig.page.xyToggleEvent(event); });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.header);
        auto& clipboard = rig.presets->xyClipboardValues;
        rig.presets->xyBlockId = c.source;
        clipboard.blockId = c.record;
        for (int set : {0, 1})
        {
            // The clipboard belongs to the rig and lives through all rows, so leftovers of a
            // longer list would make a short one look complete.
            clipboard.clearValues(set);
            for (int p = 0; p < (set == 0 ? c.xValues : c.yValues); ++p)
            {
                ParameterValue v;
                v.blockId = (int16_t) block;
                v.paramId = (int16_t) p;
                clipboard.setValue(set, v);
            }
        }
        RecordingMenus menus;
        // The recorder answers the menu with 1804 instead of showing it. The answer has to be
        // queued before the key press opens the menu.
        menus.choices.push_back(1804);
        rig.page.getView().getXYToggle()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        // The component holds its event back. Delivering it by hand lets the test go on without a
        // running message loop.
        rig.page.getView().getXYToggle()->deliverPendingEvent();
        ASSERT_EQ(menus.menus.size(), 1u);
        const auto& items = menus.menus[0];
        ASSERT_GE(items.size(), 3u);
        EXPECT_EQ(items.back().text, c.header);
        EXPECT_TRUE(items[items.size() - 2].separator);
        // Entries with id 0 are left out; what remains must be the seven commands 1800 to 1806 in
        // this order.
        std::vector<int> ids;
        for (const auto& item : items)
            if (item.id != 0)
                ids.push_back(item.id);
        EXPECT_EQ(ids, (std::vector<int>{1800, 1801, 1802, 1803, 1804, 1805, 1806}));
        ASSERT_FALSE(rig.commands.performed.empty());
        EXPECT_EQ(rig.commands.performed.back(), 1804u) << "without a command manager the page runs the choice";
    }
}

TEST(EffectEvents, SwitchingXYInvokesTheBlocksCommandForEffectBlocksOnly)
{
    EventRig rig;
    PaneSkin skin{"<XYToggleControl controlWidth=\"72\" controlHeight=\"32\">"
                  "<Widget name=\"XYToggle\" ctrlBounds=\"0,0,72,16\" imageOff=\"sw.png\" imageOn=\"sw.png\" "
                  "positionBtnX=\"18\"/></XYToggleControl>"};
    rig.page.getView().setXYToggle(std::make_unique<XYToggleComponent>(&skin.skin));
    auto& xy = *rig.page.getView().getXYToggle();
    ASSERT_NE(xy.getToggle(), nullptr);
    rig.page.addAndMakeVisible(xy);
    xy.setEventCallback([&rig](XYToggleComponent::Event event) { rig.page.xyToggleEvent(event); });
    // A left click on the switch, as the component tree hands it on.
    auto toggled = [&xy]
    {
        auto& sw = *xy.getToggle();
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e(source, {20.0f, 5.0f}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &sw, &sw, now,
                                 {20.0f, 5.0f}, now, 1, false);
        xy.mouseDown(e);
        sw.mouseDown(e);
        sw.mouseUp(e);
        // The switch and the component around it each hold back an event. They are delivered from
        // the inside out, so the page hears of the click before the lambda returns.
        sw.deliverPendingEvent();
        xy.deliverPendingEvent();
    };
    rig.page.getView().setBlockId(blocks::reverb);
    toggled();
    rig.page.getView().setBlockId(blocks::layout);
    toggled();
    rig.page.getView().setBlockId(0);
    toggled();
    // Three clicks leave one command. The block id sits in the upper 16 bits and 1207 in the lower
    // 16, so the target learns both from one number. The layout block and block 0 invoke nothing.
    EXPECT_EQ(rig.commands.performed, (std::vector<uint32_t>{((uint32_t) blocks::reverb << 16) | 1207u}));
}

TEST(EffectEvents, AnEventOfAnotherWidgetMovesTheHighlightUnlessAReadoutIsOpen)
{
    EventRig rig;
    rig.page.setBounds(0, 0, 1024, 280);
    auto* first = rig.add<QVSRotaryKnob>(blocks::reverb, 5);
    auto* second = rig.add<QVSRotaryKnob>(blocks::reverb, 6);
    fire(first, QVSEffectParam::eventSelected);
    EXPECT_EQ(rig.page.getHighlightedWidget(), first);
    // The same widget again must leave the highlight where it is instead of switching it off.
    fire(first, QVSEffectParam::eventSelected);
    EXPECT_EQ(rig.page.getHighlightedWidget(), first);
    fire(second, QVSEffectParam::eventSelected);
    EXPECT_EQ(rig.page.getHighlightedWidget(), second);

    fire(first, QVSEffectParam::eventSelected);
    first->getReadout()->showEditor();
    ASSERT_TRUE(first->isEditing());
    // A step on the other knob would move the highlight, but then the user would lose the readout
    // in which a value is being typed.
    fire(second, QVSEffectParam::eventStepUpFine);
    EXPECT_EQ(rig.page.getHighlightedWidget(), first) << "the open readout keeps it";
    first->cancelEditing();
}

TEST(EffectEvents, WheelAndKnobPreferencesReachEveryPageWidget)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    // The rig works on the page inside the content, because the preferences overlay reports to
    // that page. The content is declared first so that it still exists when the rig cleans up.
    EventRig rig(content.getEffectEditor());
    auto& preferences = *content.getOverlays().get<PreferencesDialogContent>(OverlayId::preferences);
    auto* knob = rig.add<QVSRotaryKnob>(blocks::reverb, 5);
    auto* other = rig.add(blocks::reverb, 6, ParamControlUtilities::slider);
    // Reports a setting the way the dialog does and delivers the report at once. The setting must
    // be changed before this call, since the page takes the mode from the settings.
    auto report = [&](PreferenceChange what)
    {
        preferences.reportSettingChanged(what);
        preferences.deliverPendingReport();
    };

    // Each wheel mode in turn: the setting under test.
    rig.settings.mouseScrolling = 3;
    report(PreferenceChange::wheelMode);
    for (auto* w : {(QVSEffectParam*) knob, other})
        EXPECT_FALSE(w->isWheelEnabled());
    rig.settings.mouseScrolling = 2; // the setting under test
    report(PreferenceChange::wheelMode);
    for (auto* w : {(QVSEffectParam*) knob, other})
        EXPECT_TRUE(w->isWheelEnabled() && w->isWheelReversed());
    rig.settings.mouseScrolling = 1; // the setting under test
    report(PreferenceChange::wheelMode);
    for (auto* w : {(QVSEffectParam*) knob, other})
        EXPECT_TRUE(w->isWheelEnabled() && ! w->isWheelReversed());
    rig.settings.mouseScrolling = 7; // the setting under test
    // Switched off by hand first: had mode 7 been treated like 1 or 2, the wheel would be on again
    // afterwards.
    knob->setWheelEnabled(false);
    report(PreferenceChange::wheelMode);
    EXPECT_FALSE(knob->isWheelEnabled()) << "an unknown mode changes nothing";

    // The knob mode in turn: the setting under test.
    rig.settings.knobTracking = 2;
    report(PreferenceChange::knobMode);
    EXPECT_EQ(knob->getTrackingMode(), 1);
    rig.settings.knobTracking = 1; // the setting under test
    report(PreferenceChange::knobMode);
    EXPECT_EQ(knob->getTrackingMode(), 0);
}

namespace
{
// The name prompt over a library in a folder of the test's own.
struct PromptRig : EventRig
{
    PromptRig()
    {
        // The page reaches the prompt through its library panel, so this must be set before open()
        // asks for a name.
        page.getLibraryPanel().setNameDialog(&prompt);
        page.addChildComponent(prompt);
        // Shown as in the window: the prompt's box exists only while it can be seen.
        page.setVisible(true);
    }

    // The returned pointer belongs to the library and ends with the entry, for instance when a
    // cancelled save removes it.
    LibraryBlock* entry(int32_t type, const juce::String& name)
    {
        auto* e = library.newEntry(type);
        e->name = name;
        return e;
    }

    void open(NamePromptOpening::Mode mode, const LibraryBlock& e)
    {
        // The entry is passed by its id, not by pointer. The report that follows is delivered at
        // once, so the prompt is ready when this returns.
        page.askEntryName(mode, e.uniqueId, &library);
        prompt.deliverPendingReport();
    }

    void confirm(const juce::String& text)
    {
        // Types the text and accepts it. The page judges the name when the report is delivered, so
        // the checks must come after this call.
        prompt.getTextBox().setText(text);
        prompt.confirm();
        prompt.deliverPendingReport();
    }

    TempFolder libraryFolder;
    // The library asks the function for its folder, so libraryFolder has to be declared before it.
    // Accepted names write their files there.
    Kr5BlockLibraryManager library{[this] { return libraryFolder.get().getFullPathName(); }};
    BlockLibNameDialog prompt;
    RecordingDialogs dialogs;
};
} // namespace

TEST(EffectEvents, ABlankOrDuplicateNameKeepsThePromptOpen)
{
    PromptRig rig;
    auto* entry = rig.entry(3, "Lead");
    rig.entry(3, "Clean");
    rig.entry(4, "Crunch");
    struct Case
    {
        const char* typed;
        const char* warning; // null: accepted
    };
    // Names are compared after trimming and within one block type: three blanks count as no name,
    // "Clean" is taken by another entry of type 3, and " Crunch " is accepted as "Crunch" because
    // that name belongs to type 4.
    const Case cases[] = {
        {"   ", "Please enter a new name."},
        {"Clean", "The name you provided is already in use for this block type.\nPlease enter a new name."},
        {" Crunch ", nullptr}, // another type's name is free
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // The rig is shared by all rows, so an earlier warning must not count for this one.
        rig.dialogs.boxes.clear();
        rig.open(BlockLibNameDialog::rename, *entry);
        rig.confirm(c.typed);
        if (c.warning != nullptr)
        {
            ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
            EXPECT_EQ(rig.dialogs.boxes[0].title, "Block Library");
            EXPECT_EQ(rig.dialogs.boxes[0].message, c.warning);
            EXPECT_TRUE(rig.prompt.isVisible());
            // The whole text is selected, so the next key typed replaces the refused name.
            EXPECT_EQ(rig.prompt.getTextBox()->getHighlightedRegion().getLength(),
                      rig.prompt.getTextBox()->getTotalNumChars());
            // A refused name must not reach the entry, not even for a moment until the next try.
            EXPECT_EQ(entry->name, "Lead");
        }
        else
        {
            EXPECT_TRUE(rig.dialogs.boxes.empty());
            EXPECT_FALSE(rig.prompt.isVisible());
            EXPECT_EQ(entry->name, "Crunch");
            EXPECT_EQ(entry->modified, 0) << "written";
            EXPECT_TRUE(juce::File(entry->filePath).existsAsFile());
        }
    }
}

TEST(EffectEvents, TheUnchangedNameClosesThePromptWithoutWriting)
{
    PromptRig rig;
    auto* entry = rig.entry(3, "Lead");
    rig.open(BlockLibNameDialog::rename, *entry);
    rig.confirm("Lead");
    EXPECT_FALSE(rig.prompt.isVisible());
    EXPECT_TRUE(rig.dialogs.boxes.empty());
    // The path is still empty because this entry was never written, which proves that confirming
    // the same name saved nothing.
    EXPECT_TRUE(entry->filePath.isEmpty());
}

TEST(EffectEvents, CancellingANewEntrysNameRemovesItButCancellingARenameKeepsIt)
{
    struct Case
    {
        NamePromptOpening::Mode mode;
        const char* name;
        bool removed;
    };
    // An entry is removed only if the prompt was opened to save it and it still has no name. A
    // save of "Named" keeps its entry, and so does a rename, even with an empty name.
    const Case cases[] = {{BlockLibNameDialog::saveAs, "", true},
                          {BlockLibNameDialog::save, "", true},
                          {BlockLibNameDialog::saveAs, "Named", false},
                          {BlockLibNameDialog::rename, "", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String((int) c.mode) + " " + c.name);
        PromptRig rig;
        auto* entry = rig.entry(3, c.name);
        // Copied before the cancel, because the entry may be deleted by it and the pointer must
        // not be used after that.
        const auto id = entry->uniqueId;
        rig.open(c.mode, *entry);
        rig.prompt.cancel();
        rig.prompt.deliverPendingReport();
        EXPECT_EQ(rig.library.findEntry(id) == nullptr, c.removed);
        EXPECT_FALSE(rig.prompt.isVisible());
    }
}

TEST(EffectEvents, AnOverlayDisablesThePageAndItsClosingGivesItBack)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto* page = content.getEffectEditor();
    EventRig rig(page);
    auto* knob = rig.add<QVSRotaryKnob>(blocks::reverb, 5);
    auto* editor = content.getOverlays().get<ModifierDlgContent>(OverlayId::modifierEditor);
    ASSERT_FALSE(getBypassModeParamId(blocks::reverb, 5));

    editor->show(blocks::reverb, 5);
    // The overlay's change takes effect on the page when this report is delivered, not inside
    // show().
    editor->deliverPendingReport();
    EXPECT_FALSE(knob->isEnabled());
    EXPECT_FALSE(page->getView().areControlsEnabled());

    // A modifier on the parameter was attached meanwhile.
    auto* slot = rig.effects.modifierSlots.add(new ModifierSlot());
    slot->blockId = (int16_t) blocks::reverb;
    slot->paramId = 5;
    slot->entries[0].value = 3;
    editor->close();
    editor->deliverPendingReport();
    EXPECT_TRUE(knob->isEnabled());
    EXPECT_TRUE(knob->isModifierAttached());
    // Closing also asks the unit for its block states again, besides enabling the widgets and
    // updating the modifier mark.
    EXPECT_TRUE(rig.request(requestQueryBlockStates).active);

    rig.idle();
    // With the sequencer showing, the same editor no longer disables the page, so the earlier
    // result depends on which overlays are open.
    content.getOverlays().get<SequencerContent>(OverlayId::sequencer)->show();
    editor->show(blocks::reverb, 5);
    editor->deliverPendingReport();
    EXPECT_TRUE(knob->isEnabled()) << "the sequencer works with the page";
}

TEST(EffectEvents, ClosingTheSequencerReturnsToTheTabBeforeOrTheFirst)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto* page = content.getEffectEditor();
    // The page's own tabs are removed first, so the indices below mean the eight added here, of
    // which 0 to 2 are visible.
    page->getView().getTabs().clear();
    for (int i = 0; i < 8; ++i)
    {
        auto* tab = page->getView().getTabs().add(new juce::TextButton("Tab " + juce::String(i)));
        page->addChildComponent(tab);
        tab->setVisible(i < 3);
    }
    struct Case
    {
        int previous, expected;
    };
    // Tab 1 is visible and is returned to; 7 is hidden, so the first tab is chosen; -2 leads to
    // tab 2.
    for (const auto& c : {Case{1, 1}, Case{7, 0}, Case{-2, 2}})
    {
        SCOPED_TRACE(c.previous);
        // Starts on a tab other than the expected one, so the check cannot pass when closing
        // changes nothing.
        page->getView().setPageIndex(c.expected == 1 ? 2 : 1);
        page->getView().setPreviousPageIndex(c.previous);
        auto* sequencer = content.getOverlays().get<SequencerContent>(OverlayId::sequencer);
        sequencer->show();
        sequencer->close();
        sequencer->deliverPendingReport();
        EXPECT_EQ(page->getView().getPageIndex(), c.expected);
    }
    page->getView().getTabs().clear();
}

TEST(EffectEvents, ChoosingALibraryEntryInsertsItThroughItsCommand)
{
    EventRig rig;
    auto* dropDown = rig.add<QVSDropDownEx>(blocks::reverb, 1, ParamControlUtilities::dropDownLarge);
    ASSERT_NE(dropDown, nullptr);
    // Tells the panel that this is the library's list. Its events are then a choice of entry and
    // not a value for parameter 1.
    rig.page.getLibraryPanel().setDropDown(dropDown);
    // The second item is the chosen one, with id 300. An id above 255 also shows that more than
    // one byte of it survives in the command.
    dropDown->setItems({"A", "B"}, {"Amber", "Blue"}, {7, 300}, {false, false}, 1);
    fire(dropDown, QVSEffectParam::eventValueChanged);
    fire(dropDown, QVSEffectParam::eventClicked);
    // Two events were fired but one command results: 300 in the upper 16 bits and 2002 in the
    // lower.
    EXPECT_EQ(rig.commands.performed, (std::vector<uint32_t>{(300u << 16) | 2002u}));
    for (int id = 0; id < requestCount; ++id)
        EXPECT_FALSE(rig.request((RequestId) id).active) << "not a parameter: request " << id;
    // The rig deletes the widget when it ends, so the panel lets go of it before that.
    rig.page.getLibraryPanel().setDropDown(nullptr);
}

namespace
{
// The factory over the request engine's own effect model.
struct EngineFactory : ParamControlUtilities
{
    // Hands out the set as it is at the time of the call, so the test has to fill in the services
    // before it creates a control.
    EditorServices getServices() override { return services; }
    EditorServices services;
};

// Joins count bytes of 7 bits each, lowest first, by walking from the last to the first. The bytes
// 72 and 1 give 1 * 128 + 72 = 200.
uint32_t septets(const std::vector<uint8_t>& m, size_t at, int count)
{
    uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = (v << 7) | (m[at + (size_t) i] & 0x7F);
    return v;
}
} // namespace

TEST(EffectEvents, StepCaptionAndTypedEventsReachTheUnitWithTheirModes)
{
    RequestRig rig;
    rig.connect();
    ASSERT_TRUE(rig.ended(requestLoadPreset));
    // Waits until the requests that follow the connection are through, so that the messages
    // recorded later come from the events of this test.
    rig.tickUntil([&rig] { return ! rig.manager->hasBegunRequest(); }, 500);

    Kr5EffectLayoutManager layouts;
    Kr5ControlManager controls;
    controls.loadFromSkin(&builtInSkin());
    EngineFactory factory;
    // The factory and the page share the effect model and the manager of the request engine, so an
    // event runs the whole way from widget to message.
    factory.services.effects = &rig.effects;
    factory.services.layouts = &layouts;
    factory.services.controls = &controls;
    factory.services.presetManager = rig.manager.get();
    factory.services.mirror = &rig.manager->getMirrorView();
    EffectEditorContent page(nullptr, nullptr, withLayouts(&layouts));
    page.setPresetManager(rig.manager.get());
    EditorControl c;
    c.name = "Time";
    c.controlType = ParamControlUtilities::knob;
    c.parameter = {true, 6};
    auto widget = factory.createControl((int16_t) blocks::reverb, &c, nullptr, false);
    ASSERT_NE(widget, nullptr);
    auto* knob = dynamic_cast<QVSRotaryKnob*>(widget.get());
    page.listenTo(*widget);

    // Pairs of event code and the mode expected in the message, the same modes the request test
    // finds: code 6, a coarse step up, carries 5.
    const std::pair<int, int> steps[] = {{5, 3}, {6, 5}, {7, 4}, {8, 6}, {9, 2}};
    for (auto [code, mode] : steps)
    {
        SCOPED_TRACE(code);
        // Dropped before each event, so that exactly one message can be demanded afterwards.
        rig.clearSent();
        fire(widget.get(), code);
        rig.tickUntil([&rig] { return ! rig.sentOf(SYSEX_PARAM_SET).empty(); }, 20);
        const auto sent = rig.sentOf(SYSEX_PARAM_SET);
        ASSERT_EQ(sent.size(), 1u);
        const auto& m = sent[0];
        ASSERT_GE(m.size(), 16u);
        // The block id takes bytes 6 and 7 and the parameter id bytes 8 and 9, both in 7-bit
        // halves; byte 13 holds the mode.
        EXPECT_EQ(septets(m, 6, 2), blocks::reverb);
        EXPECT_EQ(septets(m, 8, 2), 6u);
        EXPECT_EQ(m[13], mode);
        // The next event would be dropped while this request is still active, so the loop waits
        // for its end.
        rig.tickUntil([&rig] { return ! rig.manager->getRequest(requestSetParam).active; }, 500);
    }

    rig.clearSent();
    knob->getReadout()->setCommittedText("2.5");
    fire(widget.get(), QVSEffectParam::eventTextCommitted);
    rig.tickUntil([&rig] { return ! rig.sentOf(SYSEX_SET_PARAM_DIRECT).empty(); }, 20);
    const auto direct = rig.sentOf(SYSEX_SET_PARAM_DIRECT);
    ASSERT_EQ(direct.size(), 1u);
    ASSERT_GE(direct[0].size(), 17u);
    // A 32-bit float needs five bytes of 7 bits. They hold 35 bits, and the three surplus ones at
    // the top are shifted out of the result.
    const uint32_t bits = septets(direct[0], 10, 5);
    float value = 0.0f;
    // Copies the bit pattern; a conversion from the integer would give its number instead of 2.5.
    std::memcpy(&value, &bits, sizeof(value));
    EXPECT_FLOAT_EQ(value, 2.5f);
    // Here the test owns the widget, not the page, so it cuts the connection itself before either
    // is destroyed.
    widget->setEventCallback(nullptr);
    page.setPresetManager(nullptr);
}

TEST(EffectEvents, ClicksAndTurnsSendTheWidgetsValueAndABusyRequestParksIt)
{
    EventRig rig;
    rig.define(blocks::reverb, 5, 0, 10);
    rig.define(blocks::reverb, 8, 0, 1);
    auto* knob = rig.add(blocks::reverb, 5);
    auto* toggle = rig.add(blocks::reverb, 8, ParamControlUtilities::toggle);
    knob->setValue(7, 80, "7");
    toggle->setValue(1, 127, "On");
    // Code 4 is a turn of the knob and code 2 a click on the switch. Both send the widget's own
    // value with mode 1.
    for (auto [widget, code] : {std::pair{knob, 4}, {toggle, 2}})
    {
        SCOPED_TRACE(code);
        rig.idle();
        fire(widget, code);
        const auto& r = rig.request(requestSetParam);
        EXPECT_TRUE(r.active);
        const auto* set = r.argsAs<SetParamArgs>();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->paramId, widget->getParameterId());
        EXPECT_EQ(set->value, widget->getValue());
        EXPECT_EQ(set->mode, 1);
    }
    // While a value is on its way the newest one waits instead of being lost.
    knob->setValue(9, 110, "9");
    fire(knob, QVSEffectParam::eventValueChanged);
    ASSERT_NE(rig.request(requestSetParam).argsAs<SetParamArgs>(), nullptr);
    // The running request keeps parameter 8, while the knob's block, parameter and value wait in
    // the page's traffic.
    EXPECT_EQ(rig.request(requestSetParam).argsAs<SetParamArgs>()->paramId, 8);
    EXPECT_EQ(rig.page.getTraffic().firstParked().blockId, blocks::reverb);
    EXPECT_EQ(rig.page.getTraffic().firstParked().parameterId, 5);
    EXPECT_EQ(rig.page.getTraffic().firstParked().value, knob->getValue());
}

TEST(EffectEvents, TheModifierEditorOpensOnlyForAUsableBlock)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    EventRig rig(content.getEffectEditor());
    auto* editor = content.getOverlays().get<ModifierDlgContent>(OverlayId::modifierEditor);
    auto* knob = rig.add(blocks::reverb, 5);
    // The editor is expected to open for this alternate id, 6, and not for the knob's own
    // parameter 5.
    knob->setAlternateParameterId(6);
    // With block 0 on both the page and the widget there is nothing to modify, so the editor stays
    // closed. The knob with its own block opens it although the page still shows none.
    rig.page.getView().setBlockId(0);
    fire(rig.add(0, 5), QVSEffectParam::eventOpenModifierEditor);
    EXPECT_FALSE(editor->isVisible());
    fire(knob, QVSEffectParam::eventOpenModifierEditor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->getBlockId(), (int16_t) blocks::reverb);
    EXPECT_EQ(editor->getParamId(), 6);
    editor->close();
}

TEST(EffectEvents, ASlotLabelOnTheModifiersPageReadsItsTargetAndTheEditorReturnsThere)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto* page = content.getEffectEditor();
    EventRig rig(page);
    page->getView().getTabs().clear();
    // The page's own tabs are gone, and "Modifiers" is now index 1, which the steps below rely on.
    for (auto* name : {"Scene", "Modifiers", "Sequencer"})
        page->addAndMakeVisible(page->getView().getTabs().add(new juce::TextButton(name)));
    auto* slot = rig.effects.modifierSlots.add(new ModifierSlot());
    // The widgets carry this modifier id as their parameter on the controllers block. The slot
    // behind it names the real target, parameter 5 of the reverb.
    slot->modifierId = (int16_t) (rig.effects.baseModifierId + 2);
    slot->blockId = (int16_t) blocks::reverb;
    slot->paramId = 5;
    auto* label = rig.add(blocks::controllers, slot->modifierId, ParamControlUtilities::labelReadOnly);
    auto* knob = rig.add(blocks::controllers, slot->modifierId);

    // Two near misses come first: the label on another page, then a knob with the same id on the
    // right page. Neither may start the query.
    page->getView().setPageIndex(0);
    fire(label, QVSEffectParam::eventSelected);
    page->getView().setPageIndex(1);
    fire(knob, QVSEffectParam::eventSelected);
    EXPECT_FALSE(rig.request(requestModifierIdQueryValues).active) << "another page, or not a label";
    EXPECT_FALSE(page->isModifierEditPending());

    fire(label, QVSEffectParam::eventSelected);
    const auto& r = rig.request(requestModifierIdQueryValues);
    EXPECT_TRUE(r.active);
    EXPECT_EQ(r.blockId, (int16_t) blocks::reverb);
    // The list holds the parameter of the slot, 5, and not the modifier id the label is bound to.
    EXPECT_EQ(r.modifierIds, juce::Array<int16_t>{5});
    EXPECT_TRUE(page->isModifierEditPending());
    EXPECT_EQ(page->getPendingModifierTarget().blockId, blocks::reverb);
    EXPECT_EQ(page->getPendingModifierTarget().parameterId, 5);
    EXPECT_TRUE(page->willReturnToModifiersPage());

    // Moved away from the Modifiers tab, so that coming back to index 1 on closing is a real
    // change.
    page->getView().setPageIndex(2);
    auto* editor = content.getOverlays().get<ModifierDlgContent>(OverlayId::modifierEditor);
    editor->show((int16_t) blocks::reverb, 5);
    editor->close();
    editor->deliverPendingReport();
    EXPECT_EQ(page->getView().getPageIndex(), 1) << "back on the Modifiers tab";
    EXPECT_FALSE(page->willReturnToModifiersPage());
    page->clearControls();
    page->getView().getTabs().clear();
}

TEST(EffectEvents, ANewTonicShowsThePitchNotesThatHaveValuesAgainTransposed)
{
    EventRig rig;
    rig.define(blocks::pitch, (int16_t) 0xF000, 0, 11);
    // Gives note 46 a current value in the model; 47 gets none. That difference decides which
    // switch the page shows again.
    rig.setCurrent(blocks::pitch, 46, 1, "C#");
    // Switches show whether the transposed note is 0.
    auto* shown = rig.add(blocks::pitch, 46, ParamControlUtilities::toggle);
    auto* unknown = rig.add(blocks::pitch, 47, ParamControlUtilities::toggle);
    // Both switches start at 1, so the one that is refreshed and the one that is left alone can be
    // told apart.
    shown->setValue(1, 127, "C#");
    unknown->setValue(1, 127, "D");
    auto* tonic = rig.add(blocks::pitch, (int16_t) 0xF000);
    // With tonic 11 and a stored note of 1 the sum is 12, which wraps to 0 and turns the switch
    // off.
    tonic->setValue(11, 127, "B");
    ASSERT_EQ(tonic->getValue(), 11);
    fire(tonic, QVSEffectParam::eventValueChanged);
    EXPECT_EQ(shown->getValue(), 0) << "(1 + 11) mod 12";
    EXPECT_EQ(unknown->getValue(), 1) << "no value, not shown again";
    ParamReply stored;
    ASSERT_TRUE(rig.effects.getParameterValue(blocks::pitch, 0xF000, 0, stored));
    EXPECT_EQ(stored.value, 11);
    // The notes are recalculated for display alone, so no request may be active, not even for the
    // tonic.
    for (int id = 0; id < requestCount; ++id)
        EXPECT_FALSE(rig.request((RequestId) id).active) << "request " << id;
}
