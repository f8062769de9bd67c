#pragma once

#include "widgets/QVSButtonBase.h"

// One text drawn by a toggle.
struct ToggleLabel
{
    juce::Rectangle<int> area;
    int justification = juce::Justification::centred;
    juce::Font font;
    juce::uint32 colour = 0xFF000000;
    float fontHeight = 12.0f;
    juce::String text;
    bool stateColours = false;
    juce::uint32 offColour = 0xFF000000;
    juce::uint32 overColour = 0xFF000000;
    juce::uint32 downColour = 0xFF000000;
    juce::uint32 onColour = 0xFF000000;
};

// The editor's image switch: an off and an on picture, up to four texts
// around it and an optional modifier mark. Creators fill its look and
// options; user actions go out as events through the binding.
class QVSToggleButton : public QVSButtonBase
{
public:
    struct Look
    {
        ToggleLabel labels[4];
        juce::Rectangle<int> buttonRect;
        juce::Rectangle<int> modifierRect;
        juce::Image modifierAttachedImage;
        juce::Image modifierDetachedImage;
        bool fillBackground = false;
        juce::uint32 fillColour = 0xFFFFFFFF;
    };
    // Which presses and keys switch it, and how its value maps.
    struct Options
    {
        bool leftClickActs = true;
        bool rightClickActs = true;
        // The shown state is the opposite of the value.
        bool inverted = false;
        bool arrowKeysToggle = true;
        bool spaceToggles = true;
        bool returnToggles = true;
        bool alphaFollowsEnabled = true;
    };

    QVSToggleButton(juce::Rectangle<int> bounds, int buttonX, int buttonY, juce::Image offImage, juce::Image onImage);

    // Label 0; a zero width or height stands for the toggle's own.
    void setLabel(juce::Rectangle<int> area, int justification, const juce::Font* font, juce::uint32 colour,
                  const juce::String& text, float fontHeight);

    // The same four state colours on labels 0 and 1, switched on.
    void setStateColours(juce::uint32 off, juce::uint32 over, juce::uint32 down, juce::uint32 onColour);
    // Arrows and Return act, the space bar does not; the toggle takes focus.
    void useStyledKeys();

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;

    std::uint16_t getValue() override;
    float getNumericValue() override;
    void setValue(std::uint16_t value, unsigned position, const juce::String& text) override;
    juce::Component* getCaptionLabel() override { return nullptr; }
    bool hitTest(const juce::MouseEvent& event) override;
    using juce::Component::hitTest;
    void modifierAssignableChanged() override
    {
        updateTooltip();
        repaint();
    }
    void refresh() override;
    // Name, state and the keys that switch it.
    void updateTooltip();

    const Look& getLook() const { return toggleLook; }
    Look& look() { return toggleLook; }
    const Options& getOptions() const { return toggleOptions; }
    Options& options() { return toggleOptions; }
    // The shown state; setting it neither repaints nor tells anyone.
    bool isOn() const { return on; }
    void setOn(bool shown) { on = shown; }
    // An unclickable toggle shows neither picture and ignores the user.
    bool isClickable() const { return clickable; }
    void setClickable(bool canClick) { clickable = canClick; }
    const juce::Image& getOffImage() const { return offImage; }
    const juce::Image& getOnImage() const { return onImage; }

private:
    bool passesButtonFilter(const juce::MouseEvent&) const;
    void repaintIfStateColoured();
    void flip();
    void drawLabel(juce::Graphics&, const ToggleLabel&) const;

    Look toggleLook;
    Options toggleOptions;
    bool on = false;
    juce::Image offImage;
    juce::Image onImage;
    bool clickable = true;

    JUCE_DECLARE_NON_COPYABLE(QVSToggleButton)
};
