// The whole program, its choosers answered in the framework's own boxes (no
// recording layer in their place), then quit as the application object quits:
// the shell shut down, the framework after it, then the process's statics.
// It runs in a process of its own, which must end cleanly under the
// sanitizers.

#include "../editor/PeerInput.h"
#include "NewcomerRig.h"

#include "librarian/BankManagerListContent.h"
#include "ui/CommandIds.h"
#include "ui/OverlayHost.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using MK = juce::ModifierKeys;

juce::FileChooserDialogBox* openBox()
{
    return dynamic_cast<juce::FileChooserDialogBox*>(juce::Component::getCurrentlyModalComponent());
}

template <typename Type> Type* findChild(juce::Component& parent, const std::function<bool(Type&)>& wanted)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* c = dynamic_cast<Type*>(child); c != nullptr && wanted(*c))
            return c;
        if (auto* below = findChild<Type>(*child, wanted))
            return below;
    }
    return nullptr;
}

struct Session : NewcomerRig
{
    BankManagerListContent& manage()
    {
        return *content->getOverlays().get<BankManagerListContent>(OverlayId::bankManager);
    }

    // Answers the box open now as a user would: the folder (and, for a save,
    // the name) set in its browser, then its button clicked. False when no
    // box is open or it has no such button.
    bool answerBox(const juce::File& folder, const juce::String& name, const juce::String& buttonText)
    {
        if (! runUntil([] { return openBox() != nullptr && openBox()->isShowing(); }, 2000))
            return false;
        auto* box = openBox();
        auto* browser = findChild<juce::FileBrowserComponent>(*box, [](auto&) { return true; });
        auto* button =
            findChild<juce::TextButton>(*box, [&](juce::TextButton& b) { return b.getButtonText() == buttonText; });
        if (browser == nullptr || button == nullptr)
            return false;
        browser->setRoot(folder);
        if (name.isNotEmpty())
            browser->setFileName(name);
        if (! PeerInput::click(*button))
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
