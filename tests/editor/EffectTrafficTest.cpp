// Values between the page's widgets and the unit: what a widget's change
// sends, how the unit's values are shown, the scene marks, the layout
// switches and the modifier marks.

#include "EffectPagesRig.h"
#include "dialogs/ModifierDlgContent.h"
#include "editor/Kr5ContentComponent.h"
#include "midi/BlockTypeTable.h"
#include "widgets/DropDownLargeList.h"
#include "widgets/ControlFactory.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSDropDownEx.h"
#include "widgets/QVSRotaryKnob.h"
#include "widgets/QVSToggleButton.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint16_t delay1 = 112;
constexpr uint16_t synth1 = 144;
constexpr uint16_t layoutBlock = layoutBlockId;

// A bare switch bound to a parameter, as the page would hold it.
QVSToggleButton& addSwitch(EffectEditorContent& page, int16_t blockId, int16_t parameterId, bool on)
{
    // The switch goes into the page's widget list and becomes its child component, as a built
    // widget would; the tests do not delete it. A blockId of 0 is allowed: a change of such a
    // switch is sent for the block selected on the page.
    auto* toggle = new QVSToggleButton({0, 0, 40, 20}, 0, 0, {}, {});
    toggle->setBlockId(blockId);
    toggle->setParameterId(parameterId);
    toggle->setValue(on ? 1 : 0, 0, {});
    page.getView().getWidgets().add(toggle);
    page.addAndMakeVisible(toggle);
    return *toggle;
}

// Picks the control changes out of everything the rig has sent: three bytes long, with 0xB in the
// upper half of the status byte. The lower half is the channel and is ignored, so a message on a
// wrong channel is returned too and fails in the caller's comparison.
std::vector<std::vector<uint8_t>> controlChanges(const RequestRig& rig)
{
    // The list of sent messages is shared, so the lock is held for the whole copy. Callers get
    // copies of the messages and need no lock of their own.
    const juce::ScopedLock sl(rig.sentLock);
    std::vector<std::vector<uint8_t>> out;
    for (auto& m : rig.sent)
        if (m.size() == 3 && (m[0] & 0xF0) == 0xB0)
            out.push_back(m);
    return out;
}

const PresetStateMachine& setParam(const PageBench& bench)
{
    return bench.presets->getRequest(requestSetParam);
}

// What the running "Set Param" sends.
const SetParamArgs& setParamArgs(const PageBench& bench)
{
    return setParam(bench).argsOrDefault<SetParamArgs>();
}
} // namespace

TEST(EffectTrafficSim, AControllerBoundWidgetSendsAControlChangeOnTheUnitsChannel)
{
    EffectPagesRig rig;
    rig.connectUnit();
    rig.manager->config = &rig.config;
    // Channels are counted from 1 in the configuration and from 0 in the message, so channel 5
    // gives the status byte 0xB0 + 4 = 0xB4.
    rig.config.midiChannel = 5;
    auto& record = addSwitch(*rig.page, 169, 29, true);
    // The binding takes precedence over the parameter id: the switch is set up for parameter 29,
    // but its changes go out as controller 28.
    record.bindCc(28);
    rig.page->sendParameterChange(&record);
    record.setValue(0, 0, {});
    rig.page->sendParameterChange(&record);
    // Sending only queues the messages; a few steps of the rig let both go out before the list is
    // read.
    for (int i = 0; i < 5; ++i)
        rig.step();

    const auto sent = controlChanges(rig);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0xB4, 28, 127})) << "any value but 0 is 127";
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{0xB4, 28, 0}));
    EXPECT_FALSE(rig.manager->getRequest(requestSetParam).active) << "not a parameter request";
    // The comma expression processes the pending requests on each poll and then tests the count. A
    // control change gets no reply, so its entry can only go away through this processing. The
    // result of tickUntil is not used; the check after it reports a count that never reached 0.
    rig.tickUntil([&] { return (rig.page->processPendingRequests(), rig.page->getPendingCount() == 0); }, 500);
    EXPECT_EQ(rig.page->getPendingCount(), 0u) << "retired without an answer";
}

