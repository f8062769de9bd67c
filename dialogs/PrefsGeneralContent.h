#pragma once

#include "dialogs/PreferencesCategory.h"

#include <memory>

// The "General" page: the MIDI ports the editor opens and whether each is
// there, the unit's channel and "Refresh Config", the knob and wheel modes.
class PrefsGeneralContent : public PreferencesCategory, private juce::Button::Listener
{
public:
    PrefsGeneralContent(PreferencesDialogContent& owner, const juce::String& name, const PreferencesServices& services);
    ~PrefsGeneralContent() override;

    void refreshFromConfig() override;
    void setControlsEnabled(bool enabled) override;
    // The indicators and RefreshBtn for the ports present now.
    void showPortStatus(bool inputPresent, bool outputPresent);

    void showMidiInputMenu() { showPortMenu(true); }
    void showMidiOutputMenu() { showPortMenu(false); }
    void showKnobModeMenu() { showModeMenu(false); }
    void showMouseWheelMenu() { showModeMenu(true); }

    static constexpr const char* noPortText = "<< none >>";
    static constexpr int noPortId = -1;
    // The chosen port that is not listed, shown ticked and greyed in the menu.
    static constexpr int absentPortId = -2;
    static constexpr const char* absentSuffix = " (absent)";

    // The page's controls.
    QVSLabelComponent* getMidiInLabel() const { return midiInLabel.get(); }
    QVSLabelComponent* getMidiOutLabel() const { return midiOutLabel.get(); }
    QVSDrawableButton* getMidiInButton() const { return midiIn.get(); }
    QVSDrawableButton* getMidiOutButton() const { return midiOut.get(); }
    QVSDrawableButton* getMidiInCheck() const { return midiInCheck.get(); }
    QVSDrawableButton* getMidiOutCheck() const { return midiOutCheck.get(); }
    QVSDrawableButton* getRefreshButton() const { return refreshButton.get(); }
    QVSLabelComponent* getMidiChannelValue() const { return midiChannelValue.get(); }
    QVSDrawableButton* getKnobModeButton() const { return knobControl.get(); }
    QVSDrawableButton* getMouseWheelButton() const { return mouseWheel.get(); }

private:
    std::unique_ptr<QVSLabelComponent> ports;
    std::unique_ptr<QVSLabelComponent> midiInLabel;
    std::unique_ptr<QVSLabelComponent> midiOutLabel;
    std::unique_ptr<QVSDrawableButton> midiIn;
    std::unique_ptr<QVSDrawableButton> midiOut;
    std::unique_ptr<QVSDrawableButton> midiInCheck;
    std::unique_ptr<QVSDrawableButton> midiOutCheck;
    std::unique_ptr<QVSLabelComponent> portsNotes;
    std::unique_ptr<QVSLabelComponent> midiSettings;
    std::unique_ptr<QVSDrawableButton> refreshButton;
    std::unique_ptr<QVSLabelComponent> midiChannel;
    std::unique_ptr<QVSLabelComponent> midiChannelValue;
    std::unique_ptr<QVSLabelComponent> midiNotes;
    std::unique_ptr<QVSLabelComponent> controls;
    std::unique_ptr<QVSDrawableButton> knobControl;
    std::unique_ptr<QVSLabelComponent> knobNotes;
    std::unique_ptr<QVSDrawableButton> mouseWheel;

    void buttonClicked(juce::Button* button) override;
    // The chosen port when it is absent (marked so), else the port open now,
    // else the one the settings name, else a prompt.
    juce::String portCaption(bool input) const;
    // The port the user chose, when no port of that name is listed now; the
    // title bar waits for the same one.
    juce::String absentChosenPort(bool input) const;
    // Empty when that side has no port open.
    juce::String openPortName(bool input) const;
    void showPortMenu(bool input);
    void portChosen(bool input, const juce::String& port);
    void showModeMenu(bool wheel);
    void modeChosen(bool wheel, int code);

    JUCE_DECLARE_NON_COPYABLE(PrefsGeneralContent)
};
