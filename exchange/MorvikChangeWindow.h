#pragma once

#include "exchange/MorvikChangeDlg.h"
#include "ui/Overlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GlobalConfiguration;

// The exchange's own desktop window, with a close button only.
class MorvikChangeWindow : public juce::DocumentWindow, public Overlay
{
public:
    explicit MorvikChangeWindow(GlobalConfiguration* settings);
    ~MorvikChangeWindow() override;

    // Stores the window state in the settings, closes the dialog and hides.
    void closeButtonPressed() override;
    // The window is on the desktop only while it shows: a hidden native window
    // would keep its repaint timer running all the time.
    void setVisible(bool shouldBeVisible) override;

    void openOverlay(const OverlayOpening&) override;
    void closeOverlay() override { closeButtonPressed(); }

    MorvikChangeDlg& getDialog() { return dialog; }

    // Set by the main window on every tick while the link is up.
    bool connected = false;

private:
    GlobalConfiguration* settings = nullptr;
    MorvikChangeDlg dialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorvikChangeWindow)
};
