#pragma once

#include "widgets/QVSEffectParam_Impl.h"
#include "widgets/QVSResizableComponent.h"

// An image inside a frame, optionally on a filled background: the selected
// block's icon, the Controllers panel icon and the layout's dividers.
class QVSBorderedImageComponent : public juce::ImageComponent, public QVSResizableComponent, public QVSEffectParam_Impl
{
public:
    QVSBorderedImageComponent() = default;

    void paint(juce::Graphics&) override;
    void refresh() override { repaint(); }
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }

    struct Look
    {
        int borderWidth = 0;
        juce::uint32 borderColour = 0xFFFFFFFF;
        bool fillBackground = false;
        juce::uint32 backgroundColour = 0xFF000000;
    };
    const Look& getLook() const { return appearance; }
    Look& look() { return appearance; }

private:
    Look appearance;

    JUCE_DECLARE_NON_COPYABLE(QVSBorderedImageComponent)
};
