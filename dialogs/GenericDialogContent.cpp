#include "dialogs/GenericDialogContent.h"

GenericDialogContent::GenericDialogContent(const GenericDialogStyle& s) : style(s)
{
    setOpaque(true);
    setBounds(0, 0, 390, 245);
    if (style.loaded)
    {
        // The skinned OK button and the link belong to the skinned box; until
        // the look-and-feel reads the style, only the link is made.
        link = std::make_unique<juce::HyperlinkButton>();
        link->setVisible(false);
        addChildComponent(*link);
    }
    layout();
    setWantsKeyboardFocus(true);
}

GenericDialogContent::~GenericDialogContent() = default;

void GenericDialogContent::setLink(const juce::String& text, const juce::String& url)
{
    linkText = text;
    if (link != nullptr)
    {
        link->setButtonText(text);
        link->setName(text);
        link->setURL(juce::URL(url));
        link->changeWidthToFitText();
        link->setVisible(text.isNotEmpty());
    }
    layout();
}

void GenericDialogContent::layout()
{
    logoRect = iconRect = textRect = linkRect = buttonRect = {};
    repaint();
}

void GenericDialogContent::paint(juce::Graphics& g)
{
    if (! style.loaded)
    {
        g.fillAll(juce::Colour(unskinnedBackground));
        g.setColour(juce::Colours::black);
        g.drawFittedText(message, getLocalBounds().reduced(10), juce::Justification::centred, 12);
        return;
    }
    g.fillAll(style.backgroundColor);
    g.setFont(style.textFont);
    g.setColour(style.textFontColor);
    g.drawFittedText(message, textRect.isEmpty() ? getLocalBounds().reduced(10) : textRect,
                     juce::Justification::centred, 12);
}

bool GenericDialogContent::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code != juce::KeyPress::returnKey && code != juce::KeyPress::escapeKey && code != juce::KeyPress::spaceKey)
        return false;
    closeEnclosingDialog();
    return true;
}

void GenericDialogContent::closeEnclosingDialog()
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->closeButtonPressed();
}
