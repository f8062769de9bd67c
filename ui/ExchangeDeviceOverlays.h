#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

// The two overlays the exchange's device side owns, the slot chooser and the
// cab easy set-up, live among the dialogs; the panes do not include each
// other, so they are made above them and reached through these faces.

// What the device side knows when a cab audition asks for the easy set-up:
// the unit's current preset and its four cab slots (Cab 1 L, Cab 1 R, Cab 2 L,
// Cab 2 R). The rest of the set-up (the chosen scratchpads, the captions) is
// kept by the set-up from one showing to the next.
struct CabSetupFill
{
    static constexpr int slotCount = 4;

    int32_t presetNumber = 0; // as shown: with the display offset
    juce::String presetName;
    bool used[slotCount] = {};
    juce::String cabName[slotCount];
    bool dontShowAgain = true;
};

class CabSetupPanel
{
public:
    enum State
    {
        stateNew = 0,
        stateShown = 1,
        stateCancelled = 2,
        stateOk = 3
    };

    virtual ~CabSetupPanel() = default;

    virtual juce::Component& getComponent() = 0;
    // Hears every change of state, on the message thread after the call that
    // made it; several in a row are heard once, as the latest.
    virtual void setStateCallback(std::function<void(State)> heard) = 0;
    virtual void setup(const CabSetupFill& fill, int scratchpadCount) = 0;
    virtual void close(bool ok) = 0;
    virtual State getState() const = 0;
    // Takes the user's answers in after OK: the don't-show box, and per slot
    // the chosen scratchpad (0-based, -1 no change).
    virtual void takeResult(bool& dontShowAgain, int32_t (&chosenScratchpad)[CabSetupFill::slotCount]) = 0;
};

struct ExchangeDeviceOverlays
{
    // A PresetListContent: its Overlay face opens it and reports the choice.
    std::unique_ptr<juce::Component> slotChooser;
    std::unique_ptr<CabSetupPanel> easySetup;
};

using ExchangeDeviceOverlayMaker = std::function<ExchangeDeviceOverlays()>;
