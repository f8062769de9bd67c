#pragma once

#include "widgets/QVSResizableComponent.h"
#include "widgets/WidgetEvent.h"

#include <functional>

// A divider bar the user drags inside a rectangle of its parent; it tells its
// owner when it moves and when it rests.
class QVSWindowSplitter : public juce::Component, public QVSResizableComponent
{
public:
    enum Event
    {
        eventMoving = 1,
        eventMoved = 2
    };

    QVSWindowSplitter() = default;

    // A proportion outside 0..1 means the default one.
    void setPosition(bool notify, double proportion);
    void setEventCallback(std::function<void(Event)> callback) { events.setCallback(std::move(callback)); }

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint(juce::Graphics&) override;
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }

    // Its colours and the stripe and dot across it.
    struct Look
    {
        juce::uint32 backgroundColour = 0xFF808080;
        juce::uint32 stripeColour = 0xFFFFFFFF;
        juce::uint32 dotColour = 0xFF808080;
        int stripeWidth = 5;
        int dotWidth = 5, dotHeight = 5;
    };
    const Look& getLook() const { return splitterLook; }
    Look& look() { return splitterLook; }

    // A vertical bar moves left and right.
    bool isVertical() const { return vertical; }
    void setVertical(bool movesSideways) { vertical = movesSideways; }
    // The parent's rectangle the bar moves in.
    juce::Rectangle<int> getWindowBounds() const { return windowBounds; }
    void setWindowBounds(juce::Rectangle<int> area) { windowBounds = area; }
    // Where a double click puts it, 0..1 of its travel.
    double getDefaultPosition() const { return defaultPosition; }
    void setDefaultPosition(double proportion) { defaultPosition = proportion; }
    bool isDragging() const { return dragging; }

private:
    void moved(Event event);

    Look splitterLook;
    bool vertical = true;
    juce::Rectangle<int> windowBounds;
    double defaultPosition = 0.0;
    bool hover = false;
    bool dragging = false;

    juce::ComponentDragger dragger;
    WidgetEvent<Event> events;

    JUCE_DECLARE_NON_COPYABLE(QVSWindowSplitter)
};
