#include "ui/OverlayHost.h"

#include "ui/Kr5TooltipWindow.h"

std::vector<OverlayFactory>& overlayFactories()
{
    static std::vector<OverlayFactory> table;
    return table;
}

namespace
{
// A tip shown (or about to be shown) for a control that an overlay now
// covers would float over the overlay: the tip window is a window of its own
// and always on top.
void hideTooltips()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        if (auto* tip = dynamic_cast<juce::TooltipWindow*>(desktop.getComponent(i)); tip != nullptr && tip->isVisible())
            tip->hideTip();
        if (auto* tip = dynamic_cast<Kr5TooltipWindow*>(desktop.getComponent(i)); tip != nullptr && tip->isVisible())
            tip->hideTip();
    }
    // The pointer has not moved, so the framework still takes it to be over
    // the covered control; looked up again, it is over the overlay.
    desktop.getMainMouseSource().triggerFakeMove();
}
} // namespace

class OverlayHost::FocusKeeper : private juce::ComponentListener, private juce::Timer
{
public:
    void watch(juce::Component& overlay)
    {
        overlay.addComponentListener(this);
        overlays.add(&overlay);
    }
    void unwatch(juce::Component& overlay)
    {
        overlay.removeComponentListener(this);
        overlays.removeFirstMatchingValue(&overlay);
    }

private:
    void componentVisibilityChanged(juce::Component& overlay) override
    {
        if (overlay.isVisible())
        {
            hideTooltips();
            stopTimer();
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            if (focused != nullptr && focused != &overlay && ! overlay.isParentOf(focused))
                before[&overlay] = focused;
            if (overlay.isShowing() && overlay.getWantsKeyboardFocus() && ! overlay.hasKeyboardFocus(true))
                overlay.grabKeyboardFocus();
            return;
        }
        const auto saved = before.find(&overlay);
        if (saved == before.end())
            return;
        returnTo = saved->second;
        before.erase(saved);
        triesLeft = 100;
        given = false;
        startTimer(10);
    }

    // After the overlay's close report has been heard: the editor re-enables
    // (and may refocus) what the overlay held still only then. Once given
    // back, the focus is watched a moment longer: a pane that a request the
    // close started disables and enables again drops it to the window.
    bool giveBack()
    {
        auto* target = returnTo.getComponent();
        for (auto* other : overlays)
            if (other->isVisible() && other->hasKeyboardFocus(true))
                target = nullptr; // another overlay took the focus meanwhile and keeps it
        if (target == nullptr || --triesLeft < 0)
            return true;
        auto* now = juce::Component::getCurrentlyFocusedComponent();
        if (now == target)
        {
            given = true;
            return false;
        }
        if (given && now != nullptr && now != target->getTopLevelComponent())
            return true; // the user put it somewhere else
        if (target->isShowing() && target->isEnabled())
            target->grabKeyboardFocus();
        given = given || target->hasKeyboardFocus(false);
        return false;
    }

    void timerCallback() override
    {
        if (giveBack())
        {
            stopTimer();
            returnTo = nullptr;
        }
    }

    juce::Component::SafePointer<juce::Component> returnTo;
    int triesLeft = 0;
    bool given = false;

    juce::Array<juce::Component*> overlays;
    std::map<juce::Component*, juce::Component::SafePointer<juce::Component>> before;
};

OverlayHost::OverlayHost(juce::Component& parent, juce::Rectangle<int> bounds, const OverlayContext& context)
    : focusKeeper(std::make_unique<FocusKeeper>())
{
    for (const auto& factory : overlayFactories())
    {
        auto component = factory.make != nullptr ? factory.make(context) : nullptr;
        if (component == nullptr)
            continue;
        jassert(dynamic_cast<Overlay*>(component.get()) != nullptr);
        if (factory.placement == OverlayFactory::Placement::overContent)
        {
            component->setBounds(bounds);
            component->setVisible(false);
            parent.addChildComponent(*component);
            focusKeeper->watch(*component);
        }
        entries.push_back(
            {factory.id, std::move(component), factory.placement, factory.blocksEditor, factory.closedWithOthers});
    }
    for (const auto& factory : overlayFactories())
        if (factory.connect != nullptr)
            factory.connect(*this);
}

OverlayHost::~OverlayHost()
{
    // Nothing reports to owners that are going too.
    for (auto& e : entries)
        if (auto* overlay = dynamic_cast<Overlay*>(e.component.get()))
            overlay->setCallbacks({});
    for (auto& e : entries)
        if (e.placement == OverlayFactory::Placement::overContent)
            focusKeeper->unwatch(*e.component);
    // Later ones may point at earlier ones: they go first.
    while (! entries.empty())
        entries.pop_back();
}

const OverlayHost::Entry* OverlayHost::findEntry(OverlayId id) const
{
    for (const auto& e : entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

juce::Component* OverlayHost::find(OverlayId id) const
{
    const auto* e = findEntry(id);
    return e != nullptr ? e->component.get() : nullptr;
}

Overlay* OverlayHost::findOverlay(OverlayId id) const
{
    return dynamic_cast<Overlay*>(find(id));
}

bool OverlayHost::show(OverlayId id, const OverlayOpening& opening)
{
    auto* overlay = findOverlay(id);
    if (overlay == nullptr)
        return false;
    overlay->openOverlay(opening);
    return true;
}

bool OverlayHost::close(OverlayId id)
{
    auto* overlay = findOverlay(id);
    if (overlay == nullptr || ! isShowing(id))
        return false;
    overlay->closeOverlay();
    return true;
}

bool OverlayHost::reopen(OverlayId id)
{
    auto* overlay = findOverlay(id);
    if (overlay == nullptr)
        return false;
    overlay->reopenOverlay();
    return true;
}

bool OverlayHost::isShowing(OverlayId id) const
{
    const auto* c = find(id);
    return c != nullptr && c->isVisible();
}

bool OverlayHost::isAnyBlockingShowing() const
{
    for (const auto& e : entries)
        if (e.blocksEditor && e.component->isVisible())
            return true;
    return false;
}

void OverlayHost::closeAll()
{
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
        if (e->closedWithOthers)
            close(e->id);
}

bool OverlayHost::closeTopmost()
{
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
        if (e->closedWithOthers && e->placement == OverlayFactory::Placement::overContent && isShowing(e->id))
            return close(e->id);
    return false;
}

void OverlayHost::setCallbacks(OverlayId id, OverlayCallbacks callbacks)
{
    if (auto* overlay = findOverlay(id))
        overlay->setCallbacks(std::move(callbacks));
}

juce::Array<juce::Component*> OverlayHost::controlsOf(OverlayId id) const
{
    auto* overlay = findOverlay(id);
    return overlay != nullptr ? overlay->getOverlayControls() : juce::Array<juce::Component*>();
}

void OverlayHost::setControlsEnabled(OverlayId id, bool enabled)
{
    if (auto* overlay = findOverlay(id))
        overlay->setOverlayControlsEnabled(enabled);
}

juce::Array<juce::Component*> OverlayHost::getCoveringOverlays() const
{
    juce::Array<juce::Component*> result;
    for (const auto& e : entries)
        if (e.placement == OverlayFactory::Placement::overContent)
            result.add(e.component.get());
    return result;
}
