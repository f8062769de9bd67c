/*
 * Checks the notifier that shows the program's messages as real JUCE alert boxes. The tests raise
 * boxes through the installed notifier or the dialog layer, then answer the topmost one by ending
 * its modal state and running the message loop for a while. Along the way they compare the
 * notifier's counts of open and waiting boxes with what JUCE has on screen. The last test follows
 * the busy state into the look-and-feel's mouse cursor.
 */
#include "ui/AlertNotifier.h"
#include "ui/DialogLayer.h"
#include "skin/QvsLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
juce::Component* topModal()
{
    return juce::Component::getCurrentlyModalComponent();
}

// Closing a box as its button would, then letting its callback run.
void answerTopBox(int result)
{
    // The assertion leaves only this helper, so the calling test goes on after a missing box.
    auto* box = topModal();
    ASSERT_NE(box, nullptr);
    box->exitModalState(result);
    // The answer reaches its callback through the message loop, so the loop runs 200 ms longer
    // than the notifier's own delay.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(AlertNotifier::answerDelayMs + 200);
}

TEST(AlertNotifier, BoxesOpenWithoutAModalLoopAndAQuitWaitsForTheLastOne)
{
    QvsLookAndFeel lookAndFeel;
    AlertNotifier alerts(lookAndFeel);
    ScopedUserNotifier installed(alerts);

    // Called as the editor's tick would call it: it returns at once.
    userNotifier().warn("KR5-Edit", "first", "OK");
    userNotifier().warn("KR5-Edit", "second", "OK");
    // Waiting boxes count as open: 2 open here are 1 on screen and 1 waiting.
    EXPECT_EQ(alerts.getNumOpenBoxes(), 2);
    // One on screen; the second opens when the first is answered.
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    EXPECT_EQ(alerts.getNumWaitingBoxes(), 1);

    int quits = 0;
    // Held back while a box is open or waiting. The first answer therefore leaves quits at 0 and
    // the second makes it 1.
    alerts.callWhenNoBoxIsOpen([&] { ++quits; });
    answerTopBox(1);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    EXPECT_EQ(alerts.getNumWaitingBoxes(), 0);
    answerTopBox(1);
    EXPECT_EQ(quits, 1);
    // With no box left the callback runs inside the call, without the message loop.
    alerts.callWhenNoBoxIsOpen([&] { ++quits; });
    EXPECT_EQ(quits, 2);

    std::vector<bool> answers;
    userNotifier().ask("Question", "Go on?", "Yes", "No", [&](bool ok) { answers.push_back(ok); });
    answerTopBox(1);
    userNotifier().ask("Question", "Go on?", "Yes", "No", [&](bool ok) { answers.push_back(ok); });
    answerTopBox(0);
    // Result 1 arrives as true and result 0 as false, in the order the questions were answered.
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_EQ(alerts.getNumOpenBoxes(), 0);
}

TEST(AlertNotifier, ABoxThatTellsOfSomethingDoneShowsNoWarningSign)
{
    QvsLookAndFeel lookAndFeel;
    AlertNotifier alerts(lookAndFeel);
    ScopedUserNotifier installed(alerts);

    struct DefaultLook
    {
        // JUCE keeps a plain pointer to the default look. Being declared after lookAndFeel, this
        // guard is destroyed first and clears the pointer while the look still exists.
        explicit DefaultLook(juce::LookAndFeel& look) { juce::LookAndFeel::setDefaultLookAndFeel(&look); }
        ~DefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
    } drawnWith(lookAndFeel);

    // The program's signs: a yellow triangle warns, a blue disc informs.
    const juce::Colour warningYellow(0xFFFFBC00), infoBlue(0xFF5B9BD5);
    struct Box
    {
        // Opens the box; the fields after it say which icon type and which sign colour it must
        // show, and which colour must be absent.
        std::function<void()> show;
        juce::MessageBoxIconType icon;
        juce::Colour sign, notSign;
    };
    const Box boxes[] = {
        {[] { dialogLayer().inform("Morvik-Change", "The preset was saved to location F1; the unit holds it."); },
         juce::MessageBoxIconType::InfoIcon, infoBlue, warningYellow},
        {[] { dialogLayer().alert("Morvik-Change", "The save failed.", DialogLayer::Shown::asynchronously); },
         juce::MessageBoxIconType::WarningIcon, warningYellow, infoBlue},
    };
    for (const auto& box : boxes)
    {
        box.show();
        auto* window = dynamic_cast<juce::AlertWindow*>(topModal());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isShowing());
        EXPECT_EQ(window->getAlertType(), box.icon);
        const auto picture = window->createComponentSnapshot(window->getLocalBounds());
        int sign = 0, other = 0;
        // Looks only at the top left corner, at most 80 by 80 pixels, where the sign is drawn.
        // Colours must match exactly, so blended edge pixels count for neither sign; more than 200
        // solid ones are needed.
        for (int y = 0; y < juce::jmin(80, picture.getHeight()); ++y)
            for (int x = 0; x < 80; ++x)
            {
                const auto c = picture.getPixelAt(x, y);
                sign += c == box.sign ? 1 : 0;
                other += c == box.notSign ? 1 : 0;
            }
        EXPECT_GT(sign, 200);
        EXPECT_EQ(other, 0);
        EXPECT_EQ(alerts.getNumOpenBoxes(), 1);
        // Answered before the next turn, so that topModal() finds the next box and not this one.
        answerTopBox(1);
        EXPECT_EQ(alerts.getNumOpenBoxes(), 0);
    }
}

TEST(AlertNotifier, BusyIsTheWaitCursorEverywhere)
{
    QvsLookAndFeel lookAndFeel;
    AlertNotifier alerts(lookAndFeel);
    juce::Component component;
    component.setLookAndFeel(&lookAndFeel);

    EXPECT_FALSE(alerts.isBusy());
    alerts.setBusy(true);
    EXPECT_TRUE(lookAndFeel.isBusy());
    EXPECT_EQ(lookAndFeel.getMouseCursorFor(component), juce::MouseCursor(juce::MouseCursor::WaitCursor));
    alerts.setBusy(false);
    EXPECT_EQ(lookAndFeel.getMouseCursorFor(component), component.getMouseCursor());
    component.setLookAndFeel(nullptr);
}
} // namespace
