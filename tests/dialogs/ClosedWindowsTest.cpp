// What closes is gone from the screen at the next frame: boxes over the
// editor's window, on a display with no window manager.

#include "ScreenGrab.h"
#include "TestSupport.h"
#include "editor/PeerInput.h"
#include "midi/UserNotifier.h"
#include "skin/QvsLookAndFeel.h"
#include "ui/AlertNotifier.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour ground(0xFF202226);

// The editor's window as the screen shows it: one colour at the top left.
struct Window : juce::Component
{
    Window()
    {
        setOpaque(true);
        setBounds(0, 0, 900, 600);
        addToDesktop(0);
        setVisible(true);
    }
    ~Window() override { removeFromDesktop(); }
    void paint(juce::Graphics& g) override { g.fillAll(ground); }
};

juce::TextButton* buttonOf(juce::Component& box, const juce::String& text)
{
    for (auto* c : box.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*>(c); b != nullptr && b->getButtonText() == text)
            return b;
    return nullptr;
}
} // namespace

TEST(ClosedWindows, AnAnsweredQuestionIsOffTheScreenBeforeItsAnswerIsActedOn)
{
    TempFolder tmp;
    Window window;
    QvsLookAndFeel lookAndFeel;
    AlertNotifier alerts(lookAndFeel);
    ScopedUserNotifier installed(alerts);

    juce::Image whileActing;
    bool answered = false;
    userNotifier().ask("Question", "Write the preset?", "OK", "Cancel",
                       [&](bool ok)
                       {
                           // The answer's work holds the message thread: what the
                           // screen shows now is what the user sees meanwhile.
                           answered = ok;
                           whileActing = grabScreen(tmp.child("acting.png"));
                       });
    auto* box = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE(box, nullptr);
    box->setTopLeftPosition(200, 150);
    const auto centre = box->getScreenBounds().getCentre();
    // A new window's first paint may follow its mapping a little later.
    bool shown = false;
    for (int i = 0; i < 50 && ! shown; ++i)
    {
        PeerInput::pump(100);
        const auto open = grabScreen(tmp.child("open.png"));
        shown = open.isValid() && open.getPixelAt(centre.x, centre.y) != ground && open.getPixelAt(20, 20) == ground;
    }
    ASSERT_TRUE(shown) << "the window and the box are on the screen";

    auto* ok = buttonOf(*box, "OK");
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(PeerInput::click(*ok));
    PeerInput::pump(AlertNotifier::answerDelayMs + 300);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(whileActing.isValid());
    EXPECT_EQ(whileActing.getPixelAt(centre.x, centre.y), ground) << "the box still shows";
    EXPECT_EQ(whileActing.getPixelAt(centre.x - 100, centre.y + 40), ground) << "the box still shows";
}
