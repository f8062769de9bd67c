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

    int positionCount = 2;
    int position = 0;
    juce::Point<int> startPoint, endPoint;
    juce::uint32 lineColour = 0xFFFFFFFF;
    float lineWidth = 1.0f;
    float arrowHeadWidth = 9.0f, arrowHeadLength = 5.0f;

    JUCE_DECLARE_NON_COPYABLE(FxLoopGraphic)
};
