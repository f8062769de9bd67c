#pragma once

#include "widgets/QVSEffectParam_Impl.h"
#include "widgets/QVSResizableComponent.h"

#include <memory>

// The editor's skinned image button: up to eight state images, an optional
// caption whose colour follows the mouse, a choice of which mouse buttons
// press it, and a short poll after each click that clears its pressed look
// once the click has opened a modal window.
class QVSDrawableButton : public juce::DrawableButton,
                          public juce::Timer,
                          public QVSResizableComponent,
                          public QVSEffectParam_Impl
{
public:
    QVSDrawableButton(const juce::String& componentName, juce::DrawableButton::ButtonStyle style);
    ~QVSDrawableButton() override;

    // Whether a press with these buttons held acts, by the two flags.
    bool acceptsButtons(const juce::ModifierKeys& mods) const;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void focusGained(FocusChangeType cause) override;
    void clicked(const juce::ModifierKeys& modifiers) override;
    using juce::DrawableButton::clicked;

    std::uint16_t getValue() override;
    void setValue(std::uint16_t value, unsigned position, const juce::String& text) override;
    juce::Label* getCaptionLabel() override { return captionLabel.get(); }
    bool hitTest(const juce::MouseEvent& event) override { return QVSEffectParam_Impl::hitTest(event); }
    using juce::Component::hitTest;
    void refresh() override;
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }
    void timerCallback() override;

    // Puts the caption in its colour for the mouse state.
    void showCaptionColour(juce::Colour colour);

    // The caption's place, size and colour for each mouse state.
    struct Look
    {
        juce::Rectangle<int> captionBounds;
        float captionFontSize = 10.0f;
        juce::Colour captionColourNormal{0xFF000000};
        juce::Colour captionColourOver{0xFF000000};
        juce::Colour captionColourDown{0xFF000000};
    };
    const Look& getLook() const { return buttonLook; }
    Look& look() { return buttonLook; }
    // Takes the caption over; the caller adds it as a child.
    void setCaptionLabel(std::unique_ptr<juce::Label> label) { captionLabel = std::move(label); }
    void setAcceptedClicks(bool left, bool right)
    {
        acceptsLeftClick = left;
        acceptsRightClick = right;
    }
    bool isLeftClickAccepted() const { return acceptsLeftClick; }
    bool isRightClickAccepted() const { return acceptsRightClick; }

    // The modal-blocking state the last poll of any drawable button acted on.
    static bool getModalBlockSeen() { return modalBlockSeen; }
    static void setModalBlockSeen(bool blocked) { modalBlockSeen = blocked; }
    static constexpr int modalPollMs = 100;
    // A window the click opens is up well within this many polls; after them
    // the button stops polling, so an idle editor runs no timer for it.
    static constexpr int modalPollLimit = 20;

private:
    static bool modalBlockSeen;

    std::unique_ptr<juce::Label> captionLabel;
    Look buttonLook;
    bool acceptsLeftClick = true;
    bool acceptsRightClick = true;
    int pollsLeft = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVSDrawableButton)
};
