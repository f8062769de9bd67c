#include "exchange/MorvikChangeWindow.h"

#include "model/GlobalConfiguration.h"
#include "ui/WindowState.h"

MorvikChangeWindow::MorvikChangeWindow(GlobalConfiguration* config, PresetManager* presets,
                                       const ExchangeDeviceOverlayMaker& makeOverlays)
    : juce::DocumentWindow("Morvik-Change", juce::Colours::black, juce::DocumentWindow::closeButton, false),
      settings(config)
{
    dialog.setDevice(presets, makeOverlays ? makeOverlays() : ExchangeDeviceOverlays{});
    setResizable(false, false);
    setUsingNativeTitleBar(false);
    setContentNonOwned(&dialog, true);
    // The window shows its content; the dialog stays inactive until a unit's
    // identity arrives.
    dialog.setActive(false);
    // Never above the screen's top edge, the title bar always reachable.
    sizeLimits.setMinimumOnscreenAmounts(0xFFFFFF, 0, getTitleBarHeight(), 0);
    setConstrainer(&sizeLimits);
    fitToDialog();
}

MorvikChangeWindow::~MorvikChangeWindow()
{
    setConstrainer(nullptr);
    clearContentComponent();
}

void MorvikChangeWindow::fitToDialog()
{
    const auto border = getContentComponentBorder();
    const int w = juce::jmax(1, dialog.getWidth()) + border.getLeftAndRight();
    const int h = juce::jmax(1, dialog.getHeight()) + border.getTopAndBottom();
    sizeLimits.setSizeLimits(w, h, w, h);
    if (getWidth() != w || getHeight() != h)
        setSize(w, h);
    // The stored place is taken once the dialog has its size from the skin,
    // so the size limits do not move it.
    if (! stateRestored && dialog.getWidth() > 1 && settings != nullptr &&
        isRestorableWindowState(settings->morvikChangeWindowState))
    {
        stateRestored = true;
        restoreWindowStateFromString(settings->morvikChangeWindowState);
    }
}

void MorvikChangeWindow::childBoundsChanged(juce::Component* child)
{
    if (child == &dialog)
        fitToDialog();
    else
        juce::DocumentWindow::childBoundsChanged(child);
}

void MorvikChangeWindow::closeButtonPressed()
{
    if (settings != nullptr)
        settings->morvikChangeWindowState = getWindowStateAsString();
    dialog.close();
    setVisible(false);
    reportClosed();
}

void MorvikChangeWindow::focusGained(FocusChangeType)
{
    // The window itself has nothing to do with the keyboard: a focus that
    // falls back to it goes on to the dialog, where Tab can move it again.
    if (dialog.isShowing() && dialog.getWantsKeyboardFocus())
        dialog.grabKeyboardFocus();
}

void MorvikChangeWindow::openOverlay(const OverlayOpening&)
{
    setVisible(true);
    reportShown();
}

void MorvikChangeWindow::setVisible(bool shouldBeVisible)
{
    if (shouldBeVisible && ! isOnDesktop())
        addToDesktop();
    juce::DocumentWindow::setVisible(shouldBeVisible);
    if (! shouldBeVisible && isOnDesktop())
        removeFromDesktop();
}
