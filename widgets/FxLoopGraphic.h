#pragma once

#include "widgets/QVSEffectParam_Impl.h"
#include "widgets/QVSResizableComponent.h"

class SkinManager;

// Where the FX loop's return enters the chain: a line from the loop's column
// that turns and ends in an arrow at one of evenly spaced rows, the row being
// the bound parameter's value.
class FxLoopGraphic : public juce::Component, public QVSResizableComponent, public QVSEffectParam_Impl
{
public:
    FxLoopGraphic() = default;

    // The skin's "FxLoopGraphic" element may recolour the line.
    static std::unique_ptr<FxLoopGraphic> create(const SkinManager* skin);

    // The row the arrow ends at, 0 = top.
    float arrowRowY() const;

    void paint(juce::Graphics&) override;
    void setValue(std::uint16_t value, unsigned position, const juce::String& text) override;
    std::uint16_t getValue() override { return (std::uint16_t) position; }
    void refresh() override { repaint(); }
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }

    int getPositionCount() const { return positionCount; }
    void setPositionCount(int count) { positionCount = count; }
    // start: the arrow's tip x and its top row's y; end: the width and height the line covers from there.
    juce::Point<int> getStartPoint() const { return startPoint; }
    juce::Point<int> getEndPoint() const { return endPoint; }
    void setLine(juce::Point<int> start, juce::Point<int> end)
    {
        startPoint = start;
        endPoint = end;
    }
    juce::uint32 getLineColour() const { return lineColour; }

private:
    int positionCount = 2;
    int position = 0;
    juce::Point<int> startPoint, endPoint;
    juce::uint32 lineColour = 0xFFFFFFFF;
    float lineWidth = 1.0f;
    float arrowHeadWidth = 9.0f, arrowHeadLength = 5.0f;

    JUCE_DECLARE_NON_COPYABLE(FxLoopGraphic)
};
