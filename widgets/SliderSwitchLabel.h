#pragma once

#include "widgets/QVSEffectParam_Impl.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSResizableComponent.h"

class SkinManager;

// The two captions and bracket lines above a series/parallel slide switch.
// It shows no value.
class SliderSwitchLabel : public juce::Component, public QVSResizableComponent, public QVSEffectParam_Impl
{
public:
    SliderSwitchLabel();

    // Defaults, or the skin's "SliderSwitchLabel" element when it has one;
    // placed at (x, y), which with its size is also its design bounds.
    static std::unique_ptr<SliderSwitchLabel> create(const SkinManager* skin, int x, int y);

    void paint(juce::Graphics&) override;
    void refresh() override { repaint(); }
    void applyScale(bool apply) override;

    QVSLabelComponent* getLabel1() const { return label1.get(); }
    QVSLabelComponent* getLabel2() const { return label2.get(); }

private:
    juce::uint32 lineColour = 0xFFFFFFFF;
    float lineWidth = 1.0f;
    int lineTopLength = 5;
    int lineHeight = 13;
    juce::Point<int> line1Offset{40, 4}, line2Offset{58, 4};
    std::unique_ptr<QVSLabelComponent> label1, label2;

    JUCE_DECLARE_NON_COPYABLE(SliderSwitchLabel)
};
