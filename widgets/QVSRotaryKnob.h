#pragma once

#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSEffectParam_Impl.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSResizableComponent.h"

class QVSDrawableButton;
struct KnobStyle;
class SkinManager;

// The rotary control of the effect pages: a pointer picture turned by drag
// (linear or circular), wheel and arrow keys, a caption with the parameter's
// name, the value text in an editable readout and, on a mix knob, the
// "Global Mix" button. User actions leave as events through the binding.
class QVSRotaryKnob : public juce::Component,
                      public juce::Button::Listener,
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

    struct ReadoutSettings
    {
        juce::Rectangle<int> bounds;
        juce::Image background;
        juce::Colour backgroundColour;
        juce::Font font;
        float fontHeight = 14.0f;
        juce::Colour textColour;
        int justification = 0;
        float minHorizontalScale = 1.0f;
        juce::Rectangle<int> textRect;
        bool showOnlyWhileEditing = false;
    };
    virtual void buildReadout(juce::Rectangle<int> bounds, const juce::Image& backgroundImage, const juce::Font& font,
                              float fontHeight, juce::Colour textColour, int justification, float minHorizontalScale,
                              juce::Rectangle<int> textRect);
    virtual void createReadout(const ReadoutSettings& settings);

    // The "Global Mix" button of a block's mix knob, with the style's
    // pictures; replaces an earlier one.
    void addGlobalMixButton(std::int16_t slot, const KnobStyle& style);
    // The KNOB_TRACKING setting: 2 circular, 1 linear; anything else keeps
    // the current mode.
    void applyTrackingSetting(int knobTracking);

    // Travel 0..1 from the unit, and the text that goes with it.
    void setPosition(float fraction, const juce::String& text);
    // Name, value and keys, on the knob and the children that cover it.
    void updateTooltip();

    void cancelEditing() override;
    std::uint16_t getValue() override;
    float getNumericValue() override;
    std::uint16_t getSecondaryValue() override;
    void setSecondaryButtonState(bool state) override;
    void setValue(std::uint16_t value, unsigned position, const juce::String& text) override;
    bool isEditing() override;
    QVSEffectParam* getSecondaryButton() override;
    QVSLabelComponent* getCaptionLabel() override { return captionLabel.get(); }
    using juce::Component::hitTest;
    void modifierAttachedChanged() override { repaint(); }
    void unitChanged() override;
    void modifierAssignableChanged() override
    {
        updateTooltip();
        repaint();
    }
    void refresh() override;
    void applyScale(bool apply) override;
    void buttonClicked(juce::Button* button) override;

    // The pointer's turn in radians and its end stops.
    float getAngle() const { return angle; }
    float getMinAngle() const { return minAngle; }
    float getMaxAngle() const { return maxAngle; }
    bool isDragging() const { return dragging; }
    // 0 linear, 1 circular.
    int getTrackingMode() const { return trackingMode; }
    void setTrackingMode(int mode) { trackingMode = mode; }
    juce::Rectangle<int> getKnobBaseRect() const { return knobBaseRect; }
    // Where the pointer picture turns.
    juce::Rectangle<int> getKnobTopRect() const { return knobTopRect; }
    MorvikFxReadout* getReadout() const { return readout.get(); }
    QVSDrawableButton* getGlobalMixButton() const { return globalMixButton.get(); }
    // A readout that is not interactive only shows the value.
    bool isReadoutInteractive() const { return readoutInteractive; }
    void setReadoutInteractive(bool interactive) { readoutInteractive = interactive; }
    // Whether a value text in parentheses disables the knob.
    bool isDisabledByPrefix() const { return disableByPrefix; }
    void setDisabledByPrefix(bool disable) { disableByPrefix = disable; }

private:
    // The pointer picture of size pictureSize turned by the angle and fitted
    // into knobTopRect.
    juce::AffineTransform pointerTransform(juce::Rectangle<float> pictureSize) const;
    float dragCandidate(juce::Point<int> position, juce::ModifierKeys keys) const;
    // Double-click and Return: only an interactive readout opens.
    bool openReadoutEditor();
    // A click on the readout and a typed value are the knob's own events.
    void readoutEvent(Event event);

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
    std::unique_ptr<MorvikFxReadout> readout;
    std::unique_ptr<QVSLabelComponent> captionLabel;
    std::unique_ptr<QVSDrawableButton> globalMixButton;
    bool readoutInteractive = true;
    juce::Point<int> pressPosition;
    float angle = 0.0f;
    float dragStartAngle = 0.0f;
    bool dragging = false;
    float minAngle = -2.4f;
    float maxAngle = 2.4f;
    int trackingMode = 0;
    juce::int64 lastWheelEventTime = 0;

    JUCE_DECLARE_NON_COPYABLE(QVSRotaryKnob)
};
