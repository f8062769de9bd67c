#include "ui/AlertNotifier.h"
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
    auto* box = topModal();
    ASSERT_NE(box, nullptr);
    box->exitModalState(result);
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
    EXPECT_EQ(alerts.getNumOpenBoxes(), 2);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 2);

    int quits = 0;
    alerts.callWhenNoBoxIsOpen([&] { ++quits; });
    answerTopBox(1);
    EXPECT_EQ(quits, 0);
    answerTopBox(1);
    EXPECT_EQ(quits, 1);
    alerts.callWhenNoBoxIsOpen([&] { ++quits; });
    EXPECT_EQ(quits, 2);

    std::vector<bool> answers;
    userNotifier().ask("Question", "Go on?", "Yes", "No", [&](bool ok) { answers.push_back(ok); });
    answerTopBox(1);
    userNotifier().ask("Question", "Go on?", "Yes", "No", [&](bool ok) { answers.push_back(ok); });
    answerTopBox(0);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_EQ(alerts.getNumOpenBoxes(), 0);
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
