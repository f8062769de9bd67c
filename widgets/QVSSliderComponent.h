#pragma once

#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSEffectParam_Impl.h"
#include "widgets/QVSResizableComponent.h"

struct SliderStyle;
struct SequencerSliderStyle;
class SkinManager;
class QVSSliderComponent;

// The slider's thumb: presses and drags move it along its owner's travel.
class QVSSliderButton : public juce::DrawableButton, public QVSResizableComponent
{
public:
    explicit QVSSliderButton(QVSSliderComponent& owner);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }
    bool isDragging() const { return dragging; }

private:
    // The slider reads the grab point and the drag, and sets the picture size.
    friend class QVSSliderComponent;

    QVSSliderComponent* owner;
    int imageWidth = 0, imageHeight = 0;
    bool vertical = true;
    // Where the pointer holds the thumb; -1 for its middle.
    int grabOffsetX = -1, grabOffsetY = -1;
    bool dragging = false;

    // The owner's moveThumbTo with the pointer, and eventValueChanged when it
    // moved.
    void follow(const juce::MouseEvent&);

    JUCE_DECLARE_NON_COPYABLE(QVSSliderButton)
};

// The fader of the effect and sequencer pages: a thumb on a track picture,
// the parameter's name in a label rectangle and, on the effect pages, the
// value text in an editable readout.
class QVSSliderComponent : public juce::Component, public QVSEffectParam_Impl, public QVSResizableComponent
{
public:
    QVSSliderComponent(juce::Rectangle<int> sizeWithUnits, juce::Rectangle<int> sizeWithoutUnits,
                       juce::Point<int> backgroundAt, juce::Point<int> thumbAt, int travelMin, int travelMax,
                       const juce::String& thumbTooltip, bool vertical, const juce::Image& backgroundImage,
                       const juce::Image& thumbImage, const juce::Image& pressedThumbImage);

    // The effect page's and the sequencer page's sliders; skin may be null
    // for the default fonts.
    static std::unique_ptr<QVSSliderComponent> fromStyle(const SliderStyle& style, const SkinManager* skin);
    static std::unique_ptr<QVSSliderComponent> fromStyle(const SequencerSliderStyle& style, const SkinManager* skin);
    ~QVSSliderComponent() override = default;

    // A zero width or height stands for the slider's own.
    void setLabel(juce::Rectangle<int> area, int justification, const juce::Font* font, juce::uint32 colour,
                  float fontHeight);
    // Travel 0..1 as the thumb's place.
    void setPosition(float fraction);
    // Centres the thumb's grab point on the coordinate; true when it moved.
    bool moveThumbTo(int coordinate);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void enablementChanged() override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType cause) override;
    void resized() override;

    std::uint16_t getValue() override;
    float getNumericValue() override { return numericValue; }
    void setValue(std::uint16_t value, unsigned position, const juce::String& text) override;
    bool isEditing() override;
    void cancelEditing() override;
    juce::Component* getCaptionLabel() override { return nullptr; }
    bool hitTest(const juce::MouseEvent& event) override;
    using juce::Component::hitTest;
    void modifierAttachedChanged() override { repaint(); }
    void unitChanged() override;
    void modifierAssignableChanged() override
    {
        updateTooltip();
        repaint();
    }
    void refresh() override
    {
        updateTooltip();
        repaint();
    }
    // Name, value and keys on the readout, and on a thumb the skin gave no tip.
    void updateTooltip();
    void applyScale(bool apply) override;

    bool isVertical() const { return vertical; }
    QVSSliderButton* getThumb() const { return thumb.get(); }
    MorvikFxReadout* getReadout() const { return readout.get(); }
    // The tip the skin gave the thumb; empty when it carries the parameter's.
    const juce::String& getThumbTooltip() const { return thumbTooltip; }
    juce::Rectangle<int> getLabelRect() const { return labelRect; }
    const juce::Font& getLabelFont() const { return labelFont; }
    float getLabelFontHeight() const { return labelFontHeight; }

private:
    void setModifierBackgrounds(const juce::Image& on, const juce::Image& off, juce::Point<int> at);
    // A click on the readout and a typed value are the slider's own events.
    void readoutEvent(Event event);

    bool vertical;
    juce::Rectangle<int> sizeWithUnits;
    juce::Rectangle<int> sizeWithoutUnits;
    float numericValue = 0.0f;
    int travelMin, travelMax;
    juce::String thumbTooltip;
    juce::Rectangle<int> labelRect;
    int labelJustification = juce::Justification::centred;
    juce::Font labelFont;
    juce::uint32 labelColour = 0xFFFFFFFF;
    float labelFontHeight = 12.0f;
    std::unique_ptr<QVSSliderButton> thumb;
    std::unique_ptr<MorvikFxReadout> readout;
    std::unique_ptr<juce::Drawable> background;
    juce::Rectangle<int> backgroundRect;
    std::unique_ptr<juce::Drawable> backgroundModifierOn;
    juce::Rectangle<int> backgroundModifierOnRect;
    std::unique_ptr<juce::Drawable> backgroundModifier;
    juce::Rectangle<int> backgroundModifierRect;

    JUCE_DECLARE_NON_COPYABLE(QVSSliderComponent)
};
