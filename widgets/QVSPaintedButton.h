#pragma once

#include "widgets/QVSButtonBase.h"

class SkinManager;
struct QVSPaintedButtonStyle;

// A push or toggle button drawn from numbers and colours: a rounded border,
// a solid or graded fill and a fitted label, each with a normal, mouse-over
// and pressed look. Its label text is the binding's display name.
class QVSPaintedButton : public QVSButtonBase, public juce::Timer
{
public:
    struct Fill
    {
        bool gradient = false;
        juce::uint32 colour1 = 0xFF113A2F;
        juce::uint32 colour2 = 0xFF113A2F;
    };
    // The look a skin builder fills in field by field.
    struct Look
    {
        float cornerSize = 6.0f;
        float borderThickness = 2.0f;
        juce::uint32 borderColourNormal = 0xFF00674C, borderColourOver = 0xFF00674C, borderColourDown = 0xFF00674C;
        Fill fillNormal, fillOver, fillDown;
        juce::uint32 labelColourNormal = 0xFFF5F5F5, labelColourOver = 0xFFF5F5F5, labelColourDown = 0xFFF5F5F5;
        bool hasOverLook = false;
        int labelJustification = juce::Justification::centred;
        juce::Font labelFont, primaryFont, secondaryFont;
        float labelFontSize = 12.0f;
        int labelLineCount = 1;
        juce::Rectangle<int> labelBounds;
        bool useAlpha = false;
        float alphaEnabled = 1.0f, alphaDisabled = 1.0f;
        bool useFocusRect = false;
        bool mouseOverChangesLabelOnly = false;
        juce::Rectangle<int> imageBounds;
    };
    struct Opacities
    {
        bool use = false;
        float normal = 1.0f, down = 1.0f, over = 1.0f;
    };

    QVSPaintedButton(int x, int y, int width, int height);

    // Resets the style, then, with both a skin and an element, fills it from
    // the element's attributes and marks it valid.
    static void readStyle(const SkinManager* skin, const juce::XmlElement* element, QVSPaintedButtonStyle& style);

    // Each opacity is held to 0..1.
    void setOpacities(bool use, float normal, float down, float over);
    void setLabelText(const juce::String& text);
    void useSecondaryFont(bool secondary);

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType) override;
    void timerCallback() override;

    std::uint16_t getValue() override { return (std::uint16_t) toggleState; }
    float getNumericValue() override { return (float) toggleState; }
    void setValue(std::uint16_t value, unsigned position, const juce::String& text) override;
    void modifierAssignableChanged() override { repaint(); }
    void refresh() override { repaint(); }

    const Look& getLook() const { return buttonLook; }
    Look& look() { return buttonLook; }
    const Opacities& getOpacities() const { return opacities; }
    bool isToggleMode() const { return toggleMode; }
    void setToggleMode(bool toggles) { toggleMode = toggles; }
    // 1 up, 0 down.
    int getToggleState() const { return toggleState; }
    void setToggleState(int state) { toggleState = state; }

private:
    // The border, fill and label colour of one state.
    struct StateLook
    {
        juce::uint32 border;
        const Fill* fill;
        juce::uint32 label;
    };

    void click();
    // The look, opacity and label colour of the current state.
    StateLook currentLook(float& opacity) const;

    Look buttonLook;
    Opacities opacities;
    bool toggleMode = false;
    int toggleState = 0;
    std::unique_ptr<juce::Drawable> normalImage, overImage, downImage;

    JUCE_DECLARE_NON_COPYABLE(QVSPaintedButton)
};

// A painted button's look as a skin element gives it; owners copy what they
// want into the buttons they make.
struct QVSPaintedButtonStyle
{
    bool valid = false;
    int x = 0, y = 0, width = 0, height = 0;
    bool toggleMode = false;
    bool hasOverLook = false;
    bool useFocusRect = false;
    juce::String tooltip;
    float cornerSize = 0.0f;
    float borderThickness = 0.0f;
    juce::uint32 borderColourNormal = 0, borderColourOver = 0, borderColourDown = 0;
    QVSPaintedButton::Fill fillNormal{false, 0, 0}, fillOver{false, 0, 0}, fillDown{false, 0, 0};
    juce::uint32 labelColourNormal = 0, labelColourOver = 0, labelColourDown = 0;
    juce::String labelText;
    int labelJustification = juce::Justification::centred;
    juce::Font labelFont;
    float labelFontSize = 0.0f;
    int labelLineCount = 1;
    juce::Rectangle<int> labelBounds;
    juce::Rectangle<int> imageBounds;
    bool useOpacity = false;
    float opacityNormal = 1.0f, opacityDown = 1.0f, opacityOver = 1.0f;
    bool useAlpha = false;
    float alphaEnabled = 1.0f, alphaDisabled = 1.0f;
    bool mouseOverChangesLabelOnly = false;
};
