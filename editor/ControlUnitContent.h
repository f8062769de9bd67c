#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class Kr5MenuBarModel;

// The strip across the top of the editor, drawn like the unit's front panel.
// Its skinned widgets come with the skin; here: the activity LEDs and the
// link state.
class ControlUnitContent : public juce::Component
{
public:
    ControlUnitContent();
    ~ControlUnitContent() override;

    // Called on every timer tick with whether there was activity since the
    // last one: lit at once, dark a while after the activity stops.
    void flashMidiInLed(bool activity);
    void flashMidiOutLed(bool activity);
    void flashTempoLed(bool activity);
    // Darkens the LEDs whose activity stopped long enough ago.
    void updateLeds();

    void setConnected(bool connected);
    void setControlsEnabled(bool enabled);
    bool areControlsEnabled() const { return controlsEnabled; }

    // Lit means enabled.
    juce::Component* getMidiInLed() const { return midiInLed.get(); }
    juce::Component* getMidiOutLed() const { return midiOutLed.get(); }
    juce::Component* getTempoLed() const { return tempoLed.get(); }
    juce::Component* getEditLed() const { return editLed.get(); }

    void paint(juce::Graphics& g) override;

    // The main menu bar, placed where the look-and-feel's menu-bar style says.
    Kr5MenuBarModel* getMenuModel() const { return menuModel.get(); }
    juce::MenuBarComponent& getMenuBar() { return menuBar; }

    // An LED goes dark on the first update this long after its last activity.
    static constexpr uint32_t ledOffDelayMs = 101;

private:
    struct OffTimer
    {
        bool pending = false;
        uint32_t stamp = 0;
    };

    void flash(juce::Component* led, OffTimer& timer, bool activity);
    void darkenWhenDue(juce::Component* led, OffTimer& timer, uint32_t now);

    OffTimer midiInOff, midiOutOff, tempoOff;
    bool controlsEnabled = true;

    std::unique_ptr<juce::Component> midiInLed;
    std::unique_ptr<juce::Component> midiOutLed;
    std::unique_ptr<juce::Component> tempoLed;
    std::unique_ptr<juce::Component> editLed;

    void createMenuBar();
    std::unique_ptr<Kr5MenuBarModel> menuModel;
    juce::MenuBarComponent menuBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ControlUnitContent)
};
