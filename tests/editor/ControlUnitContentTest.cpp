/*
 * Checks the strip by itself, without running any requests: how its activity lamps are timed, how
 * the link affects its controls, and how it is built from a skin. A lamp is lit at once by a tick
 * with activity, the first quiet tick after that stamps an off time, and a later update puts it
 * out. The lamp tests move a fake clock between these calls, so the limits are exact to the
 * millisecond. The layout test reads the finished strip back and compares child order, tooltips
 * and editing rules with fixed tables, which have to change along with the skin.
 */
#include "PaneSkin.h"
#include "TestSupport.h"
#include "editor/ControlUnitContent.h"
#include "ui/EditorCommands.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSLabelComponent.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Pairs the call that reports activity for a lamp with the getter of that lamp, so that one test
// body can hold all three lamps to the same timing.
struct LedCase
{
    const char* name;
    std::function<void(ControlUnitContent&, bool)> flash;
    std::function<juce::Component*(ControlUnitContent&)> led;
};

const LedCase ledCases[] = {
    {"MIDI in", [](ControlUnitContent& s, bool a) { s.flashMidiInLed(a); },
     [](ControlUnitContent& s) { return s.getMidiInLed(); }},
    {"MIDI out", [](ControlUnitContent& s, bool a) { s.flashMidiOutLed(a); },
     [](ControlUnitContent& s) { return s.getMidiOutLed(); }},
    {"tempo", [](ControlUnitContent& s, bool a) { s.flashTempoLed(a); },
     [](ControlUnitContent& s) { return s.getTempoLed(); }},
};

// Commands whose tooltip names their id.
struct TooltipCommands : EditorCommands
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>&) override {}
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) override {}
    bool perform(const InvocationInfo&) override { return false; }
    // Puts the id in the text, so a button wired to the wrong command shows the wrong number and
    // fails the comparison.
    void getCommandTooltip(int32_t commandId, juce::String& tooltip) override
    {
        tooltip = "command " + juce::String(commandId);
    }
    LoadResult loadSysExFile(const juce::File&, bool) override { return LoadResult::refused; }
};
} // namespace

TEST(ControlUnitContent, AnLedGoesDarkOnTheFirstUpdate101MsAfterTheFirstTickWithoutActivity)
{
    for (const auto& c : ledCases)
    {
        SCOPED_TRACE(c.name);
        FakeClock clock(5000);
        PaneSkin skin(PaneSkin::strip());
        ControlUnitContent strip(nullptr, &skin.skin);
        // All lamps are put out first, so that the lit state checked below can only come from the
        // flash.
        strip.getEditLed()->setEnabled(false);
        for (auto* l : {strip.getMidiInLed(), strip.getMidiOutLed(), strip.getTempoLed()})
            l->setEnabled(false);
        auto* led = c.led(strip);
        ASSERT_NE(led, nullptr);
        EXPECT_FALSE(led->isEnabled());

        c.flash(strip, true);
        EXPECT_TRUE(led->isEnabled()) << "lit at once";

        // The flash is at 5000, the first quiet tick at 5010 and a second one at 5050. The update
        // at 5110 is 100 ms after the stamp and leaves the lamp lit; the one at 5111 puts it out.
        // Had the second tick moved the stamp, the lamp would still be lit then.
        clock.advance(10);
        c.flash(strip, false); // the off time is stamped here
        clock.advance(40);
        c.flash(strip, false); // a later quiet tick does not move it
        clock.advance(60);
        strip.updateLeds();
        EXPECT_TRUE(led->isEnabled()) << "100 ms after the first quiet tick";
        clock.advance(1);
        strip.updateLeds();
        EXPECT_FALSE(led->isEnabled()) << "101 ms after the first quiet tick";
    }
}

TEST(ControlUnitContent, ActivityOnConsecutiveTicksKeepsTheLedLitAndAQuietDarkLedSchedulesNothing)
{
    FakeClock clock(5000);
    PaneSkin skin(PaneSkin::strip());
    ControlUnitContent strip(nullptr, &skin.skin);
    strip.getMidiOutLed()->setEnabled(false);
    // The quiet tick stamps an off time at 5000. The activity at 5100 has to remove it, or the
    // update at 5600 would find it long past and put the lamp out.
    strip.flashMidiInLed(true);
    strip.flashMidiInLed(false);
    clock.advance(100);
    strip.flashMidiInLed(true); // activity again cancels the pending off
    clock.advance(500);
    strip.updateLeds();
    EXPECT_TRUE(strip.getMidiInLed()->isEnabled());

    // Dark and quiet: nothing is pending, so it stays dark and is not relit.
    strip.flashMidiOutLed(false);
    clock.advance(500);
    strip.updateLeds();
    EXPECT_FALSE(strip.getMidiOutLed()->isEnabled());
}