TEST(EffectTraffic, TheLayoutBlockStartsSetLayoutWithTheWidgetsScene)
{
    PageBench bench(builtInLayouts());
    auto& slot = addSwitch(*bench.page, layoutBlock, 3, true);
    // The scene set on the widget must reach the request, and the switch's on state arrives as the
    // value 1.
    slot.setSceneNumber(6);
    bench.page->sendParameterChange(&slot);
    const auto& r = bench.presets->getRequest(requestKr5SetLayout);
    EXPECT_TRUE(r.active);
    EXPECT_EQ(r.scene, 6);
    // Stops the test before the two checks below would dereference a null pointer.
    ASSERT_NE(r.argsAs<SetLayoutArgs>(), nullptr);
    EXPECT_EQ(r.argsAs<SetLayoutArgs>()->paramId, 3);
    EXPECT_EQ(r.argsAs<SetLayoutArgs>()->value, 1);
    EXPECT_FALSE(setParam(bench).active);
}

// The Part parks one value for every parameter in a single slot, so a value
// of one parameter is lost when another one's comes while "Set Param" runs.
TEST(EffectTraffic, WhileSetParamRunsTheNewestValueOfEachParameterWaits)
{
    PageBench bench(builtInLayouts());
    bench.show(delay1);
    auto& page = *bench.page;
    // Both switches carry block 0, so the selected block, delay1, is filled in when a change is
    // sent or parked.
    auto& a = addSwitch(page, 0, 30, true);
    auto& b = addSwitch(page, 0, 31, true);

    page.sendParameterChange(&a);
    ASSERT_TRUE(setParam(bench).active);
    ASSERT_NE(setParam(bench).argsAs<SetParamArgs>(), nullptr);
    EXPECT_EQ(setParamArgs(bench).paramId, 30);
    EXPECT_EQ(setParamArgs(bench).mode, 1);
    // An empty queue still returns an entry, with blockId 0 as the sign that nothing waits.
    EXPECT_EQ(page.getTraffic().firstParked().blockId, 0) << "nothing waits";

    // Three changes arrive while the request runs: parameter 30 with 0, parameter 31 with 1, then
    // 30 again with 1. The last one replaces the value of the first in place, so two entries
    // remain and 30 stays in front.
    a.setValue(0, 0, {});
    page.sendParameterChange(&a);
    page.sendParameterChange(&b);
    a.setValue(1, 0, {});
    page.sendParameterChange(&a);
    ASSERT_EQ(page.getTraffic().parkedCount(), 2u);
    EXPECT_EQ(page.getTraffic().firstParked().parameterId, 30) << "the longest waiting, with its newest value";
    EXPECT_EQ(page.getTraffic().firstParked().value, 1);

    EffectEditorContent::ParkedChange next;
    // takeParked hands out the longest waiting entry and removes it, and returns false once the
    // queue is empty.
    ASSERT_TRUE(page.getTraffic().takeParked(next));
    EXPECT_EQ(next.parameterId, 30);
    EXPECT_EQ(next.blockId, delay1);
    ASSERT_TRUE(page.getTraffic().takeParked(next));
    EXPECT_EQ(next.parameterId, 31) << "still there";
    EXPECT_FALSE(page.getTraffic().takeParked(next));
    EXPECT_EQ(page.getTraffic().firstParked().blockId, 0);

    // A value that goes out itself no longer waits.
    page.sendParameterChange(&b);
    // Nothing ends the request in this test, so the change of b was parked. Clearing the flag lets
    // the change of a go out directly, and the waiting entry of b must survive that.
    bench.presets->getRequest(requestSetParam).active = false;
    page.sendParameterChange(&a);
    EXPECT_EQ(setParamArgs(bench).paramId, 30);
    EXPECT_EQ(page.getTraffic().parkedCount(), 1u);
    EXPECT_EQ(page.getTraffic().firstParked().parameterId, 31);
    page.gridBlockSelected(113, false);
    EXPECT_TRUE(page.getTraffic().parkedCount() == 0) << "another block: nothing of the old one waits";
}

