// What a newcomer met on the way that was ugly rather than harmful, in the
// whole started program on fresh settings: the preset strip after a Save
// over the location it shows (also one recalled at the unit's panel while
// the view was open), the Manage view's close question, and the box after a
// link lost during the second Save of an opening.

#include "../editor/PeerInput.h"
#include "NewcomerRig.h"
#include "RecordingDialogs.h"
#include "ScreenGrab.h"
#include "WindowStack.h"

#include "editor/ControlUnitContent.h"
#include "librarian/BankManagerListContent.h"
#include "ui/AlertNotifier.h"
#include "ui/OverlayHost.h"
#include "widgets/MorvikFxReadout.h"

#include <gtest/gtest.h>

namespace
{
using MK = juce::ModifierKeys;

struct EdgeSession : NewcomerRig
{
    // F2 on the location, the new name and Return.
    void rename(int location, const juce::String& name)
    {
        auto& view = manage();
        view.getGrid().setCellSelected(location, true, true, false);
        ASSERT_TRUE(waitForFocus(view.getGrid(), true));
        press(juce::KeyPress::F2Key);
        press('A', MK::commandModifier);
        type(name);
        press(juce::KeyPress::returnKey);
        ASSERT_TRUE(runUntil([&] { return idle(); }));
    }

    // The location renamed, Save and OK, then Escape once it saved; the
    // view closed and the program settled.
    void saveOverAndClose(int location, const juce::String& name)
    {
        rename(location, name);
        auto& view = manage();
        dialogs.answers.push_back(true); // the Save question
        ASSERT_TRUE(PeerInput::click(view.getSaveButton()));
        ASSERT_TRUE(
            runUntil([&] { return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && idle(); }));
        ASSERT_EQ(sim->getUnit().getPresetName(location).trim(), name);
        press(juce::KeyPress::escapeKey);
        ASSERT_TRUE(runUntil([&] { return ! view.isVisible() && idle(); }));
    }

    int currentLocation()
    {
        int16_t number = 0, scene = 0;
        return manager->getPresetNumber(number, scene) ? (int) number : -1;
    }

    juce::String stripName() { return content->getControlUnit()->getPresetNameField()->getText().trim(); }

    RecordingDialogs dialogs;
};
} // namespace

TEST(RoughEdges, ASaveOverTheLocationThePresetStripShowsLeavesTheStripOnTheNameSaved)
{
    EdgeSession s;
    ASSERT_TRUE(s.started);
    const int current = s.currentLocation();
    ASSERT_GE(current, 0);
    s.openManage();
    s.saveOverAndClose(current, "Saved Over");
    EXPECT_EQ(s.stripName(), juce::String("Saved Over"));
}

// The unit recalls another location at its panel while the view is open and
// the user stays in the view; that location renamed and saved, the view
// closed: the unit is still where the user recalled it, and the strip shows
// the name saved there, not the preset the view opened on.
TEST(RoughEdges, AfterARecallAtThePanelASaveOverThatLocationLeavesTheStripOnTheNameSaved)
{
    constexpr int d8 = 31;
    EdgeSession s;
    ASSERT_TRUE(s.started);
    ASSERT_NE(s.currentLocation(), d8);
    s.openManage();
    auto& view = s.manage();
    const auto asked = s.dialogs.boxes.size();
    s.dialogs.answers.push_back(false); // the question about the unit's change: stay
    s.sim->getUnit().recallFromPanel(d8);
    ASSERT_TRUE(s.runUntil([&] { return s.dialogs.boxes.size() > asked && s.idle(); }));
    ASSERT_EQ(s.dialogs.boxes.back().kind, "confirm");
    ASSERT_TRUE(view.isVisible());

    s.saveOverAndClose(d8, "Saved Over");
    EXPECT_EQ(s.sim->getUnit().getCurrentPreset(), d8) << "closing the view took the unit away from D8";
    EXPECT_EQ(s.content->getControlUnit()->getPresetNumberField()->getText().trim(), juce::String("D8"));
    EXPECT_EQ(s.stripName(), juce::String("Saved Over"));
}

TEST(RoughEdges, TheManageViewsCloseQuestionNamesTheViewOneWay)
{
    EdgeSession s;
    ASSERT_TRUE(s.started);
    s.openManage();
    s.rename(3, "Unsaved");
    const auto asked = s.dialogs.boxes.size();
    s.dialogs.answers.push_back(false); // stays open
    s.press(juce::KeyPress::escapeKey);
    ASSERT_GT(s.dialogs.boxes.size(), asked);
    const auto& box = s.dialogs.boxes.back();
    EXPECT_EQ(box.kind, "confirm");
    EXPECT_EQ(box.title, "KR5 Preset Manager");
    // The view is called what its title and the Tools menu call it, in every
    // sentence of the question.
    EXPECT_TRUE(box.message.contains("close the KR5 Preset Manager?")) << box.message;
    EXPECT_FALSE(box.message.contains("Manage?")) << box.message;
    EXPECT_TRUE(s.manage().isVisible());
}

