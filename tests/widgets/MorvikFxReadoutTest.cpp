/*
 * Checks a readout that shows text with a unit, lets the user edit it in place and reports what
 * happened as numbered events. setText() supplies the shown text, and showEditor() or a click
 * opens the editor on it. Return then commits and reports 10, Escape reports 0, and the opening
 * click reports 1. Tests that edit use ShownReadout, which puts the readout on the desktop and
 * logs its events.
 */
#include "WidgetTestSupport.h"

#include "widgets/MorvikFxReadout.h"

#include <gtest/gtest.h>

namespace
{
// A readout on the desktop, so its label can open a real text editor.
struct ShownReadout
{
    explicit ShownReadout(int unitId = 0)
    {
        readout.setUnitId(unitId);
        parent.setSize(200, 40);
        parent.addAndMakeVisible(readout);
        parent.addToDesktop(0);
        parent.setVisible(true);
    }

    juce::TextEditor& openEditor()
    {
        readout.showEditor();
        auto* editor = readout.getEditor().getCurrentTextEditor();
        EXPECT_NE(editor, nullptr);
        return *editor;
    }

    // Types over the editor's text and presses one key.
    void type(const juce::String& text, int keyCode)
    {
        auto& editor = openEditor();
        editor.selectAll();
        editor.insertTextAtCaret(text);
        press(editor, keyCode);
    }

    // The editor hands Return and Escape on through a posted message.
    static void press(juce::TextEditor& editor, int keyCode)
    {
        editor.keyPressed(juce::KeyPress(keyCode));
        // Runs the message loop for 10 ms, so that the key has taken effect before the caller
        // checks the result.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }

    // The order matters: members are destroyed in reverse, so the log goes before the readout it
    // was built on, and the readout before its parent.
    juce::Component parent;
    MorvikFxReadout readout{0, 0, 120, 20, "value", 13.0f, nullptr, nullptr, juce::Colours::white, 36, {}};
    EventLog events{readout};
};
} // namespace

TEST(MorvikFxReadout, TheUnitIsAppendedOnceAndAnEqualTextRepaintsNothing)
{
    // A unit already in the text isn't doubled, a word such as "Off" gets one too, and unit 0 adds
    // nothing.
    const struct
    {
        int unitId;
        const char* text;
        const char* shown;
    } cases[] = {
        {1, "12.5", "12.5 dB"},
        {1, "12.5 dB", "12.5 dB"},
        {0, "12.5", "12.5"},
        {4, "Off", "Off ms"},
    };
    for (const auto& c : cases)
    {
        MorvikFxReadout readout(0, 0, 50, 20, "r", 12.0f, nullptr, nullptr, juce::Colours::white, 36, {});
        readout.setUnitId(c.unitId);
        readout.setText(c.text);
        EXPECT_EQ(readout.getText(), c.shown) << c.text;
    }
}

TEST(MorvikFxReadout, TheEditorOpensOnTheNumericPartOfTheShownText)
{
    // The unit is left out of the editor only when a number precedes it: "12.5 dB" opens as
    // "12.5", but "Off dB" stays whole. The trailing space of "Clean Lead " is trimmed.
    const struct
    {
        int unitId;
        const char* shown;
        const char* edited;
    } cases[] = {
        {1, "12.5", "12.5"},
        {4, "-3.0", "-3.0"},
        {1, "Off", "Off dB"},
        {0, "Clean Lead ", "Clean Lead"},
    };
    for (const auto& c : cases)
    {
        ShownReadout r(c.unitId);
        r.readout.setText(c.shown);
        EXPECT_EQ(r.openEditor().getText(), c.edited) << c.shown;
        // Unlike the Escape key, which reports 0, this call closes the editor without an event.
        r.readout.cancelEditing();
        EXPECT_TRUE(r.events.take().empty()) << "cancelling reports nothing";
    }
}

TEST(MorvikFxReadout, CommittedTextIsCheckedClampedShownAndReported)
{
    // A null shown text stands for the clamped maximum. With clamping on, 25 becomes 10 and is
    // reported, but -4 is refused like "abc": the old "5 dB" returns and nothing is reported.
    const struct
    {
        const char* typed;
        bool clamp;
        const char* shown;
        bool reported;
    } cases[] = {
        {"7", false, "7 dB", true},
        {"abc", false, "5 dB", false},
        {"25", true, nullptr, true},
        {"-4", true, "5 dB", false},
    };
    for (const auto& c : cases)
    {
        ShownReadout r(1);
        r.readout.setText("5");
        r.readout.options().validateNumber = true;
        r.readout.options().clampOnCommit = c.clamp;
        r.readout.options().commitMaximum = 10.0f;
        r.type(c.typed, juce::KeyPress::returnKey);
        // Built from the float at run time, so the test doesn't depend on how juce::String writes
        // 10.0f.
        const auto shown = c.shown != nullptr ? juce::String(c.shown) : juce::String(10.0f) + " dB";
        EXPECT_EQ(r.readout.getText(), shown) << c.typed;
        EXPECT_EQ(r.events.take(), c.reported ? std::vector<int>{10} : std::vector<int>{}) << c.typed;
        EXPECT_FALSE(r.readout.isEditing());
    }
}

TEST(MorvikFxReadout, EscapeReportsCancellingAndKeepsTheText)
{
    ShownReadout r(1);
    r.readout.setText("5");
    r.type("9", juce::KeyPress::escapeKey);
    EXPECT_EQ(r.readout.getText(), "5 dB");
    EXPECT_EQ(r.events.take(), std::vector<int>{0});
    // Neither setText() nor the abandoned "9" counts as committed text.
    EXPECT_TRUE(r.readout.getCommittedText().isEmpty());
}

TEST(MorvikFxReadout, UnchangedTextCommitsOnCloseAndDeviceValuesWaitWhileEditing)
{
    ShownReadout r(1);
    r.readout.setText("5");
    auto& editor = r.openEditor();
    // Arrives while the editor is open, so it must change neither the shown text nor what Return
    // commits.
    r.readout.setText("6");
    EXPECT_EQ(r.readout.getText(), "5 dB") << "the user's typing is not overwritten";
    ShownReadout::press(editor, juce::KeyPress::returnKey);
    // Return reports a commit even though nothing was typed, and the committed text is "5",
    // without its unit.
    EXPECT_EQ(r.events.take(), std::vector<int>{10});
    EXPECT_EQ(r.readout.getCommittedText(), "5");
    EXPECT_FLOAT_EQ(r.readout.getNumericValue(), 5.0f);
}

TEST(MorvikFxReadout, AClickOpensTheEditorOnlyWhenEnabled)
{
    ShownReadout r;
    r.readout.setText("Name");
    // Disabling the parent is enough, since a JUCE component counts as enabled only if its parents
    // are too.
    r.parent.setEnabled(false);
    r.readout.mouseDown(mouseAt(r.readout, {5, 5}));
    EXPECT_FALSE(r.readout.isEditing());
    EXPECT_TRUE(r.events.take().empty());
    r.parent.setEnabled(true);
    r.readout.mouseDown(mouseAt(r.readout, {5, 5}));
    EXPECT_TRUE(r.readout.isEditing());
    EXPECT_EQ(r.events.take(), std::vector<int>{1});
    r.readout.cancelEditing();
}