TEST(EffectTraffic, SynthShiftsAreSentInWholeStepsOfTheirRange)
{
    PageBench bench(builtInLayouts());
    bench.show(synth1);
    // 29.3 steps of 65534 / 48 from the bottom: sent as 29 whole steps.
    struct Fixed : QVSToggleButton
    {
        using QVSToggleButton::QVSToggleButton;
        // Returns a fixed value that lies between two whole steps, whatever state the switch
        // itself holds.
        std::uint16_t getValue() override { return 40003; }
    };
    auto* fixed = new Fixed(juce::Rectangle<int>(0, 0, 40, 20), 0, 0, juce::Image(), juce::Image());
    fixed->setParameterId(3);
    fixed->setRange(-24.0f, 24.0f);
    bench.page->getView().getWidgets().add(fixed);
    bench.page->sendParameterChange(fixed);
    // The range from -24 to 24 has 48 steps of 65534 / 48 = 1365.29 each. 40003 / 1365.29 is 29.3,
    // taken as 29, and 29 * 1365.29 = 39593.46 goes out as 39593.
    EXPECT_EQ(setParamArgs(bench).value, 39593);
    // The widget was given no block id, so the request takes the selected block.
    EXPECT_EQ(setParamArgs(bench).blockId, (uint16_t) synth1);

    // Another Synth parameter goes as it is, and so does a shift whose range
    // has no width (its step would divide by zero).
    bench.presets->getRequest(requestSetParam).active = false;
    fixed->setParameterId(4);
    bench.page->sendParameterChange(fixed);
    EXPECT_EQ(setParamArgs(bench).value, 40003);
    // The request has to look idle before each send. Otherwise the change would be parked and
    // setParamArgs would still return the previous arguments, whose value is the same 40003.
    bench.presets->getRequest(requestSetParam).active = false;
    fixed->setParameterId(14);
    fixed->setRange(fixed->getMinimum(), fixed->getMinimum());
    bench.page->sendParameterChange(fixed);
    EXPECT_EQ(setParamArgs(bench).value, 40003);
}

TEST(EffectTraffic, UnitsComeFromTheDisplayText)
{
    PageBench bench(builtInLayouts());
    auto& w = addSwitch(*bench.page, delay1, 5, false);
    const struct
    {
        // "LOW" names no unit and gives 0. "2 sec / 5 ms" names two, and the result is the 3 of
        // seconds, not the 4 of milliseconds.
        const char* text;
        int unit;
    } rows[] = {{"1.50 ms", 4}, {"12 dB", 1},  {"440 Hz", 2}, {"50 %", 5},        {"90 deg", 6},
                {"-5 ct", 7},   {"100 pF", 8}, {"LOW", 0},    {"2 sec / 5 ms", 3}};
    for (const auto& r : rows)
    {
        ParameterValue v;
        v.blockId = delay1;
        v.paramId = 5;
        v.text = r.text;
        // One widget serves all rows, so each text must overwrite the unit before it: "LOW" has to
        // clear the 8 left by "100 pF".
        bench.page->setWidgetValue(&w, v);
        EXPECT_EQ(w.getUnitId(), r.unit) << r.text;
    }
    bench.page->setWidgetValue(nullptr, {}); // ignored
}

TEST(EffectTraffic, MultiDelayPositionsComeFromTheValue)
{
    PageBench bench(builtInLayouts());
    struct Recorder : QVSToggleButton
    {
        Recorder() : QVSToggleButton(juce::Rectangle<int>(0, 0, 4, 4), 0, 0, juce::Image(), juce::Image()) {}
        // Stores the arguments exactly as the page passes them, so the checks see the computed
        // position and not what a real switch would make of it.
        void setValue(std::uint16_t v, unsigned p, const juce::String&) override
        {
            value = v;
            position = p;
        }
        unsigned value = 0, position = 0;
    } tap;
    const struct
    {
        int16_t param;
        uint16_t value;
        // For a tap the position is value * 127 / 65534, cut to a whole number: 65534 gives 127,
        // and 32767 gives 63.5 and so 63.
        unsigned position;
    } rows[] = {{94, 65534, 127}, {94, 32767, 63}, {113, 0, 0}, {93, 32767, 5} /* not a tap: as reported */};
    for (const auto& r : rows)
    {
        ParameterValue v;
        v.blockId = 114;
        v.paramId = r.param;
        v.value = r.value;
        // A reported position of 5 differs from each computed one in the table, so a tap that kept
        // the reported position would be noticed.
        v.position = 5;
        bench.page->setWidgetValue(&tap, v);
        EXPECT_EQ(tap.position, r.position) << r.param << " " << r.value;
        EXPECT_EQ(tap.value, r.value);
    }
}

