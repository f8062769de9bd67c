// One question on screen at a time, in the whole started program on a display
// with no window manager: after a lost link the Manage view's next opening
// brings the note about backups and the offer of kept changes; the offer opens
// only once the note is answered, and whatever the user touches, the box that
// takes the keys is the window the display stacks on top.

#include "../editor/PeerInput.h"
#include "NewcomerRig.h"
#include "ScreenGrab.h"
#include "WindowStack.h"

#include "librarian/BankManagerListContent.h"
#include "ui/AlertNotifier.h"
#include "ui/OverlayHost.h"

#include <gtest/gtest.h>

namespace
{
using MK = juce::ModifierKeys;

std::vector<juce::AlertWindow*> boxesOnScreen()
{
    std::vector<juce::AlertWindow*> boxes;
    for (auto* c : windowsAsStacked())
        if (auto* box = dynamic_cast<juce::AlertWindow*>(c))
            boxes.push_back(box);
    return boxes;
}

// The program's boxes as the user gets them: the framework's alert windows.
struct QuestionSession : NewcomerRig
{
    QuestionSession() : alerts(shell.shell->getLookAndFeel()), alertsInstalled(alerts) {}

    BankManagerListContent& manage()
    {
        return *content->getOverlays().get<BankManagerListContent>(OverlayId::bankManager);
    }

    void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil(AlertNotifier::answerDelayMs + 40); }

    bool boxShows()
    {
        return runUntil([] { return ! boxesOnScreen().empty(); }, 200);
    }

    // The one box on screen, on top of the display's stack and holding the
    // keys; null (with a failure) otherwise.
    juce::AlertWindow* theBox(const char* when)
    {
        pump();
        const auto boxes = boxesOnScreen();
        const auto stacked = windowsAsStacked();
        EXPECT_EQ(boxes.size(), 1u) << when << ": boxes on screen at once";
        if (boxes.size() != 1 || stacked.empty())
            return nullptr;
        EXPECT_EQ(stacked.back(), boxes[0]) << when << ": the box is not the top window";
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), boxes[0]) << when << ": another box takes the keys";
        return boxes[0];
    }

    // A key to the box as the display delivers it.
    void answer(juce::AlertWindow& box, int key)
    {
        ASSERT_NE(box.getPeer(), nullptr);
        box.getPeer()->handleKeyPress(juce::KeyPress(key));
        pump();
        settle();
    }

    AlertNotifier alerts;
    ScopedUserNotifier alertsInstalled;
};
} // namespace

TEST(OneQuestion, AfterALostLinkTheNoteAndTheOfferOfKeptChangesComeOneAtATimeOnTop)
{
    QuestionSession s;
    ASSERT_TRUE(s.started);
    ASSERT_TRUE(s.settings->promptManagerLoad) << "a fresh settings file shows the note at each opening";

    // Opened, the note answered; a location renamed and not saved.
    s.openManage();
    ASSERT_TRUE(s.boxShows());
    if (auto* note = s.theBox("the first opening"))
        s.answer(*note, juce::KeyPress::returnKey);
    auto& view = s.manage();
    const int location = 5;
    view.getGrid().setCellSelected(location, true, true, false);
    ASSERT_TRUE(s.waitForFocus(view.getGrid(), true));
    s.press(juce::KeyPress::F2Key);
    s.press('A', MK::commandModifier);
    s.type("Kept");
    s.press(juce::KeyPress::returnKey);
    ASSERT_TRUE(s.runUntil([&] { return s.idle(); }));
    ASSERT_NE(view.getBankImage().getFlags(location), 0);

    // The link goes: the view closes, keeps the change and says so.
    s.sim->getLink().unplug();
    ASSERT_TRUE(s.runUntil([&] { return ! view.isVisible(); }, 600));
    ASSERT_TRUE(s.boxShows());
    if (auto* lost = s.theBox("the link lost"))
        s.answer(*lost, juce::KeyPress::returnKey);
    ASSERT_TRUE(boxesOnScreen().empty());

    // Back, and Ctrl+M: the note first, alone and on top.
    s.sim->getLink().plugIn();
    ASSERT_TRUE(s.runUntil([&] { return s.linkUp() && s.window->isLinkConnected() && s.idle(); }, 3000));
    s.openManage();
    ASSERT_TRUE(s.boxShows());
    auto* note = s.theBox("the opening after the loss");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->getNumButtons(), 1) << "the note (OK alone) comes first";

    // Input to the main window (the release of Ctrl+M, a click on the view)
    // leaves the one box on top.
    PeerInput::click(view.getGrid());
    s.pump();
    EXPECT_EQ(s.theBox("after a click on the view"), note);

    // Escape answers the note; then the offer opens, alone and on top, and
    // OK puts the kept change back.
    s.answer(*note, juce::KeyPress::escapeKey);
    ASSERT_TRUE(s.boxShows());
    auto* offer = s.theBox("the offer");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getNumButtons(), 2) << "the offer (OK and Cancel)";
    // For the eye: the offer alone over the Manage view.
    const auto shots = juce::File(KR5_SOURCE_DIR).getChildFile("build/screenshots");
    shots.createDirectory();
    grabScreen(shots.getChildFile("one-question-offer.png"));
    s.answer(*offer, juce::KeyPress::returnKey);
    ASSERT_TRUE(s.runUntil([] { return boxesOnScreen().empty(); }, 200));
    EXPECT_NE(view.getBankImage().getFlags(location), 0) << "the kept change is back";
    EXPECT_EQ(view.getBankImage().keptChangeCount(), 0);
}
