#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text field on a background image, with an in-place editor that opens on
// demand (renaming the preset, searching a list).
class MorvikFxReadout : public juce::Component, public juce::ChangeBroadcaster
{
public:
    // A width or height of 0 takes the background image's; a text rectangle's
    // width or height of 0 takes the readout's.
    MorvikFxReadout(int x, int y, int width, int height, const juce::String& componentName, float textHeight,
                    const juce::Image* background, const juce::Font* font, juce::Colour textColour,
                    int justificationFlags, juce::Rectangle<int> textRect);
    ~MorvikFxReadout() override;

    void setText(const juce::String& newText);
    const juce::String& getText() const { return text; }

    // Opens the in-place editor on the current text.
    void showEditor();
    bool isEditorOpen() const;

    juce::Label& getEditor() { return editor; }
    juce::Rectangle<int> getTextBounds() const { return textBounds; }
    const juce::Font& getFont() const { return font; }

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::Image overlayImage;
    juce::Rectangle<int> overlayBounds;
    float minHorizontalScale = 1.0f;

private:
    juce::String text;
    juce::Font font;
    juce::Colour colour;
    juce::Justification justification;
    juce::Image background;
    juce::Rectangle<int> textBounds;
    juce::Label editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorvikFxReadout)
};