TEST(EffectTraffic, PitchNotesAreShownTransposedByTheTonic)
{
    PageBench bench(builtInLayouts());
    constexpr uint16_t pitch1 = 130;
    auto* definitions = bench.effects.addEffectType(BLOCKTYPE_PITCH);
    auto* note = definitions->addParameter(46);
    note->flags = 1 << 4;
    note->minimum = 0.0f;
    note->maximum = 11.0f;
    note->displayScale = 1.0f;
    // The labels are listed by value, starting at 0, so the value 3 is "D#".
    note->valueLabels = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    auto dropDown = ControlFactory::createParamDropDown(*bench.page->getControlManager(), 1, 0, 1, "Note 2");
    ASSERT_NE(dropDown, nullptr);
    dropDown->setBlockId(pitch1);
    dropDown->setParameterId(46);

    ParameterValue v;
    v.blockId = pitch1;
    v.paramId = 46;
    v.value = 3;
    v.text = "D#";
    // No tonic is stored yet. This first call stores one of 0, fills the list with the note names
    // and selects 3 + 0 = 3.
    bench.page->setWidgetValue(dropDown.get(), v);
    ParamReply tonic;
    EXPECT_TRUE(bench.effects.getParameterValue(pitch1, (int16_t) 0xF000, 0, tonic)) << "a tonic of 0 is stored";
    EXPECT_EQ(dropDown->getValue(), 3);
    EXPECT_EQ(dropDown->getItems().size(), 12) << "the notes were listed";

    // The tonic is kept under the id 0xF000, which needs the cast because it does not fit a signed
    // 16-bit number; it becomes -4096.
    bench.setValue(pitch1, (int16_t) 0xF000, 11);
    // The reported value is still 3. The transposition is worked out when the value is shown and
    // does not alter v.
    bench.page->setWidgetValue(dropDown.get(), v);
    EXPECT_EQ(dropDown->getValue(), 2) << "(3 + 11) mod 12";
    EXPECT_TRUE(dropDown->isEnabled());
    // Spaces alone count as no text. The drop-down is disabled although v still carries a valid
    // note value.
    v.text = "  ";
    bench.page->setWidgetValue(dropDown.get(), v);
    EXPECT_FALSE(dropDown->isEnabled()) << "no text: the voice is off";
}

TEST(EffectTraffic, TheCurrentScenesControlsAreMarked)
{
    PageBench bench(builtInLayouts());
    bench.presets->presetNumber = 10;
    bench.presets->currentScene = 3;
    bench.page->gridBlockSelected(controllersBlockId, false);
    bench.page->updatePageTabs();
    const int scene = bench.page->findPageTab("Scene");
    // findPageTab returns -1 for an unknown name, which must not be used as an index into the
    // tabs.
    ASSERT_GE(scene, 0);
    bench.page->selectPage(bench.page->getView().getTabs()[scene]);

    // Both colours are read from the page, so the test still holds if the style changes.
    const auto highlight = juce::Colour(bench.page->getView().getSceneHighlightColour());
    const auto plain = juce::Colour(bench.page->getControlManager()->getKnobStyle().fieldFontColor);
    int marked = 0, knobs = 0;
    for (auto* c : bench.page->getView().getWidgets())
        if (auto* knob = dynamic_cast<QVSRotaryKnob*>(c))
        {
            ++knobs;
            // With scene 3 current, only parameters 77 and 85 may take the highlight. The other
            // knobs are checked for the plain colour, so a mark on the wrong scene fails as well.
            const bool current = knob->getParameterId() == 77 || knob->getParameterId() == 85;
            EXPECT_EQ(knob->getReadout()->getLook().textColour, current ? highlight : plain) << knob->getName();
            marked += current ? 1 : 0;
        }
    EXPECT_EQ(knobs, 16);
    EXPECT_EQ(marked, 2);

    // On the switch page the drop-downs of the scene take the colour.
    bench.page->selectPage(bench.page->getView().getTabs()[bench.page->findPageTab("Ctrl Switch")]);
    int markedDropDowns = 0;
    for (auto* c : bench.page->getView().getWidgets())
        if (auto* d = dynamic_cast<QVSDropDownEx*>(c))
            markedDropDowns += d->getItemColour() == bench.page->getView().getSceneHighlightColour() ? 1 : 0;
    EXPECT_EQ(markedDropDowns, 2);
}

