#pragma once

#include "exchange/MorvikChangeDlg.h"
#include "ui/ExchangeDeviceOverlays.h"
#include "ui/Overlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GlobalConfiguration;
class PresetManager;

// The exchange's own desktop window, with a close button only. Its place and
// size are kept in the settings from one closing to the next showing.
class MorvikChangeWindow : public juce::DocumentWindow, public Overlay
{
public:
    explicit MorvikChangeWindow(GlobalConfiguration* settings, PresetManager* presets = nullptr,
                                const ExchangeDeviceOverlayMaker& makeOverlays = {});
    ~MorvikChangeWindow() override;

    // Stores the window state in the settings, closes the dialog and hides.
    void closeButtonPressed() override;
    // The window is on the desktop only while it shows: a hidden native window
    // would keep its repaint timer running all the time.
    void setVisible(bool shouldBeVisible) override;

    void focusGained(FocusChangeType) override;
    void openOverlay(const OverlayOpening&) override;
    void closeOverlay() override { closeButtonPressed(); }

    MorvikChangeDlg& getDialog() { return dialog; }
    const juce::ComponentBoundsConstrainer& getSizeLimits() const { return sizeLimits; }

    // Set by the main window on every tick while the link is up.
    void setConnected(bool isConnected) { connected = isConnected; }
    bool isConnected() const { return connected; }

protected:
    // The dialog takes its size from the skin when it is attached: the window
    // follows it and allows no other.
    void childBoundsChanged(juce::Component* child) override;

private:
    void fitToDialog();

    MorvikChangeDlg dialog;
    GlobalConfiguration* settings = nullptr;
    juce::ComponentBoundsConstrainer sizeLimits;
    bool stateRestored = false;
    bool connected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorvikChangeWindow)
};
