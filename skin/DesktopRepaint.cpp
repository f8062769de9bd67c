/*
 * Redraws what a vanished top-level window leaves uncovered, and moves the keyboard from a dialog
 * window to its content. Each focus change gives every visible desktop window one listener, which
 * reports the window's screen area when it is hidden or deleted. The redraw of that area is posted
 * to the message loop, so it runs after the window's own call has finished.
 */
#include "skin/DesktopRepaint.h"

void repaintDesktopWindows(juce::Rectangle<int> screenArea)
{
    auto& desktop = juce::Desktop::getInstance();
    // Painting runs component code that may close windows; counting down with the null check below
    // copes with a list that shrinks meanwhile.
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* c = desktop.getComponent(i);
        if (c == nullptr || ! c->isVisible())
            continue;
        if (screenArea.isEmpty())
            c->repaint();
        else if (const auto local = c->getLocalArea(nullptr, screenArea).getIntersection(c->getLocalBounds());
                 ! local.isEmpty())
            c->repaint(local);
        else
            continue;
        // repaint only marks the area as dirty; this draws it before the call returns.
        if (auto* peer = c->getPeer())
            peer->performAnyPendingRepaintsNow();
    }
}

namespace
{
// Lives as long as the window it watches.
class RepaintUnder final : private juce::ComponentListener
{
public:
    explicit RepaintUnder(juce::Component& w) { w.addComponentListener(this); }

private:
    void componentVisibilityChanged(juce::Component& w) override
    {
        if (! w.isVisible())
            repaintLater(w.getScreenBounds());
    }

    void componentBeingDeleted(juce::Component& w) override
    {
        // Still on the screen while its destructor runs: the windows under it
        // draw after it has gone.
        repaintLater(w.getScreenBounds());
        w.removeComponentListener(this);
        delete this;
    }

    static void repaintLater(juce::Rectangle<int> area)
    {
        // The area is captured by value, because after a deletion both the window and this
        // listener are gone when the callback runs.
        juce::MessageManager::callAsync([area] { repaintDesktopWindows(area); });
    }
};
} // namespace

void repaintUnderWhenGone(juce::Component& topLevelWindow)
{
    static const juce::Identifier watched("kr5RepaintUnder");
    auto& properties = topLevelWindow.getProperties();
    if (properties.contains(watched))
        return;
    // The mark sits in the window's own properties and so ends with it, as the listener does.
    properties.set(watched, true);
    new RepaintUnder(topLevelWindow);
}

DesktopWindowWatch::DesktopWindowWatch()
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

DesktopWindowWatch::~DesktopWindowWatch()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void DesktopWindowWatch::globalFocusChanged(juce::Component* focused)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent(i); c != nullptr && c->isVisible())
            repaintUnderWhenGone(*c);
    if (auto* box = dynamic_cast<juce::DialogWindow*>(focused))
    {
        // The same box can gain focus many times; removing first keeps the listener registered
        // once.
        box->removeKeyListener(this);
        box->addKeyListener(this);
        focusContent(*box);
    }
}

juce::Component* DesktopWindowWatch::focusContent(juce::DialogWindow& box)
{
    auto* content = box.getContentComponent();
    if (content == nullptr || ! content->isShowing())
        return nullptr;
    if (! content->hasKeyboardFocus(true))
        content->grabKeyboardFocus();
    return content->hasKeyboardFocus(true) ? content : nullptr;
}

bool DesktopWindowWatch::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    // Only what the window itself was given: the content has had its turn.
    auto* box = dynamic_cast<juce::DialogWindow*>(origin);
    // This also ends the recursion: the key sent again below starts at the focused content, and if
    // it climbs back to the box, the box no longer has the focus itself.
    if (box == nullptr || juce::Component::getCurrentlyFocusedComponent() != box)
        return false;
    auto* peer = box->getPeer();
    return peer != nullptr && focusContent(*box) != nullptr && peer->handleKeyPress(key);
}