TEST(EffectTraffic, TheLayoutPageMarksTheSwitchesItCannotUse)
{
    PageBench bench(builtInLayouts());
    // Stored before the page is shown, because the switches are marked on the basis of this value.
    bench.effects.setLayoutValue({0, 0, 0, 3}); // LAYOUT_NUMPREFX
    bench.show(layoutBlock);
    int switches = 0;
    for (auto* c : bench.page->getView().getWidgets())
        if (auto* toggle = dynamic_cast<QVSToggleButton*>(c))
        {
            ++switches;
            // With the value 3, parameters 1 and 4 cannot be used. Each must both read "NA" and
            // refuse clicks; the rest must have an empty label and stay clickable.
            const bool na = toggle->getParameterId() == 1 || toggle->getParameterId() == 4;
            EXPECT_EQ(toggle->getLook().labels[0].text, na ? "NA" : "") << toggle->getParameterId();
            EXPECT_EQ(toggle->isClickable(), ! na) << toggle->getParameterId();
        }
    EXPECT_EQ(switches, 8);
    // Showing the page also writes to the model: the test stored nothing for parameter 4, yet an
    // entry with value 0 and origin 1 now exists.
    const auto* stored = bench.effects.findLayoutValue(0, 4);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->origin, 1);
    EXPECT_EQ(stored->value, 0);
}

TEST(EffectTraffic, ModifierMarksFollowTheModel)
{
    PageBench bench(builtInLayouts());
    bench.show(delay1);
    // The slot is added after the page was built, so the knob stays unmarked until
    // updateModifierStates compares the widgets with the model.
    auto* slot = bench.effects.modifierSlots.add(new ModifierSlot());
    slot->modifierId = 100;
    slot->blockId = delay1;
    slot->paramId = bench.param(BLOCKTYPE_DELAY, "DELAY_FEED");
    slot->entries[0].value = 3;
    auto* feedback = bench.page->findWidget(0, slot->paramId);
    ASSERT_NE(feedback, nullptr);
    EXPECT_FALSE(feedback->isModifierAttached());
    bench.page->updateModifierStates();
    EXPECT_TRUE(feedback->isModifierAttached());
    // An entry value of 0 means that no modifier is attached. The slot itself stays in the list,
    // so its presence alone must not keep the mark.
    slot->entries[0].value = 0;
    bench.page->updateModifierStates();
    EXPECT_FALSE(feedback->isModifierAttached());
}

TEST(EffectTraffic, TheModifierEditorOpensWithATitleNamingBlockAndParameter)
{
    PageBench bench(builtInLayouts());
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto* page = &bench.adopt(content);
    // The editor is an overlay that exists before it is opened. The same object serves each call
    // below, and only its visibility, title and ids change.
    auto* editor = content.getOverlays().get<ModifierDlgContent>(OverlayId::modifierEditor);

    page->openModifierEditor(0, 3, 3);
    EXPECT_FALSE(editor->isVisible()) << "no block, no editor";

    // An unknown parameter does not keep the editor closed; the title then ends after the block
    // name.
    page->openModifierEditor(delay1, 999, 999);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->getName(), "Edit Modifier: Delay 1") << "no label for the parameter: no dash";
    EXPECT_EQ(editor->getBlockId(), (int16_t) delay1);

    bench.setValue(delay1, bench.param(BLOCKTYPE_DELAY, "DELAY_TYPE"), 0, "MONO");
    // The second argument supplies the label in the title and the third is the id the editor
    // keeps. They differ here so that a mix-up would show.
    page->openModifierEditor(delay1, bench.param(BLOCKTYPE_DELAY, "DELAY_FEED"), 3);
    EXPECT_EQ(editor->getName(), "Edit Modifier: Delay 1 - Feedback");
    EXPECT_EQ(editor->getParamId(), 3) << "the parameter the modifier acts on";
}

TEST(EffectTraffic, ASlotOfTheLayoutMakesItsGridBlocksValuesStale)
{
    PageBench bench(builtInLayouts());
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto& page = bench.adopt(content);
    content.getGridUnit()->setCellBlockId(2, delay1); // row 0, column 2
    // The same parameter is stored under indexes 0 and 1, so the block has two sets of values and
    // both must become stale.
    bench.setValue(delay1, 4, 10);
    bench.setValue(delay1, 4, 10, {}, 1);
    auto* store = bench.effects.findValueStore(delay1);
    ASSERT_NE(store, nullptr);
    page.gridBlockSelected(layoutBlock, false);

    auto& slot = addSwitch(page, layoutBlock, 3, true);
    // The change is made on the layout block, yet the values marked stale belong to delay1, the
    // block that sits in the grid cell.
    page.sendParameterChange(&slot);
    EXPECT_EQ(store->staleSets[0], 1);
    EXPECT_EQ(store->staleSets[1], 1);
    EXPECT_EQ(bench.presets->getRequest(requestKr5SetLayout).scene, 0) << "no scene on the widget: the current one";
}
