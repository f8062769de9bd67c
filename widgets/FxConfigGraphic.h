#pragma once

#include "widgets/QVSEffectParam_Impl.h"
#include "widgets/QVSResizableComponent.h"

#include <array>

class Kr5EffectManager;

// The signal chain of the layout-configuration page: eight numbered slots and
// the FX loop "A" in a row, parallel slots stacked, joined by lines and ending
// in an arrow. It reads the layout afresh on every paint.
class FxConfigGraphic : public juce::Component, public QVSResizableComponent, public QVSEffectParam_Impl
{
public:
    struct Box
    {
        char label = 0;
        float x = 0.0f, y = 0.0f;
        bool parallel = false;
        std::uint8_t group = 0;
    };
    // The geometry and colours a skin gives it.
    struct Look
    {
        int controlWidth = 0, controlHeight = 0;
        int xOffsetFirstBlock = 0;
        int ySubtractor = 0;
        int ySeparator = 0;
        int blockWidth = 0, blockHeight = 0;
        int connectionWidth = 0;
        int connectionHeight = 0;
        float arrowHeadWidth = 18.0f, arrowHeadLength = 10.0f;
        juce::uint32 blockColour = 0xFF000000;
        juce::uint32 fxLoopColour = 0xFF000000;
        juce::uint32 linkColour = 0xFF000000;
        juce::Font blockFont;
        juce::uint32 blockFontColour = 0xFFFFFF00;
    };
    // Eight slots and the FX loop.
    static constexpr int boxCount = 9;

    // effects: whose layout the boxes show; may be null.
    explicit FxConfigGraphic(Kr5EffectManager* effects = nullptr);

    void setColours(juce::uint32 block, juce::uint32 fxLoop, juce::uint32 link);
    // Where the boxes go for the effect manager's current layout.
    void layoutBoxes();

    void paint(juce::Graphics&) override;
    void setValue(std::uint16_t, unsigned, const juce::String&) override { repaint(); }
    void refresh() override { repaint(); }
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }

    const Look& getLook() const { return graphicLook; }
    Look& look() { return graphicLook; }
    // Whose layout the boxes show; may be null.
    void setEffectManager(Kr5EffectManager* effects) { effectManager = effects; }
    // Where the last layout put each box, the FX loop among them.
    const std::array<Box, boxCount>& getBoxes() const { return boxes; }
    // How many columns the last layout made.
    int getGroupCount() const { return groupCount; }

private:
    Kr5EffectManager* effectManager = nullptr;
    Look graphicLook;
    std::array<Box, boxCount> boxes;
    std::uint8_t groupCount = 0;

    JUCE_DECLARE_NON_COPYABLE(FxConfigGraphic)
};
