// What a newcomer met on the way that was ugly rather than harmful, in the
// whole started program on fresh settings: the preset strip after a Save
// over the location it shows, and the Manage view's close question.

#include "../editor/PeerInput.h"
#include "NewcomerRig.h"
#include "RecordingDialogs.h"

#include "editor/ControlUnitContent.h"
#include "librarian/BankManagerListContent.h"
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
    s.rename(current, "Saved Over");
    auto& view = s.manage();
    s.dialogs.answers.push_back(true); // the Save question
    ASSERT_TRUE(PeerInput::click(view.getSaveButton()));
    ASSERT_TRUE(
        s.runUntil([&] { return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && s.idle(); }));
    ASSERT_EQ(s.sim->getUnit().getPresetName(current).trim(), "Saved Over");

    s.press(juce::KeyPress::escapeKey);
    ASSERT_TRUE(s.runUntil([&] { return ! view.isVisible() && s.idle(); }));
    EXPECT_EQ(s.stripName(), "Saved Over");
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
