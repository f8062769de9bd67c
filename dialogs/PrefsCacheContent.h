/*
 * Declares a preferences page with two groups of label, notes and button, one for the preset names
 * and one for the block definitions, and a single bubble for messages. Clicks and request events
 * reach the page through private bases, so other classes can't treat it as a listener. The skin's
 * bubble style is kept in plain fields beside the bubble, where the getters hand it out.
 */
#pragma once

#include "dialogs/PreferencesCategory.h"
#include "requests/RequestEvent.h"

#include <memory>

// The "Refresh" page: reads the preset names or the block definitions from
// the unit again, and says so in a bubble when done.
class PrefsCacheContent : public PreferencesCategory, private juce::Button::Listener, private RequestEventListener
{
public:
    PrefsCacheContent(PreferencesDialogContent& owner, const juce::String& name, const PreferencesServices& services);
    ~PrefsCacheContent() override;

    void refreshFromConfig() override;
    void setControlsEnabled(bool enabled) override;
    void applyScale(bool apply) override;

    void showRefreshedBubble(juce::Component* button, const juce::String& text);
    // A reference to the page's own member, so it must not be kept beyond the page's life.
    juce::BubbleMessageComponent& getBubble() { return bubble; }

    // The bubble's look as the skin gave it.
    const juce::Font& getBubbleFont() const { return bubbleFont; }
    juce::uint32 getBubbleTextColour() const { return bubbleTextColour; }
    juce::uint32 getBubbleBackgroundColour() const { return bubbleBackgroundColour; }
    int getBubbleTime() const { return bubbleTime; }
    // What scaling multiplies, whatever size the skin gives.
    static constexpr float bubbleBaseSize = 12.0f;

    // These getters lend out pointers the page owns; they give null while the control has not been
    // built.
    QVSLabelComponent* getPresetNamesNotes() const { return presetNamesNotes.get(); }
    QVSDrawableButton* getPresetNamesRefreshBtn() const { return presetNamesRefreshBtn.get(); }
    QVSDrawableButton* getBlockDefsRefreshBtn() const { return blockDefsRefreshBtn.get(); }

private:
    juce::Font bubbleFont;
    // Colours are ARGB: opaque black text on opaque white until a style is read.
    juce::uint32 bubbleTextColour = 0xff000000;
    juce::uint32 bubbleBackgroundColour = 0xffffffff;
    int bubbleTime = 2000;

    std::unique_ptr<QVSLabelComponent> presetNamesLabel;
    std::unique_ptr<QVSLabelComponent> presetNamesNotes;
    std::unique_ptr<QVSDrawableButton> presetNamesRefreshBtn;
    std::unique_ptr<QVSLabelComponent> blockDefsLabel;
    std::unique_ptr<QVSLabelComponent> blockDefsNotes;
    std::unique_ptr<QVSDrawableButton> blockDefsRefreshBtn;

    void readBubbleStyle();
    void buttonClicked(juce::Button* button) override;
    void requestEvent(const RequestEvent& event) override;
    RequestEventTable makeRequestEvents();

    juce::BubbleMessageComponent bubble;
    RequestEventTable requestEvents;

    JUCE_DECLARE_NON_COPYABLE(PrefsCacheContent)
};
