#pragma once

#include "ui/EditorWindow.h"
#include "ui/Overlay.h"
#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

class QVSDrawableButton;
class SkinManager;

// The frame the live overlays share: a background image from their skin
// section, a visible frame inside it, a title, a Close button and the focus
// outline. Escape, Close and a press outside the frame all leave the same way.
class SkinnedOverlay : public juce::Component,
                       public Overlay,
                       public QVSResizableComponent,
                       public PauseListener,
                       private juce::Button::Listener
{
public:
    ~SkinnedOverlay() override;

    // The attribute names of the title's look differ between sections.
    struct TitleNames
    {
        const char* font;
        const char* size;
        const char* colour;
    };

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void applyScale(bool applyTransform) override;

    // The main window's pause news.
    void communicationPaused(bool paused) override { pauseChanged(paused); }

    juce::Rectangle<int> getFrameBounds() const { return frameBounds; }
    static constexpr juce::uint32 focusRingColour = 0xFFFFBC00;
    QVSDrawableButton* getCloseButton() const { return closeButton.get(); }

protected:
    explicit SkinnedOverlay(const SkinManager* skinManager);

    const SkinManager* skin = nullptr;
    juce::String titleString;
    // Drawn with the focus outline; null for none.
    juce::Component* focused = nullptr;

    // Reads the frame, the title and the Close button from the section (found
    // ignoring case); the dialog takes the background's size. The section,
    // or null when the skin lacks it.
    const juce::XmlElement* readFrame(const char* sectionName, TitleNames names);

    // What Escape, Close and a press outside the frame do.
    virtual void leave() = 0;
    // Called by paint between the title and the focus outline.
    virtual void paintContent(juce::Graphics&) {}
    // What a pause or resume does to the controls.
    virtual void pauseChanged(bool paused) { setOverlayControlsEnabled(! paused); }

    // A control (as a component) took the user's attention.
    void setFocused(juce::Component* c);

private:
    void buttonClicked(juce::Button* button) override;

    juce::Image background;
    juce::Point<int> backgroundPosition;
    juce::Rectangle<int> frameBounds;
    juce::Rectangle<int> titleBarBounds;
    juce::Font titleFont;
    bool hasTitleFont = false;
    juce::uint32 titleColour = 0xFFFFFF00;
    float titleHeight = 12.0f;
    std::unique_ptr<QVSDrawableButton> closeButton;
};