TEST(ControlUnitContent, LosingTheLinkDisablesTheControlsAndRegainingItLeavesThemToTheRequests)
{
    ControlUnitContent strip;
    EXPECT_TRUE(strip.areControlsEnabled());
    strip.setConnected(false);
    EXPECT_FALSE(strip.areControlsEnabled());
    // The link alone says nothing about whether the unit's state has been read. The controls stay
    // disabled until a request's end code enables them.
    strip.setConnected(true);
    EXPECT_FALSE(strip.areControlsEnabled());
}

TEST(ControlUnitContent, EachWidgetOfTheSkinSitsInItsOrderAndIsWiredAsItsNameSays)
{
    PaneSkin skin(PaneSkin::strip());
    TooltipCommands commands;
    EditorServices services;
    services.commands = &commands;
    ControlUnitContent strip(nullptr, &skin.skin, services);

    // Skin order, the scene buttons after; the arrow stays in front.
    juce::StringArray order;
    // JUCE keeps children from back to front, so this order also decides which widget is drawn
    // over another. Children without a name are left out of the comparison.
    for (auto* child : strip.getChildren())
        if (child->getName().isNotEmpty())
            order.add(child->getName());
    EXPECT_EQ(order.joinIntoString(" "),
              "midiInLed midiOutLed tempoLed editLed logoButton tempoButton tempoDropDown tunerButton "
              "presetUpButton presetDownButton presetButton importButton exportButton saveButton snapshotButton "
              "tempoField cpuField presetNumber presetName editLabel sceneLabel presetSource presetAmps cpuMeter "
              "sceneButton1 sceneButton2 sceneButton3 sceneButton4 sceneButton5 sceneButton6 sceneButton7 "
              "sceneButton8 sceneArrow");

    // Mouse buttons all: out of the keyboard order, with their command's tooltip.
    const std::pair<const char*, int> buttons[] = {{"logoButton", ControlUnitContent::commandAbout},
                                                   {"tempoButton", 0},
                                                   {"tempoDropDown", 0},
                                                   {"tunerButton", ControlUnitContent::commandTuner},
                                                   {"presetUpButton", ControlUnitContent::commandNextPreset},
                                                   {"presetDownButton", ControlUnitContent::commandPreviousPreset},
                                                   {"presetButton", ControlUnitContent::commandShowPresetList},
                                                   {"importButton", ControlUnitContent::commandImportPreset},
                                                   {"exportButton", ControlUnitContent::commandExportPreset},
                                                   {"saveButton", ControlUnitContent::commandSavePreset},
                                                   {"snapshotButton", ControlUnitContent::commandSaveSnapshot}};
    // A command of 0 marks a button with no tooltip, here the two tempo buttons.
    for (const auto& [name, command] : buttons)
    {
        SCOPED_TRACE(name);
        auto* button = strip.getButton(name);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->getWantsKeyboardFocus());
        EXPECT_EQ(button->getTooltip(), command == 0 ? juce::String() : "command " + juce::String(command));
        // Only the preset button acts on the press; the others wait for the release.
        EXPECT_EQ(button->getTriggeredOnMouseDown(), juce::String(name) == "presetButton");
    }

    // The fields the user edits, and how.
    const struct
    {
        // The tempo opens on one click, while preset number and name need two. The wheel edits the
        // two numeric fields, not the name, and the CPU load is for display only.
        MorvikFxReadout* field;
        bool onClick, onDoubleClick, wheel;
    } fields[] = {{strip.getTempoField(), true, false, true},
                  {strip.getCpuField(), false, false, false},
                  {strip.getPresetNumberField(), false, true, true},
                  {strip.getPresetNameField(), false, true, false}};
    for (const auto& f : fields)
    {
        ASSERT_NE(f.field, nullptr);
        SCOPED_TRACE(f.field->getName());
        EXPECT_EQ(f.field->getEditor().isEditableOnSingleClick(), f.onClick);
        EXPECT_EQ(f.field->getEditor().isEditableOnDoubleClick(), f.onDoubleClick);
        EXPECT_EQ(f.field->getOptions().wheelEditsText, f.wheel);
    }

    ASSERT_NE(strip.getFirmwareLabel(), nullptr);
    EXPECT_FALSE(strip.getFirmwareLabel()->isEditable());
    EXPECT_FALSE(strip.getFirmwareLabel()->getWantsKeyboardFocus());
    ASSERT_NE(strip.getSceneArrow(), nullptr);
    // Being always on top keeps the arrow in front even of scene buttons added after it.
    EXPECT_TRUE(strip.getSceneArrow()->isAlwaysOnTop());
}
