#pragma once

#include "ui/CommandIds.h"
#include "ui/Overlay.h"
#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SkinManager;

// The layer over the editor while communication is paused: a click on it or
// Space asks for the resume through "Pause Communications".
class PausedCommContent : public juce::Component, public QVSResizableComponent, public Overlay
{
public:
    // A null skin keeps the shipped look.
    explicit PausedCommContent(const SkinManager* skin = nullptr);
    ~PausedCommContent() override;

    // The application's command manager; null leaves clicks without effect.
    void setCommandManager(juce::ApplicationCommandManager* manager) { commands = manager; }

    // Shown with keyboard focus; hidden without, reporting nothing.
    void openOverlay(const OverlayOpening&) override;
    void closeOverlay() override;

    void mouseDown(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void paint(juce::Graphics& g) override;
    void applyScale(bool applyTransform) override;

    // The box in the layer: centred when the skin places it at 0,0.
    juce::Rectangle<int> boxInLayer() const;
    juce::uint32 getBackgroundColour() const { return backgroundColour; }
    juce::uint32 getBoxColour() const { return boxColour; }
    float getLargeTextHeight() const { return largeTextHeight; }
    float getSmallTextHeight() const { return smallTextHeight; }

    static constexpr int pauseCommand = CommandId::pauseCommunications;

private:
    void applySkin(const SkinManager& skin);
    void invokePause();

    juce::ApplicationCommandManager* commands = nullptr;
    // The shipped look, until the layer reads its skin section: the editor
    // stays visible, dimmed, behind a box that says why it is still.
    juce::uint32 backgroundColour = 0x7f000000;
    juce::uint32 boxColour = 0x9e808080;
    juce::uint32 textColour = 0xffffffff;
    juce::Rectangle<int> layerBounds;
    juce::Rectangle<int> boxBounds{141, 115, 744, 240};
    float cornerSize = 6.0f;
    juce::Font textFont;
    float largeTextHeight = 48.0f;
    float smallTextHeight = 16.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PausedCommContent)
};
