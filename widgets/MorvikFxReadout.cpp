#include "widgets/MorvikFxReadout.h"

MorvikFxReadout::MorvikFxReadout(int x, int y, int width, int height, const juce::String& componentName,
                                 float textHeight, const juce::Image* backgroundImage, const juce::Font* givenFont,
                                 juce::Colour textColour, int justificationFlags, juce::Rectangle<int> textRect)
    : juce::Component(componentName), colour(textColour), justification(justificationFlags)
{
    if (givenFont != nullptr)
        font = *givenFont;
    font.setHeight(juce::jlimit(0.1f, 10000.0f, textHeight));
    if (backgroundImage != nullptr)
        background = *backgroundImage;
    if (width == 0)
        width = background.getWidth();
    if (height == 0)
        height = background.getHeight();
    if (textRect.getWidth() == 0)
        textRect.setWidth(width);
    if (textRect.getHeight() == 0)
        textRect.setHeight(height);
    textBounds = textRect;

    editor.setFont(font);
    editor.setEditable(false, false, false);
    editor.onTextChange = [this]
    {
        text = editor.getText();
        repaint();
        sendChangeMessage();
    };
    editor.onEditorHide = [this] { editor.setVisible(false); };
    addChildComponent(editor);
    setBounds(x, y, width, height);
}

MorvikFxReadout::~MorvikFxReadout() = default;

void MorvikFxReadout::setText(const juce::String& newText)
{
    if (text == newText)
        return;
    text = newText;
    repaint();
}

void MorvikFxReadout::showEditor()
{
    editor.setText(text, juce::dontSendNotification);
    editor.setVisible(true);
    editor.showEditor();
}

bool MorvikFxReadout::isEditorOpen() const
{
    return editor.getCurrentTextEditor() != nullptr;
}

void MorvikFxReadout::resized()
{
    editor.setBounds(textBounds);
}

void MorvikFxReadout::paint(juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage(background, getLocalBounds().toFloat());
    if (! isEditorOpen())
    {
        g.setColour(colour);
        g.setFont(font);
        g.drawFittedText(text, textBounds, justification, 1, minHorizontalScale);
    }
    if (overlayImage.isValid())
        g.drawImage(overlayImage, overlayBounds.toFloat());
}