namespace
{
// The program's own boxes on screen, their messages kept for the test.
struct ShownBoxes : AlertNotifier
{
    using AlertNotifier::AlertNotifier;
    void warn(const juce::String& title, const juce::String& message, const juce::String& button) override
    {
        told.add(message);
        AlertNotifier::warn(title, message, button);
    }
    void ask(const juce::String& title, const juce::String& message, const juce::String& ok, const juce::String& cancel,
             std::function<void(bool ok)> onAnswer) override
    {
        told.add(message);
        AlertNotifier::ask(title, message, ok, cancel, std::move(onAnswer));
    }
    juce::StringArray told;
};

struct BoxSession : NewcomerRig
{
    BoxSession() : boxes(shell.shell->getLookAndFeel()), installed(boxes) {}

    juce::AlertWindow* topBox()
    {
        runUntil([] { return false; }, 10);
        // Shown by the message loop after its answer delay, later on a busy
        // machine: waited for, up to a limit no box needs.
        auto onTop = []
        {
            const auto stacked = windowsAsStacked();
            return stacked.empty() ? nullptr : dynamic_cast<juce::AlertWindow*>(stacked.back());
        };
        for (int waited = 0; onTop() == nullptr && waited < 5000; waited += 20)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(AlertNotifier::answerDelayMs + 40);
        return onTop();
    }
    // Return on the box on top, as the display delivers it.
    void answer()
    {
        auto* box = topBox();
        ASSERT_NE(box, nullptr);
        box->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(AlertNotifier::answerDelayMs + 40);
        settle();
    }
    void click(juce::Component& c)
    {
        ASSERT_TRUE(PeerInput::click(c));
        settle();
    }
    // Save, its question answered.
    void save()
    {
        click(manage().getSaveButton());
        answer();
    }

    ShownBoxes boxes;
    ScopedUserNotifier installed;
};
} // namespace

// The second Save of an opening cut short by the cable pulled: the box says
// what that Save wrote and checked, and not what the first one did.
TEST(RoughEdges, TheBoxAfterALinkLostDuringASecondSaveNamesOnlyWhatThatSaveWrote)
{
    constexpr int a4 = 3, d5 = 28, g5 = 52;
    BoxSession s;
    ASSERT_TRUE(s.started);
    s.openManage();
    s.answer(); // the note about backups
    auto& view = s.manage();
    auto& grid = view.getGrid();
    const auto& bank = view.getBankImage();

    s.click(*grid.getCell(a4));
    s.press(juce::KeyPress::backspaceKey);
    s.save();
    ASSERT_TRUE(s.runUntil([&] { return view.getTraffic().isIdle() && s.idle(); }));
    ASSERT_FALSE(bank.anyFlagged());

    s.click(*grid.getCell(d5));
    ASSERT_TRUE(PeerInput::drag(*grid.getCell(d5), *grid.getCell(g5), juce::ModifierKeys::commandModifier));
    ASSERT_TRUE(s.runUntil([&] { return view.getTraffic().isIdle() && s.idle() && bank.getFlags(g5) != 0; }));
    s.save();
    // The cable goes once G5, written first, was checked, while D5's write
    // goes out; the program is ended afterwards with that write cut short.
    ASSERT_TRUE(s.runUntil([&] { return bank.getFlags(d5) == 0 || bank.getFlags(g5) == 0; }, 5000));
    ASSERT_EQ(bank.getFlags(g5), 0) << "the place the preset moves to is written first";
    ASSERT_NE(bank.getFlags(d5), 0);
    s.boxes.told.clear();
    s.sim->getLink().unplug();
    ASSERT_TRUE(s.runUntil([&] { return ! view.isVisible(); }, 600));

    auto* box = s.topBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(s.boxes.told.size(), 1);
    const auto told = s.boxes.told[0];
    EXPECT_TRUE(told.startsWith("The link to the unit was lost during Save.\nWritten and checked: G5.\n"
                                "Not written: D5.\n"))
        << told;
    // For the eye: the box over the main window, in the program's skin.
    const auto shots = juce::File(KR5_SOURCE_DIR).getChildFile("build/screenshots");
    shots.createDirectory();
    grabScreen(shots.getChildFile("lost-link-second-save.png"));
    s.answer();
}
