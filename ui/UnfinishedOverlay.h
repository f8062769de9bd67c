#pragma once

#include "ui/Overlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

// An overlay whose own view is still to come: it draws the editor dimmed
// behind it and a panel with its name and the way back, and Escape or a click
// leaves it. A bare black window with no way out reads as a hang.
class UnfinishedOverlay : public juce::Component, public Overlay
{
public:
    explicit UnfinishedOverlay(juce::String overlayTitle) : title(std::move(overlayTitle)) {}

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& e) override;

    static const char* const wayBackText;

protected:
    // What Escape or a click does: the overlay's own close or cancel.
    virtual void leave() = 0;
    // A line under the title, when the overlay has something to say already.
    virtual juce::String detail() const { return {}; }

private:
    juce::String title;
};
