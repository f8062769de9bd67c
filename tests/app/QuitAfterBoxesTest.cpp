// The whole program, its choosers answered in the framework's own boxes (no
// recording layer in their place), then quit as the application object quits:
// the shell shut down, the framework after it, then the process's statics.
// It runs in a process of its own, which must end cleanly under the
// sanitizers.

#include "../editor/PeerInput.h"
#include "NewcomerRig.h"

#include "librarian/BankManagerListContent.h"
#include "ui/CommandIds.h"
#include "ui/FileBox.h"
#include "ui/OverlayHost.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using MK = juce::ModifierKeys;

FileBox* openBox()
{
    return dynamic_cast<FileBox*>(juce::Component::getCurrentlyModalComponent());
}

// Text typed into the field as the user would: a click in it, all of it
// selected, then key by key.
bool typeInto(juce::TextEditor& field, const juce::String& text)
{
    if (! PeerInput::click(field))
        return false;
    field.selectAll();
    for (auto c : text)
        PeerInput::press(field, juce::KeyPress((int) c, {}, c));
    return field.getText() == text;
}

struct Session : NewcomerRig
{
    BankManagerListContent& manage()
    {
        return *content->getOverlays().get<BankManagerListContent>(OverlayId::bankManager);
    }

    // Answers the box open now as a user would: the folder typed into its
    // path line and Return, for a save the name typed, then its button
    // clicked. False when no box is open or its button says otherwise.
    bool answerBox(const juce::File& folder, const juce::String& name, const juce::String& buttonText)
    {
        if (! runUntil([] { return openBox() != nullptr && openBox()->isShowing(); }, 2000))
            return false;
        auto* box = openBox();
        if (box->getActionButton().getButtonText() != buttonText ||
            ! typeInto(box->getPathBox(), folder.getFullPathName()))
            return false;
        PeerInput::press(box->getPathBox(), juce::KeyPress(juce::KeyPress::returnKey));
        if (box->getFolder() != folder || (name.isNotEmpty() && ! typeInto(box->getNameBox(), name)))
            return false;
        if (! PeerInput::click(box->getActionButton()))
            return false;
        return runUntil([box] { return openBox() != box; }, 2000);
    }
};

// What the child does; its exit code says how far it got (0: all of it).
int exportThroughTheBoxesAndQuit()
{
    const TempFolder exported;
    const TempFolder single;
    {
        Session s;
        if (! s.started)
            return 10;
        if (! s.waitForFocus(*s.grid, true))
            return 11;
        s.press('M', MK::commandModifier);
        auto& view = s.manage();
        if (! s.runUntil([&] { return view.isVisible() && s.idle(); }))
            return 12;

        // A1 and A2, Ctrl+E, "Export Here" in the folder box.
        auto& grid = view.getGrid();
        grid.setCellSelected(0, true, true, false);
        grid.setCellSelected(1, true, false, false);
        if (! s.waitForFocus(grid, true))
            return 13;
        s.press('E', MK::commandModifier);
        if (! s.answerBox(exported.get(), {}, "Export Here"))
            return 14;
        if (! s.runUntil(
                [&] { return exported.get().getNumberOfChildFiles(juce::File::findFiles, "*.syx") == 2 && s.idle(); },
                20000))
            return 15;

        // A1 alone goes through the save chooser.
        grid.setCellSelected(0, true, true, false);
        s.press('E', MK::commandModifier);
        if (! s.answerBox(single.get(), "One", "Save"))
            return 16;
        if (! s.runUntil([&] { return single.get().getChildFile("One.syx").existsAsFile() && s.idle(); }, 20000))
            return 17;

        // Close; then Import Preset's chooser is left open as the window's
        // close button is pressed.
        PeerInput::click(view.getCloseButton());
        if (! s.runUntil([&] { return ! view.isVisible() && s.idle(); }))
            return 18;
        s.shell.shell->getCommandManager().invokeDirectly(CommandId::importPreset, false);
        if (! s.runUntil([] { return openBox() != nullptr; }, 2000))
            return 19;
        s.window->closeButtonPressed();
        if (! s.runUntil([&] { return s.shell.quits > 0; }, 3000))
            return 20;
        // The rig shuts the shell down as the application object does.
    }
    juce::shutdownJuce_GUI();
    return 0;
}

TEST(QuitAfterBoxes, AnExportOfTwoLocationsThroughTheFolderBoxAndTheChoosersKeptOpenEndCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The process's statics are destroyed after the framework, as after the
    // program's main.
    EXPECT_EXIT(std::exit(exportThroughTheBoxesAndQuit()), testing::ExitedWithCode(0), "");
}
} // namespace
