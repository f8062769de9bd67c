#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Counts the repaints a component and its children ask for, as they ask:
// every one reaches the component's image cache, whether or not a display
// ever paints it.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    // Installs itself on the component, which owns it from then on.
    static RepaintCounter& install(juce::Component& c)
    {
        auto* counter = new RepaintCounter(c);
        c.setCachedComponentImage(counter);
        return *counter;
    }

    void paint(juce::Graphics& g) override { owner.paintEntireComponent(g, false); }
    bool invalidateAll() override { return ++repaints > 0; }
    bool invalidate(const juce::Rectangle<int>&) override { return ++repaints > 0; }
    void releaseResources() override {}

    int repaints = 0;

private:
    explicit RepaintCounter(juce::Component& c) : owner(c) {}
    juce::Component& owner;
};
