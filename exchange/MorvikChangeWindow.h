#pragma once

#include "exchange/MorvikChangeDlg.h"
#include "ui/ExchangeDeviceOverlays.h"
#include "ui/Overlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GlobalConfiguration;
class PresetManager;

// The exchange's own desktop window, with a close button only. It opens at
// the dialog's skin size and may be resized: the dialog zooms as a whole to
// the smaller of the two ratios, so every control stays inside the window.
// Its place and size are kept in the settings from one closing to the next
// showing.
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
    // The zoom the dialog is drawn at.
    float getZoom() const { return zoom; }

    // Set by the main window on every tick while the link is up.
    void setConnected(bool isConnected) { connected = isConnected; }
    bool isConnected() const { return connected; }

    // Below this the dialog's 11 px captions become too small to read.
    static constexpr double smallestZoom = 0.7;

private:
    // Holds the dialog at its skin size and zooms it into whatever the window
    // gives; the strips the design's shape leaves free take its background.
    class Frame : public juce::Component
    {
    public:
        explicit Frame(MorvikChangeWindow& w) : owner(w) {}
        void resized() override { owner.zoomDialog(); }
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF17181B)); }
        void childBoundsChanged(juce::Component*) override { owner.dialogSized(); }

    private:
        MorvikChangeWindow& owner;
    };

    // The dialog takes its size from the skin when it is attached: the window
    // opens at that size and allows any size down to the smallest zoom.
    void dialogSized();
    void zoomDialog();

    MorvikChangeDlg dialog;
    Frame frame{*this};
    GlobalConfiguration* settings = nullptr;
    juce::ComponentBoundsConstrainer sizeLimits;
    juce::Rectangle<int> designArea, fittedSize;
    float zoom = 1.0f;
    bool stateRestored = false;
    bool connected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorvikChangeWindow)
};
