/*
 * Remembers which component had the focus and in which window, then hides answered boxes and hands
 * the focus back. The first attempt is made at once; if the focus does not hold, one shared timer
 * repeats the same attempt until it does or its tries run out. Safe pointers carry both
 * components, since either may be deleted in between.
 */
#include "ui/FocusReturn.h"

#include "skin/DesktopRepaint.h"
#include "ui/FileBox.h"

namespace
{
juce::Component* activeTopLevel()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != nullptr && c->isVisible() &&
                                               dynamic_cast<juce::TopLevelWindow*>(c) != nullptr &&
                                               ! c->isCurrentlyBlockedByAnotherModalComponent())
            return c;
    return nullptr;
}

// Null counts as blocked, so a component deleted meanwhile needs no test of its own.
bool blocked(juce::Component* c)
{
    return c == nullptr || ! c->isShowing() || c->isCurrentlyBlockedByAnotherModalComponent();
}

// True once the focus is back (or there is nothing to give it back to).
bool giveBack(juce::Component* window, juce::Component* focused)
{
    if (! blocked(window) && ! window->hasKeyboardFocus(true))
        window->toFront(true);
    // With no control able to take the focus, it is enough that the window or something inside it
    // has it.
    if (blocked(focused))
        return ! blocked(window) && window->hasKeyboardFocus(true);
    if (focused->isEnabled() && ! focused->hasKeyboardFocus(false))
        focused->grabKeyboardFocus();
    return focused->hasKeyboardFocus(false);
}

// The window learns that it is active from the display's answer, a moment
// later: the focus given before then does not hold, so it is given again.
class FocusRetry : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    ~FocusRetry() override { clearSingletonInstance(); }

    void start(juce::Component* window, juce::Component* focused)
    {
        // A later call replaces the targets and starts the count afresh.
        target = window;
        focus = focused;
        // 30 tries, 10 ms apart, give up after about 0.3 s.
        triesLeft = 30;
        startTimer(10);
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(FocusRetry)

private:
    void timerCallback() override
    {
        if (giveBack(target.getComponent(), focus.getComponent()) || --triesLeft <= 0)
            stopTimer();
    }

    juce::Component::SafePointer<juce::Component> target, focus;
    int triesLeft = 0;
};

JUCE_IMPLEMENT_SINGLETON(FocusRetry)
} // namespace

FocusReturn::FocusReturn()
{
    focused = juce::Component::getCurrentlyFocusedComponent();
    window = focused != nullptr ? focused->getTopLevelComponent() : activeTopLevel();
}

void FocusReturn::clearClosedWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    bool hidden = false;
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* c = desktop.getComponent(i);
        const bool box = dynamic_cast<juce::AlertWindow*>(c) != nullptr || dynamic_cast<FileBox*>(c) != nullptr;
        // The false counts a box as modal at any depth, so one waiting beneath another is still
        // unanswered and stays up.
        if (box && c->isVisible() && ! c->isCurrentlyModal(false))
        {
            c->setVisible(false);
            hidden = true;
        }
    }
    if (! hidden)
        return;
    repaintDesktopWindows();
}

void FocusReturn::restore() const
{
    clearClosedWindows();
    if (! giveBack(window.getComponent(), focused.getComponent()))
        if (auto* retry = FocusRetry::getInstance())
            retry->start(window.getComponent(), focused.getComponent());
}
