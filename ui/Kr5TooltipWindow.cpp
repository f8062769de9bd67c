/*
 * Mouse events from the program's windows only wake the timer; the timer decides. At each tick it
 * looks up the component under the pointer, notes when the tip or the place last changed, shows or
 * hides the tip and stops itself when nothing is left to wait for. A tip shown by displayTip is in
 * manual mode, where the timer merely watches for the pointer leaving.
 */
#include "ui/Kr5TooltipWindow.h"

namespace
{
juce::uint32 nowMs()
{
    return juce::Time::getApproximateMillisecondCounter();
}

juce::String tipFor(juce::Component& c)
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || c.isCurrentlyBlockedByAnotherModalComponent())
        return {};
    if (auto* client = dynamic_cast<juce::TooltipClient*>(&c))
        return client->getTooltip();
    return {};
}
} // namespace

Kr5TooltipWindow::Kr5TooltipWindow(int millisecondsBeforeTipAppears)
    : juce::Component("tooltip"), delayMs(millisecondsBeforeTipAppears)
{
    setAlwaysOnTop(true);
    setOpaque(true);
    setAccessible(false);
    juce::Desktop::getInstance().addFocusChangeListener(this);
    watchWindows();
}

Kr5TooltipWindow::~Kr5TooltipWindow()
{
    stopTimer();
    hideTip();
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    for (auto& window : watched)
        if (window != nullptr)
            window->removeMouseListener(this);
}

void Kr5TooltipWindow::watchWindows()
{
    // Windows deleted since the last call have become null here and are dropped.
    watched.removeAllInstancesOf(nullptr);
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent(i);
        if (window == this || watched.contains(window))
            continue;
        // The true brings in the events of all nested children, so one listener per window is
        // enough.
        window->addMouseListener(this, true);
        watched.add(window);
    }
}

void Kr5TooltipWindow::heard(const juce::MouseEvent& e, bool dismisses)
{
    if (e.eventComponent == this)
    {
        hideTip();
        return;
    }
    watchWindows();
    if (dismisses)
    {
        hideTip();
        // A click or a wheel turn restarts the delay, as a change of control does.
        changedAt = nowMs();
    }
    if (! isTimerRunning())
        startTimer(pollMs);
}

void Kr5TooltipWindow::timerCallback()
{
    // A touch has no resting pointer, so it counts as being over nothing.
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    auto* under = source.isTouch() ? nullptr : source.getComponentUnderMouse();
    const auto now = nowMs();
    if (manual)
    {
        if (under == nullptr)
            hideTip();
        if (! isVisible())
            stopTimer();
        return;
    }
    const auto tip = under != nullptr ? tipFor(*under) : juce::String();
    const auto pos = source.getScreenPosition();
    // A pointer sweeping across a control is not resting on it.
    const bool movedFast = pos.getDistanceFrom(lastPos) > 12.0f;
    lastPos = pos;
    // The component is compared as well as the text: two neighbours with the same tip each get the
    // full delay.
    if (tip != lastTip || under != lastUnder.getComponent() || movedFast)
        changedAt = now;
    lastTip = tip;
    lastUnder = under;

    // With a tip gone at 10000 ms, another control's tip comes at once at 10400 but waits out
    // delayMs at 10600. While one is up, only a different text is due, so the tip does not trail
    // the pointer.
    const bool following = isVisible() || now < hiddenAt + (juce::uint32) followMs;
    const bool due = (following && tip != shown) || (! following && now >= changedAt + (juce::uint32) delayMs);
    if (tip.isEmpty())
        hideTip();
    else if (due && source.getLastMouseDownPosition() != pos)
        show(pos.roundToInt(), tip);
    // Nothing up and nothing due, or resting where it clicked (no tip comes
    // under a pointer that just pressed): asleep until the pointer moves.
    if (! isVisible() && (tip.isEmpty() || due))
        stopTimer();
}

void Kr5TooltipWindow::displayTip(juce::Point<int> screenPos, const juce::String& tip)
{
    jassert(tip.isNotEmpty());
    show(screenPos, tip);
    // Set after show, which clears it.
    manual = true;
}

void Kr5TooltipWindow::show(juce::Point<int> screenPos, const juce::String& tip)
{
    if (tip != shown)
    {
        shown = tip;
        repaint();
    }
    manual = false;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForPoint(screenPos);
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    // With no display known at all, a square of 16384 units stands in for the screen.
    const auto area = display != nullptr ? display->userArea : juce::Rectangle<int>(0, 0, 1 << 14, 1 << 14);
    setBounds(getLookAndFeel().getTooltipBounds(tip, screenPos, area));
    setVisible(true);
    if (! isOnDesktop())
        addToDesktop(juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsTemporary |
                     juce::ComponentPeer::windowIgnoresKeyPresses | juce::ComponentPeer::windowIgnoresMouseClicks);
    toFront(false);
    // The tip's text follows the control while it is up.
    if (! isTimerRunning())
        startTimer(pollMs);
}

void Kr5TooltipWindow::hideTip()
{
    // Hiding twice must not move hiddenAt, or the time for following at once would be stretched.
    if (! isVisible())
        return;
    // Emptied so that the same text counts as new when it next comes due.
    shown = {};
    manual = false;
    removeFromDesktop();
    setVisible(false);
    hiddenAt = nowMs();
}

void Kr5TooltipWindow::paint(juce::Graphics& g)
{
    getLookAndFeel().drawTooltip(g, shown, getWidth(), getHeight());
}

float Kr5TooltipWindow::getDesktopScaleFactor() const
{
    // The tip is scaled like the control it belongs to.
    if (auto* under = lastUnder.getComponent())
        return juce::Component::getApproximateScaleFactorForComponent(under);
    return juce::Component::getDesktopScaleFactor();
}
