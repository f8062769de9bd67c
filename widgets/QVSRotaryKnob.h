#pragma once

#include "widgets/QVSEffectParam_Impl.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSResizableComponent.h"

struct KnobStyle;
class SkinManager;

// The rotary control of the effect pages: a pointer picture turned by drag
// (linear or circular), wheel and arrow keys, and a caption with the
// parameter's name. User actions leave as event codes through the binding.
class QVSRotaryKnob : public juce::Component,
                      public juce::SettableTooltipClient,
                      public QVSEffectParam_Impl,
                      public QVSResizableComponent
{
public:
    // skin may be null: the fonts are then the framework's default.
    QVSRotaryKnob(const KnobStyle& style, const SkinManager* skin);
    ~QVSRotaryKnob() override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void enablementChanged() override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType cause) override;

    // Travel 0..1 from the unit, and the text that goes with it.
    void setPosition(float fraction, const juce::String& text);

    std::uint16_t getValue() override;
    void setValue(std::uint16_t value, unsigned position, const juce::String& text) override;
    juce::Component* getCaptionLabel() override { return captionLabel.get(); }
    using juce::Component::hitTest;
    void modifierAttachedChanged() override { repaint(); }
    void unitChanged() override { repaint(); }
    void modifierAssignableChanged() override { repaint(); }
    void refresh() override;
    void applyScale(bool apply) override;

    juce::Image background;
    juce::Rectangle<int> backgroundRect;
    std::unique_ptr<juce::Drawable> knobBase;
    juce::Rectangle<int> knobBaseRect;
    std::unique_ptr<juce::Drawable> knobTop;
    juce::Rectangle<int> knobTopRect;
    juce::Rectangle<int> modifierRect;
    juce::Image backgroundModifierOn;
    juce::Image backgroundModifier;
    juce::Image knobTopModifier;
    bool disableByPrefix = false;
    int prefixCharacter = '(';
    std::unique_ptr<QVSLabelComponent> captionLabel;
    bool readoutInteractive = true;
    juce::Point<int> pressPosition;
    float angle = 0.0f;
    float dragStartAngle = 0.0f;
    bool dragging = false;
    float minAngle = -2.4f;
    float maxAngle = 2.4f;
    int trackingMode = 0;

private:
    // The pointer picture of size pictureSize turned by the angle and fitted
    // into knobTopRect.
    juce::AffineTransform pointerTransform(juce::Rectangle<float> pictureSize) const;
    float dragCandidate(juce::Point<int> position, juce::ModifierKeys keys) const;

    JUCE_DECLARE_NON_COPYABLE(QVSRotaryKnob)
};
