#pragma once

#include "widgets/QVSEffectParam_Impl.h"
#include "widgets/QVSResizableComponent.h"

// A level meter bound to one parameter: the fill picture is revealed over
// the background in one of four directions as the value rises in its range.
class QVSMeterComponent : public juce::Component, public QVSEffectParam_Impl, public QVSResizableComponent
{
public:
    enum Direction
    {
        leftToRight = 0,
        rightToLeft = 1,
        topToBottom = 2,
        bottomToTop = 3,
    };

    QVSMeterComponent() = default;

    // Anything but 1, 2 or 3 means left to right.
    void setFillDirection(int direction);

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    std::uint16_t getValue() override { return value; }
    void setValue(std::uint16_t newValue, unsigned position, const juce::String& text) override;
    void rangeChanged() override;
    void refresh() override { repaint(); }
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }

    struct Look
    {
        juce::Image backgroundImage;
        juce::Image fillImage;
        int imageX = 0, imageY = 0;
        bool showCaption = false;
        juce::Font captionFont;
        juce::uint32 captionColour = 0xFF000000;
        int captionJustification = 0;
        juce::Rectangle<int> captionRect;
        juce::String captionText;
    };
    const Look& getLook() const { return appearance; }
    Look& look() { return appearance; }

    int getFillDirection() const { return fillDirection; }
    double getFillFraction() const { return fillFraction; }

private:
    void updateFillFraction();

    Look appearance;
    int fillDirection = leftToRight;
    std::uint16_t value = 0;
    double fillFraction = 0.0;

    JUCE_DECLARE_NON_COPYABLE(QVSMeterComponent)
};
