#pragma once

#include "skin/GenericDialogStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QVSToggleButton;

// The program's own modal message box: a message, an optional icon, logo and
// link, and one button. The owner sets the message, logo and icon and calls
// layout after each change.
class GenericDialogContent : public juce::Component, private juce::KeyListener
{
public:
    enum IconKind
    {
        iconNone = 0,
        iconStop = 1,
        iconStopSmall = 2,
        iconQuestion = 3,
        iconQuestionSmall = 4,
        iconWarning = 5,
        iconWarningSmall = 6
    };

    explicit GenericDialogContent(const GenericDialogStyle& style);
    ~GenericDialogContent() override;

    // The link shows only when text is not empty.
    void setLink(const juce::String& text, const juce::String& url);
    void layout();
    // A new caption for the button.
    void setButtonText(const juce::String& text);

    const GenericDialogStyle& getStyle() const { return style; }
    juce::HyperlinkButton* getLink() const { return link.get(); }
    QVSToggleButton* getOkButton() const { return okButton.get(); }
    // The image of the icon kind; null for none or a missing image.
    const juce::Image* iconImage() const;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void focusGained(FocusChangeType) override { repaint(); }
    void focusLost(FocusChangeType) override { repaint(); }
    void focusOfChildComponentChanged(FocusChangeType) override { repaint(); }
    bool keyPressed(const juce::KeyPress& key) override;

    void setMessage(const juce::String& text) { message = text; }
    const juce::String& getMessage() const { return message; }
    void setShowLogo(bool show) { showLogo = show; }
    void setIconKind(int32_t kind) { iconKind = kind; }
    int32_t getIconKind() const { return iconKind; }
    const juce::String& getLinkText() const { return linkText; }

    // Where layout put the parts.
    juce::Rectangle<int> getLogoRect() const { return logoRect; }
    juce::Rectangle<int> getIconRect() const { return iconRect; }
    juce::Rectangle<int> getTextRect() const { return textRect; }
    juce::Rectangle<int> getLinkRect() const { return linkRect; }
    juce::Rectangle<int> getButtonRect() const { return buttonRect; }

    // The least space between the box's edges and its text or link.
    static constexpr int sideMargin = 16;

    // The box's fill when the skin gave it no look.
    static constexpr juce::uint32 unskinnedBackground = 0xff828384;

private:
    bool showLogo = false;
    juce::String message;
    juce::String linkText;
    juce::String buttonText{"Close"};
    int32_t iconKind = iconNone;

    juce::Rectangle<int> logoRect, iconRect, textRect, linkRect, buttonRect;

    void closeEnclosingDialog();
    void parentHierarchyChanged() override;
    // A key the box's window was given while the keyboard was still in a
    // window the box blocks (the display had not activated the box yet).
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    juce::Component::SafePointer<juce::DialogWindow> heardBox;
    void makeLink(const juce::String& text, const juce::URL& url);

    GenericDialogStyle style;
    std::unique_ptr<QVSToggleButton> okButton;
    std::unique_ptr<juce::HyperlinkButton> link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GenericDialogContent)
};
