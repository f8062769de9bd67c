#include "exchange/MorvikChangeWindow.h"

#include "model/GlobalConfiguration.h"
#include "ui/WindowState.h"

#include <cmath>

MorvikChangeWindow::MorvikChangeWindow(GlobalConfiguration* config, PresetManager* presets,
                                       const ExchangeDeviceOverlayMaker& makeOverlays)
    : juce::DocumentWindow("Morvik-Change", juce::Colours::black, juce::DocumentWindow::closeButton, false),
      settings(config)
{
    dialog.setDevice(presets, makeOverlays ? makeOverlays() : ExchangeDeviceOverlays{});
    setResizable(true, false);
    setUsingNativeTitleBar(false);
    frame.addAndMakeVisible(dialog);
    setContentNonOwned(&frame, false);
    // The window shows its content; the dialog stays inactive until a unit's
    // identity arrives.
    dialog.setActive(false);
    // Never above the screen's top edge, the title bar always reachable.
    sizeLimits.setMinimumOnscreenAmounts(0xFFFFFF, 0, getTitleBarHeight(), 0);
    setConstrainer(&sizeLimits);
    dialogSized();
}

MorvikChangeWindow::~MorvikChangeWindow()
{
    setConstrainer(nullptr);
    clearContentComponent();
    frame.removeChildComponent(&dialog);
}

void MorvikChangeWindow::dialogSized()
{
    const juce::Rectangle<int> design(juce::jmax(1, dialog.getWidth()), juce::jmax(1, dialog.getHeight()));
    if (design == designArea)
        return;
    // A window nobody has sized since it was fitted follows the skin's size.
    const bool fitted = fittedSize.isEmpty() || getBounds().withZeroOrigin() == fittedSize;
    designArea = design;
    const auto border = getContentComponentBorder();
    const int w = design.getWidth() + border.getLeftAndRight();
    const int h = design.getHeight() + border.getTopAndBottom();
    sizeLimits.setSizeLimits(border.getLeftAndRight() + (int) std::ceil(design.getWidth() * smallestZoom),
                             border.getTopAndBottom() + (int) std::ceil(design.getHeight() * smallestZoom), 16384,
                             16384);
    if (fitted)
    {
        setSize(w, h);
        fittedSize = getBounds().withZeroOrigin();
    }
    zoomDialog();
    // The stored place is taken once the dialog has its size from the skin,
    // so the size limits do not move it.
    if (! stateRestored && dialog.getWidth() > 1 && settings != nullptr &&
        isRestorableWindowState(settings->morvikChangeWindowState))
    {
        stateRestored = true;
        restoreWindowStateFromString(settings->morvikChangeWindowState);
    }
}

void MorvikChangeWindow::zoomDialog()
{
    const auto dw = (float) designArea.getWidth(), dh = (float) designArea.getHeight();
    zoom = juce::jmin((float) frame.getWidth() / dw, (float) frame.getHeight() / dh);
    if (zoom <= 0.0f)
        zoom = 1.0f;
    const float x = std::floor(((float) frame.getWidth() - dw * zoom) / 2.0f);
    const float y = std::floor(((float) frame.getHeight() - dh * zoom) / 2.0f);
    dialog.setTransform(std::abs(zoom - 1.0f) < 1.0e-4f && x == 0.0f && y == 0.0f
                            ? juce::AffineTransform()
                            : juce::AffineTransform::scale(zoom).translated(x, y));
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
